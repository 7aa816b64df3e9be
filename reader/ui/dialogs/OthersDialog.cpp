// The other-settings dialog.
#include "reader/ui/dialogs/OthersDialog.h"

#include "reader/engine/state/ReaderEngine.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include <QCheckBox>
#include <QPushButton>

int appliedEnlarge = 0;
int appliedFit = 0;

namespace {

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
    if (engine().theSettings) {
        enlargeBox->setChecked(engine().theSettings->imageEnlarge == kOn);
        fitBox->setChecked(engine().theSettings->fitMode == kOn);
        if (appliedEnlarge == 0)
            appliedEnlarge = engine().theSettings->imageEnlarge;
        if (appliedFit == 0)
            appliedFit = engine().theSettings->fitMode;
    }
    setFixedSize(300, 100);
    enlargeBox->setGeometry(160, 10, 150, 20);
    fitBox->setGeometry(10, 10, 150, 20);
    connect(okButton, &QPushButton::clicked, this, &OthersDialog::accept);
}

OthersDialog::~OthersDialog() = default;

void OthersDialog::check()
{
    if (!engine().theSettings)
        return;
    engine().theSettings->imageEnlarge = static_cast<std::uint16_t>(enlargeBox->isChecked() ? kOn : kOff);
    engine().theSettings->fitMode = static_cast<std::uint16_t>(fitBox->isChecked() ? kOn : kOff);
}

void OthersDialog::accept()
{
    check();
    if (engine().theSettings
        && (appliedEnlarge != engine().theSettings->imageEnlarge
            || appliedFit != engine().theSettings->fitMode)) {
        structured().releasePageImages();
        redrawPage(0);
        // The spacing level was stored at the old scale; the command stores it at the new one.
        const int level = appliedEnlarge > 0 ? engine().theSettings->charSpacing / appliedEnlarge : -1;
        if (level >= 0 && level <= 4)
            engineCommand(cmdCharSpacing0 + level);
    }
    if (engine().theSettings) {
        appliedEnlarge = engine().theSettings->imageEnlarge;
        appliedFit = engine().theSettings->fitMode;
    }
    QDialog::accept();
}
