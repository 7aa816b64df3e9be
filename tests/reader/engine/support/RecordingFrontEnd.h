// A recording fake of the front end and of the plain-text page frame, for engine tests: it keeps
// every warning, label text, scroll-bar refresh and repaint the engine asks for, and answers the
// window-state queries with values the test sets. Construct one per test; it installs itself and
// restores the quiet defaults when it goes out of scope.
#pragma once

#include "reader/engine/FrontEndBridge.h"

#include <QString>

#include <string>
#include <vector>

class RecordingFrontEnd final : public FrontEndBridge, public PageFrameProvider {
public:
    struct Warning {
        QString text;
        int mode = -1; // -1 for showWarning, else the mode given to showWarningUnlessSilent
        bool shown = true; // false when silenced (mode 2)
    };

    RecordingFrontEnd()
    {
        setFrontEndBridge(this);
        setPageFrameProvider(this);
    }
    ~RecordingFrontEnd() override
    {
        setFrontEndBridge(nullptr);
        setPageFrameProvider(nullptr);
    }
    RecordingFrontEnd(const RecordingFrontEnd&) = delete;
    RecordingFrontEnd& operator=(const RecordingFrontEnd&) = delete;

    // What the engine asked for, in order.
    std::vector<Warning> warnings;
    std::vector<std::string> labelTexts; // EUC-JP bytes as given
    int scrollBarRefreshes = 0;
    int repaints = 0;
    int pageFrameRecomputes = 0;

    // Answers the test sets.
    bool stateChanging = false; // windowStateChanging()
    int stateChangingCalls = 0; // how many times it was asked
    int stateChangingFor = 0; // when > 0: answer true this many more times, then false
    bool fullScreen = false; // isFullScreen()
    int pageFrameInset = 4; // recomputePageFrame()

    // Warnings actually shown to the user (silenced ones left out).
    std::vector<QString> shownWarnings() const
    {
        std::vector<QString> out;
        for (const Warning& w : warnings)
            if (w.shown)
                out.push_back(w.text);
        return out;
    }
    bool sawWarning(const QString& text) const
    {
        for (const Warning& w : warnings)
            if (w.shown && w.text == text)
                return true;
        return false;
    }
    void clear()
    {
        warnings.clear();
        labelTexts.clear();
        scrollBarRefreshes = 0;
        repaints = 0;
        pageFrameRecomputes = 0;
        stateChangingCalls = 0;
    }

    void showWarning(const QString& text) override { warnings.push_back({ text, -1, true }); }
    int showWarningUnlessSilent(const QString& text, int mode) override
    {
        warnings.push_back({ text, mode, mode != 2 });
        return 0;
    }
    void drawLabelText(const char* eucText) override { labelTexts.emplace_back(eucText ? eucText : ""); }
    bool windowStateChanging() override
    {
        ++stateChangingCalls;
        if (stateChangingFor > 0) {
            --stateChangingFor;
            return true;
        }
        return stateChanging;
    }
    bool isFullScreen() override { return fullScreen; }
    void refreshScrollBar() override { ++scrollBarRefreshes; }
    void repaintView() override { ++repaints; }

    int recomputePageFrame() override
    {
        ++pageFrameRecomputes;
        return pageFrameInset;
    }
};
