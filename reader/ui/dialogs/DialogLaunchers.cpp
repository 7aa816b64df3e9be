// The dialog launchers and the flag that marks an open dialog.
#include "reader/ui/dialogs/DialogLaunchers.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/FontDialog_new.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/dialogs/MokujiDialog.h"
#include "reader/ui/ViewFrame.h"
#include "reader/ui/dialogs/kensaku_new.h"
#include "reader/ui/dialogs/pasent_new.h"

#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"

#include "platform/MessageChannel.h"

#include <QApplication>

#include <memory>

// Opens the viewer's modal dialogs and brings their results back to the caller. The engine enters
// through runEngineDialog(), which installDialogLaunchers() registers, and which picks a launcher
// and stores an accepted row or percentage for the engine. The launchers share dialogOpenFlag,
// held at 1 by a DialogGuard while the dialog runs. Each guard is declared before its dialog, so
// the dialog is destroyed first and the mark falls last.
unsigned char dialogOpenFlag = 0;
unsigned char fontDialogOpenFlag = 0;

namespace {

void leaveFullScreenForDialog()
{
    // A toggle: the dialog leaves full screen once and does not switch it back on.
    if (viewerSettings() && viewerSettings()->fullScreen != 0)
        toggleFullScreen();
}

} // namespace

DialogGuard::DialogGuard()
{
    dialogOpenFlag = 1;
}

DialogGuard::~DialogGuard()
{
    dialogOpenFlag = 0;
}

void hideInputMethodAndFlush()
{
    // The input method is a no-op on this platform; the flush lets the screen catch up. A message
    // arriving meanwhile waits: the dialog about to open belongs to the book open now.
    const platform::MessageChannel::DeliveryHold hold;
    QApplication::processEvents();
}

QWidget* engineDialogParent()
{
    // Without a viewer frame the parent is null, and the dialog opens as a window of its own.
    return viewerUi().viewFrame;
}

bool execKensakuDialog()
{
    DialogGuard guard;
    leaveFullScreenForDialog();
    auto dialog = std::make_unique<kensaku_new>(engineDialogParent(), nullptr, true);
    dialog->setWindowTitle(QString::fromUtf8("検索／起動"));
    return dialog->exec() == QDialog::Accepted;
}

bool execMokujiDialog(int* row)
{
    hideInputMethodAndFlush();
    DialogGuard guard;
    leaveFullScreenForDialog();
    auto dialog = std::make_unique<MokujiDialog>(engineDialogParent(), nullptr, true);
    dialog->setWindowTitle(QString::fromUtf8("目次"));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // The row is read while the dialog still exists. On Cancel the caller's value stays untouched.
    if (accepted && row)
        *row = dialog->chosenRow;
    return accepted;
}

bool execPercentDialog(float* percent)
{
    hideInputMethodAndFlush();
    DialogGuard guard;
    leaveFullScreenForDialog();
    auto dialog = std::make_unique<pasent_new>(engineDialogParent(), nullptr, true);
    dialog->setWindowTitle(QString::fromUtf8("％指定移動"));
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (accepted && percent)
        *percent = dialog->percent;
    return accepted;
}

bool execFontDialog()
{
    // Raised before the flush below, because event handlers run by that flush must already see it.
    fontDialogOpenFlag = 1;
    // Cleared on every way out, as the guard clears the other mark.
    struct FontFlagGuard {
        ~FontFlagGuard() { fontDialogOpenFlag = 0; }
    } fontGuard;
    hideInputMethodAndFlush();
    DialogGuard guard;
    leaveFullScreenForDialog();
    auto dialog = std::make_unique<FontDialog_new>(engineDialogParent(), "", true);
    dialog->setWindowTitle(QString::fromUtf8("文字設定"));
    {
        const platform::MessageChannel::DeliveryHold hold;
        QApplication::processEvents();
    }
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Destroyed before the repaint is requested; update() only schedules the painting for the
    // event loop.
    dialog.reset();
    if (accepted && viewerUi().viewFrame)
        viewerUi().viewFrame->update();
    return accepted;
}

int execMenuDialog(QDialog* dialog, const char* caption)
{
    // Takes ownership: the dialog must come from new, and the caller must not use the pointer
    // after this call.
    std::unique_ptr<QDialog> owned(dialog);
    hideInputMethodAndFlush();
    DialogGuard guard;
    owned->setModal(true);
    owned->setWindowTitle(QString::fromUtf8(caption));
    return owned->exec();
}

bool runEngineDialog(EngineDialog dialog)
{
    switch (dialog) {
    case EngineDialog::Search:
        return execKensakuDialog();
    case EngineDialog::Contents: {
        int row = 0;
        if (!execMokujiDialog(&row))
            return false;
        // Must follow execMokujiDialog(), since MokujiDialog::accept() has stored 1 as the result.
        // With row 4 chosen, the result is first 1 and then 4.
        setDialogResult(row);
        return true;
    }
    case EngineDialog::Percent: {
        float percent = 0.0f;
        if (!execPercentDialog(&percent))
            return false;
        setDialogPercent(percent);
        return true;
    }
    case EngineDialog::Font:
        return execFontDialog();
    }
    // Reached only for a value that is none of the enumerators.
    return false;
}

void installDialogLaunchers()
{
    setDialogRunner(&runEngineDialog);
}
