// The touch assignment dialog.
#include "reader/ui/dialogs/TouchDialog.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/ActionCodes.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/state/EngineState.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

// Lets the user pick an action for each touch area. The constructor fills eight combo boxes with
// the same action names and selects the stored commands, turning each code into a list index.
// accept() makes the opposite conversion and stores the whole set at once, so nothing changes
// until the dialog is accepted.
TouchDialog::TouchDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name && *name ? name : "TouchDialog"));
    setModal(modal);
    setFont(japaneseFont(font()));
    setFixedSize(450, 357);
    auto* note = new QLabel(QString::fromUtf8("横書きの場合は左右が逆になります"), this);
    note->setGeometry(20, 10, 410, 24);
    const QStringList names = actionNames();
    for (int n = 0; n < 8; ++n) {
        boxes[n] = new QComboBox(this);
        boxes[n]->addItems(names);
        boxes[n]->setGeometry(20 + (n / 4) * 215, 60 + (n % 4) * 70, 195, 36);
        // Without viewer settings the boxes keep their first entry.
        if (viewerSettings())
            boxes[n]->setCurrentIndex(mapActionCode(viewerSettings()->touchCommands[n], 1));
    }
    buttons = addOkCancel(this, QPoint(240, 316), QSize(90, 30));
}

TouchDialog::~TouchDialog() = default;

void TouchDialog::accept()
{
    std::array<std::uint16_t, 8> commands {};
    // Box n supplies command n, the same numbering the constructor reads.
    for (int n = 0; n < 8; ++n)
        commands[static_cast<std::size_t>(n)]
            = static_cast<std::uint16_t>(mapActionCode(boxes[n]->currentIndex(), 0));
    setTouchCommands(commands);
    QDialog::accept();
}

void TouchDialog::keyPressEvent(QKeyEvent* event)
{
    // Covers both the main and the keypad key; other keys, Escape among them, keep the base
    // dialog's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
