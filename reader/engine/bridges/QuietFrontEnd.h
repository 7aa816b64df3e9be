// A front end with no window: warnings go to standard error, everything else does nothing. The
// engine's default until a front end is installed, and the base of headless drivers (renderers,
// fuzzers) that override only what they watch.
#pragma once

#include "reader/engine/bridges/FrontEndBridge.h"

#include <cstdio>

class QuietFrontEnd : public FrontEndBridge {
public:
    void showWarning(const QString& text) override { std::fprintf(stderr, "%s\n", qUtf8Printable(text)); }
    int showWarningUnlessSilent(const QString& text, int mode) override
    {
        if (mode != 2)
            showWarning(text);
        return 0;
    }
    void drawLabelText(const char*) override { }
    bool windowStateChanging() override { return false; }
    bool isFullScreen() override { return false; }
    void refreshScrollBar() override { }
    void repaintView() override { }
    void showViewerPopup() override { }
    void toggleFullScreen() override { }
    void leaveFullScreen() override { }
    void returnToBookList() override { }
    void hideViewerWindow() override { }
    bool runDialog(EngineDialog) override { return false; }
    void openInBrowser(const char*) override { }
    void processPendingEvents() override { }
    void setStatusText(const QString&) override { }
    void setClipboardText(const QString&) override { }
    int startEngineTimer(int, void (*)()) override { return 0; }
    void stopEngineTimer(int) override { }
};
