// The one way the viewer opens its modal dialogs: the input method leaves the screen, a mark says
// a dialog is up for the whole exec() (so the viewer frame keeps its page buffers when the window
// loses activation), full screen is left where the dialog can come from it, the dialog runs, its
// result is read and the dialog is deleted. The engine reaches the launchers through its
// runDialog bridge call. GUI thread only.
#pragma once

#include "reader/engine/bridges/FrontEndBridge.h"

class QDialog;
class QWidget;

// 1 while a launcher's dialog runs; 0 on every way out of the launcher.
extern unsigned char dialogOpenFlag;
// 1 while the font dialog runs; the menu bars' font entries open nothing then.
extern unsigned char fontDialogOpenFlag;

// Clears dialogOpenFlag when it goes, also when an exception leaves the launcher.
class DialogGuard {
public:
    DialogGuard();
    virtual ~DialogGuard();
    DialogGuard(const DialogGuard&) = delete;
    DialogGuard& operator=(const DialogGuard&) = delete;
};

void hideInputMethodAndFlush();

bool execKensakuDialog();
// On acceptance *row = the chosen contents row.
bool execMokujiDialog(int* row);
// On acceptance *percent = the accepted percentage, 0 to 100.
bool execPercentDialog(float* percent);
// The font dialog; on acceptance the viewer frame is repainted.
bool execFontDialog();

// The menu bars' settings dialogs: built by `make` (parent given), captioned, run and deleted
// under the guard. Returns exec()'s result.
int execMenuDialog(QDialog* dialog, const char* caption);

// The engine's runDialog: contents into dialogResult (row), percent into dialogPercent (with its
// fraction); search and font leave the view state and the settings as their dialogs set them.
bool runEngineDialog(EngineDialog dialog);
// Installs runEngineDialog as the bridge's dialog runner.
void installDialogLaunchers();

// The parent of the engine's dialogs: the viewer frame when there is one.
QWidget* engineDialogParent();
