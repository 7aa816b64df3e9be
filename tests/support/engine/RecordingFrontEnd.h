// A recording fake of the front end and of the plain-text page frame, for engine tests: it keeps
// every warning, label text, scroll-bar refresh and repaint the engine asks for, and answers the
// window-state queries with values the test sets. The front-end operations of the viewer commands
// are logged in `calls`; dialogs answer through `dialogHandler`; the engine timer is a fake the
// test fires by hand (fireTimer). Construct one per test; it installs itself and
// restores the quiet defaults when it goes out of scope.
#pragma once

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredServices.h"

#include <QString>

#include <functional>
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

    // Front-end operations in order: "popup", "toggleFullScreen", "leaveFullScreen",
    // "returnToList", "hideWindow", "leaveBookInfo", "dialog:Contents|Search|Percent|Font",
    // "browser:<bytes>", "events", "status:<text>", "clipboard:<text>", "timerStart:<ms>", "timerStop:<id>".
    std::vector<std::string> calls;
    // Answers a dialog (and may fill the view state as the real dialog would); none: cancelled.
    std::function<bool(EngineDialog)> dialogHandler;
    QString clipboardText;
    // The fake engine timer: running while timerId is not 0.
    int timerId = 0;
    int timerPeriodMs = 0;
    int timerStarts = 0;
    void (*timerCallback)() = nullptr;
    int nextTimerId = 1;

    // Runs the timer's callback once, as one timeout of the frame's timer; false when stopped.
    bool fireTimer()
    {
        if (timerId == 0 || !timerCallback)
            return false;
        timerCallback();
        return true;
    }
    int countCalls(const std::string& name) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == name ? 1 : 0;
        return n;
    }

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
        calls.clear();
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
    void showViewerPopup() override { calls.emplace_back("popup"); }
    void toggleFullScreen() override { calls.emplace_back("toggleFullScreen"); }
    void leaveFullScreen() override { calls.emplace_back("leaveFullScreen"); }
    void returnToBookList() override { calls.emplace_back("returnToList"); }
    void hideViewerWindow() override { calls.emplace_back("hideWindow"); }
    void leaveBookInfo() override { calls.emplace_back("leaveBookInfo"); }
    // What the menu bar's writing-direction switch would be set to.
    void updateButtonState() override
    {
        calls.emplace_back(structured().structuredWritingFixed() ? "buttons:fixed" : "buttons:free");
    }
    void showQuickPopup(int kind, int argument) override
    {
        calls.push_back("popup:" + std::to_string(kind) + "," + std::to_string(argument));
    }
    bool runDialog(EngineDialog dialog) override
    {
        static const char* const names[] = { "Contents", "Search", "Percent", "Font" };
        calls.push_back(std::string("dialog:") + names[static_cast<int>(dialog)]);
        return dialogHandler ? dialogHandler(dialog) : false;
    }
    void openInBrowser(const char* sjisWord) override
    {
        calls.push_back(std::string("browser:") + (sjisWord ? sjisWord : ""));
    }
    void processPendingEvents() override { calls.emplace_back("events"); }
    void setStatusText(const QString& text) override { calls.push_back("status:" + text.toStdString()); }
    void setClipboardText(const QString& text) override
    {
        clipboardText = text;
        calls.push_back("clipboard:" + text.toStdString());
    }
    int startEngineTimer(int periodMs, void (*callback)()) override
    {
        timerId = nextTimerId++;
        timerPeriodMs = periodMs;
        timerCallback = callback;
        ++timerStarts;
        calls.push_back("timerStart:" + std::to_string(periodMs));
        return timerId;
    }
    void stopEngineTimer(int id) override
    {
        calls.push_back("timerStop:" + std::to_string(id));
        if (id == timerId)
            timerId = 0;
    }

    int recomputePageFrame() override
    {
        ++pageFrameRecomputes;
        return pageFrameInset;
    }
};
