// The About box's layout (scaled by the screen's resolution scale) and its hidden build number.
#include "player/ui/dialogs/VxDlgVersion.h"

#include "platform/PlatformPaths.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cstdint>

// Builds the labels once in the constructor and keeps the values to show apart from them, in
// Private. The setters only store; fillLabels() copies the values into the labels when exec()
// starts, so a value set while the dialog is open does not show until the next exec(). The build
// label starts hidden, and keyPressEvent() reveals it.
struct VxDlgVersion::Private {
    QPixmap icon;
    uint16_t major = 1;
    uint16_t minor = 0;
    int build = 0;
    QString suffix;
    QLabel* titleLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* buildLabel = nullptr;
    QLabel* iconLabel = nullptr;
};

VxDlgVersion::VxDlgVersion(const QString& title, int resolutionScale, QWidget* parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    // Margins, spacing and the title's font size are multiplied by this, so zero would collapse
    // them.
    const int scale = qMax(1, resolutionScale);
    setModal(true);
    setWindowTitle(tr("Version"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10 * scale, 10 * scale, 10 * scale, 10 * scale);
    layout->setSpacing(2 * scale);

    auto* top = new QHBoxLayout;
    d->iconLabel = new QLabel(this);
    d->iconLabel->setObjectName(QStringLiteral("iconLabel"));
    d->iconLabel->setScaledContents(false);
    d->iconLabel->setAlignment(Qt::AlignCenter);
    top->addWidget(d->iconLabel, 1);
    d->titleLabel = new QLabel(title, this);
    d->titleLabel->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = d->titleLabel->font();
    titleFont.setPointSize(12 * scale);
    titleFont.setWeight(QFont::Bold);
    d->titleLabel->setFont(titleFont);
    d->titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    top->addWidget(d->titleLabel, 2);
    layout->addLayout(top);

    layout->addSpacing(8 * scale);
    d->versionLabel = new QLabel(this);
    d->versionLabel->setObjectName(QStringLiteral("versionLabel"));
    d->versionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(d->versionLabel);
    layout->addSpacing(4 * scale);

    d->buildLabel = new QLabel(this);
    d->buildLabel->setObjectName(QStringLiteral("buildLabel"));
    d->buildLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->buildLabel->hide();
    layout->addWidget(d->buildLabel);
}

VxDlgVersion::~VxDlgVersion() = default;

void VxDlgVersion::setIcon(const QPixmap& icon)
{
    d->icon = icon;
}

void VxDlgVersion::setIconResource(const QString& name)
{
    const QString base = platform::picsDir() + QLatin1Char('/') + name;
    // For the name "logo" this tries logo.png, then logo.svg. A file that exists but cannot be
    // loaded also moves on to the next extension.
    for (const char* extension : { ".png", ".svg" }) {
        const QString path = base + QLatin1String(extension);
        if (QFile::exists(path) && d->icon.load(path))
            return;
    }
    // Drops an icon set earlier, so that it is not shown in place of the missing one.
    d->icon = QPixmap();
}

void VxDlgVersion::setVersion(int major, int minor, const QString& suffix, int build)
{
    d->major = static_cast<uint16_t>(major);
    d->minor = static_cast<uint16_t>(minor);
    d->suffix = suffix;
    d->build = build;
}

void VxDlgVersion::fillLabels()
{
    // The minor number is padded to two digits: 1, 5 and the suffix "b" give "1.05b".
    d->versionLabel->setText(
        tr("Version: ") + QString::asprintf("%d.%02d", int(d->major), int(d->minor)) + d->suffix);
    d->iconLabel->setPixmap(d->icon);
    d->buildLabel->setText(QString::asprintf("%04d", d->build));
}

int VxDlgVersion::exec()
{
    fillLabels();
    return QDialog::exec();
}

void VxDlgVersion::keyPressEvent(QKeyEvent* event)
{
    // Tests the Shift bit alone, so other modifiers may be held too. Nothing hides the label
    // again.
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ShiftModifier))
        d->buildLabel->show();
    // Passed on in either case, so that QDialog still closes on Escape.
    QDialog::keyPressEvent(event);
}
