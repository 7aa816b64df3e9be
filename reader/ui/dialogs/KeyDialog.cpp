// The key assignment dialog.
#include "reader/ui/dialogs/KeyDialog.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/ActionCodes.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/state/EngineState.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>

#include <array>

// Shows one action list for each of seven keys. The constructor turns each stored command into a
// list row with mapActionCode(command, 1), and accept() turns the rows back with
// mapActionCode(row, 0). Labels, boxes and the command array share one order, so a change to one
// must be made in all.
KeyDialog::KeyDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name && *name ? name : "KeyDialog"));
    setModal(modal);
    setFont(japaneseFont(font()));
    setFixedSize(370, 370);
    auto* note = new QLabel(QString::fromUtf8("横書きの場合は左右が逆になります"), this);
    note->setGeometry(20, 10, 330, 24);
    const char* const labels[7] = { "OK", "上", "下", "左", "右", "Cancel", "Space" };
    const QStringList names = actionNames();
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        // Rows are 40 pixels apart: the last, i = 6, starts at 284 and ends at 314, above the
        // buttons at 328.
        label->setGeometry(20, 44 + i * 40, 90, 30);
        boxes[i] = new QComboBox(this);
        boxes[i]->addItems(names);
        boxes[i]->setGeometry(120, 44 + i * 40, 220, 30);
    }
    buttons = addOkCancel(this, QPoint(150, 328), QSize(90, 30));
    if (viewerSettings()) {
        const auto commands = keyCommands();
        // The count indexes boxes here and in accept(), so it must not exceed 7. A command that no
        // row has selects row 0.
        for (int i = 0; i < kKeyCommandCount; ++i)
            boxes[i]->setCurrentIndex(mapActionCode(commands[static_cast<std::size_t>(i)], 1));
    }
}

KeyDialog::~KeyDialog() = default;

void KeyDialog::accept()
{
    std::array<std::uint16_t, kKeyCommandCount> commands {};
    for (int i = 0; i < kKeyCommandCount; ++i)
        commands[static_cast<std::size_t>(i)]
            = static_cast<std::uint16_t>(mapActionCode(boxes[i]->currentIndex(), 0));
    setKeyCommands(commands);
    QDialog::accept();
}

void KeyDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
