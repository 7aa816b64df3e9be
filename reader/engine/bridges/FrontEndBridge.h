// What the engine asks of the front end (warnings, label text, the window state, the scroll bar,
// repaints, popups, dialogs, the engine timer and the clipboard). The engine never includes a widget header:
// the viewer front end implements this interface and installs it; tests install a recording fake. Until one
// is installed, a quiet default writes warnings to standard error and does nothing else.
#pragma once

#include <QString>

// The modal dialogs the engine asks the front end to run.
enum class EngineDialog {
    Contents, // table of contents; the chosen item in `dialogResult`
    Search, // search key in `searchKey`; the action in `dialogResult` (1, 2 or 5)
    Percent, // reading position in percent, in `dialogPercent`
    Font, // display font and size
};

class FrontEndBridge {
public:
    virtual ~FrontEndBridge() = default;

    // A modal warning over the main window with an empty caption.
    virtual void showWarning(const QString& text) = 0;
    // The same, except nothing at all in mode 2 (silent); returns 0.
    virtual int showWarningUnlessSilent(const QString& text, int mode) = 0;
    // The notice label on the page ("お待ちください..."), text given in EUC-JP bytes.
    virtual void drawLabelText(const char* eucText) = 0;
    // The main window's state query: true while a full-screen switch is still under way.
    virtual bool windowStateChanging() = 0;
    // The main window's full-screen flag.
    virtual bool isFullScreen() = 0;
    // Refreshes the scroll bar after the position or the geometry changed.
    virtual void refreshScrollBar() = 0;
    // Repaints the whole viewer frame.
    virtual void repaintView() = 0;

    // Viewer commands that only the front end can carry out.
    // The viewer's quick popup (command 15).
    virtual void showViewerPopup() = 0;
    // Switches full screen on or off (command 113).
    virtual void toggleFullScreen() = 0;
    // Before leaving a book shown full screen: the main window records that it was full screen,
    // then full screen is switched off.
    virtual void leaveFullScreen() = 0;
    // Closes the book in the viewer frame and shows the book list at the folder of `bookPath`.
    virtual void returnToBookList() = 0;
    // Hides the viewer's top-level window (command 77).
    virtual void hideViewerWindow() = 0;
    // Runs one modal dialog; true when it was accepted. Results come back through the view
    // state: `dialogResult` (the chosen action or item) and `searchKey`.
    virtual bool runDialog(EngineDialog dialog) = 0;
    // Hands a word (Shift_JIS bytes, 0-terminated) to the web browser.
    virtual void openInBrowser(const char* sjisWord) = 0;
    // Processes pending UI events once, so that a closed dialog or a key repeat is seen.
    virtual void processPendingEvents() = 0;
    // Text of the status area (empty clears it), e.g. "検索中です...".
    virtual void setStatusText(const QString& text) = 0;
    // Replaces the text of the clipboard.
    virtual void setClipboardText(const QString& text) = 0;
    // Starts the viewer frame's one engine timer: `callback` runs every `periodMs` milliseconds
    // until the timer is stopped. Returns the timer's id (> 0), or 0 when it could not start.
    virtual int startEngineTimer(int periodMs, void (*callback)()) = 0;
    // Stops the timer with that id (an unknown id is ignored).
    virtual void stopEngineTimer(int timerId) = 0;

    // The structured-book menu bar, for the structured-book engine. Without a bar these do
    // nothing.
    // Enables or disables the bar's buttons from the open book's state.
    virtual void updateButtonState() { }
    // Restores the full bar after the book-information view was left.
    virtual void leaveBookInfo() { }
    // The viewer frame's scroll bar, hidden while the enlarged-image view is shown.
    virtual void showScrollBar() { }
    virtual void hideScrollBar() { }
    // The quick popup of a given kind (18: the image menu, 19: the zoom percentages); the chosen
    // row's command is posted to the engine.
    virtual void showQuickPopup(int /*kind*/, int /*argument*/) { }
};

// The installed bridge; never null (the quiet default when none is installed).
FrontEndBridge& frontEnd();
// Installs a bridge (not owned); null restores the quiet default.
void setFrontEndBridge(FrontEndBridge* bridge);

// The plain-text page frame: recomputed with the page geometry; returns the inset across the
// lines (pixels before the first line). The plain-text layout installs the real one.
class PageFrameProvider {
public:
    virtual ~PageFrameProvider() = default;
    virtual int recomputePageFrame() = 0;
};

PageFrameProvider& pageFrame();
void setPageFrameProvider(PageFrameProvider* provider);
