// The contents dialog.
#include "reader/ui/dialogs/MokujiDialog.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/commands/KeyCodes.h"
#include "reader/engine/state/EngineState.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>

MokujiDialog::MokujiDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name ? name : "MokujiDialog"));
    setModal(modal);
    setFont(japaneseFont(font()));
    setMaximumSize(240, 320);
    resize(240, 260);
    tocList = new QListWidget(this);
    tocList->setGeometry(10, 10, 220, 240);
    for (const std::string& title : openBook().contentsTitles())
        tocList->addItem(QString::fromLocal8Bit(title.data(), static_cast<qsizetype>(title.size())));
    if (tocList->count() > 0)
        tocList->setCurrentRow(0);
    chosenRow = 0;
    connect(tocList, &QListWidget::itemClicked, this, &MokujiDialog::Select);
    connect(tocList, &QListWidget::currentRowChanged, this, &MokujiDialog::SelChg);
    tocList->installEventFilter(this);
}

MokujiDialog::~MokujiDialog() = default;

void MokujiDialog::Select()
{
    const int row = tocList->currentRow();
    const bool again = row == chosenRow;
    chosenRow = row;
    if (again)
        accept();
}

void MokujiDialog::SelChg()
{
    // A tap moves the current row before it is reported as a tap; only a move by key chooses,
    // so that a tap on another row takes a second tap to accept.
    if (QApplication::mouseButtons() == Qt::NoButton)
        chosenRow = tocList->currentRow();
}

bool MokujiDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The list takes the keys; the ones that choose in the book list choose the highlighted row.
    if (watched == tocList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (engineKeyFromQt(key->key(), key->modifiers())) {
        case kKeyReturn:
        case kKeyEnter:
        case kKeyDeviceAction:
            if (tocList->currentRow() >= 0) {
                chosenRow = tocList->currentRow();
                accept();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MokujiDialog::accept()
{
    setDialogResult(1);
    QDialog::accept();
}
