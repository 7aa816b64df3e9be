// The other-settings dialog.
#include "reader/ui/dialogs/OthersDialog.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include <QCheckBox>
#include <QPushButton>

// Edits two image switches, enlargement and fit mode, and redraws the page only when one has
// changed. These two variables remember the values last applied, across openings of the dialog.
// accept() stores the boxes through check(), compares the settings with the remembered values,
// refreshes what depends on them, and then remembers the new values.
int appliedEnlarge = 0;
int appliedFit = 0;

namespace {

// The settings hold 2 for on and 1 for off, which leaves 0 free to mean that no applied value is
// remembered yet.
constexpr int kOn = 2;
constexpr int kOff = 1;

} // namespace

OthersDialog::OthersDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name ? name : "OthersDialog"));
    setModal(modal);
    setFont(japaneseFont(font()));
    enlargeBox = new QCheckBox(QString::fromUtf8("画像拡大"), this);
    fitBox = new QCheckBox(QString::fromUtf8("Fitモード"), this);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(10, 50, 50, 30);
    if (viewerSettings()) {
        enlargeBox->setChecked(viewerSettings()->imageEnlarge == kOn);
        fitBox->setChecked(viewerSettings()->fitMode == kOn);
        // Filled only the first time; later openings keep the value accept() recorded.
        if (appliedEnlarge == 0)
            appliedEnlarge = viewerSettings()->imageEnlarge;
        if (appliedFit == 0)
            appliedFit = viewerSettings()->fitMode;
    }
    setFixedSize(300, 100);
    enlargeBox->setGeometry(160, 10, 150, 20);
    fitBox->setGeometry(10, 10, 150, 20);
    connect(okButton, &QPushButton::clicked, this, &OthersDialog::accept);
}

OthersDialog::~OthersDialog() = default;

void OthersDialog::check()
{
    setImageOptions(static_cast<std::uint16_t>(enlargeBox->isChecked() ? kOn : kOff),
        static_cast<std::uint16_t>(fitBox->isChecked() ? kOn : kOff));
}

void OthersDialog::accept()
{
    // Must come first, because the comparison below reads the settings.
    check();
    if (viewerSettings()
        && (appliedEnlarge != viewerSettings()->imageEnlarge || appliedFit != viewerSettings()->fitMode)) {
        // The held page images are released before the redraw, which follows the new options.
        structured().releasePageImages();
        redrawPage(0);
        // The spacing level was stored at the old scale; the command stores it at the new one.
        const int level = appliedEnlarge > 0 ? viewerSettings()->charSpacing / appliedEnlarge : -1;
        // With an old scale of 2, a stored spacing of 6 is level 3. The level is -1 when the old
        // scale is not positive, which avoids dividing by zero and sends no command.
        if (level >= 0 && level <= 4)
            engineCommand(cmdCharSpacing0 + level);
    }
    if (viewerSettings()) {
        appliedEnlarge = viewerSettings()->imageEnlarge;
        appliedFit = viewerSettings()->fitMode;
    }
    QDialog::accept();
}
