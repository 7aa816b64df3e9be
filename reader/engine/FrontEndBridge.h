// What the engine asks of the front end (warnings, label text, the window state, the scroll bar,
// repaints). The engine never includes a widget header: the viewer front end implements this
// interface and installs it; tests install a recording fake. Until one is installed, a quiet
// default writes warnings to standard error and does nothing else.
#pragma once

#include <QString>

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
