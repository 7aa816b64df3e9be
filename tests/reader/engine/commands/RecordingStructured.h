// A structured-book stand-in that records what the engine asked of it, for the dispatcher and
// input tests. Installs itself; restores the stand-in when it goes out of scope.
#pragma once

#include "reader/engine/bridges/StructuredServices.h"

#include <cstdio>
#include <string>
#include <vector>

namespace commands_test {

// Answers the engine's structured-book calls from fields a test can set, and logs requests as text
// so that a test can compare what was asked and in what order. Construction registers the object
// as the service, so it must exist before the engine action under test. Page drawing, position
// jumps and the simple state queries stay out of the log and work on their own fields.
class RecordingStructured final : public StructuredServices {
public:
    RecordingStructured() { setStructuredServices(this); }
    // Passes null rather than an earlier recorder, so keep one alive at a time.
    ~RecordingStructured() override { setStructuredServices(nullptr); }
    // A copy would not register itself, yet its destructor would still unregister the original.
    RecordingStructured(const RecordingStructured&) = delete;
    RecordingStructured& operator=(const RecordingStructured&) = delete;

    std::vector<std::string> calls;
    bool documentError = false;
    bool writingFixed = false;
    bool holdingFixed = false;
    bool tableOfContents = false;
    bool atBookEnd = false;
    bool playMayContinue = false;

    bool documentHasError() override { return documentError; }
    bool structuredWritingFixed() const override { return writingFixed; }
    bool structuredHoldingFixed() const override { return holdingFixed; }
    void execStructuredCommand(int code, std::intptr_t) override
    {
        calls.push_back("exec:" + std::to_string(code));
    }
    void exitBookInfoView(int flag) override { calls.push_back("exitBookInfo:" + std::to_string(flag)); }
    void closeImageView() override { calls.emplace_back("closeImageView"); }
    void imageViewKeyEvent(int key) override { calls.push_back("imageKey:" + std::to_string(key)); }
    // Logs the values as received: a press at (-5, 70000) arrives already clamped and reads
    // "imagePointer:160,0,65535".
    void imageViewPointerEvent(int code, int x, int y) override
    {
        calls.push_back(
            "imagePointer:" + std::to_string(code) + "," + std::to_string(x) + "," + std::to_string(y));
    }
    bool hasTableOfContents() override { return tableOfContents; }
    bool openTocEntry() override
    {
        calls.emplace_back("openTocEntry");
        return false;
    }
    bool isAtBookEnd() override { return atBookEnd; }
    // Logged although it is a query, so tests can see when it was asked.
    bool autoPlayMayContinue() override
    {
        calls.emplace_back("mayContinue");
        return playMayContinue;
    }
    // Only item 2 resolves; for others both buffers stay untouched. Each buffer must hold 256
    // bytes.
    bool tocItemTarget(int item, char* entryName, char* anchor) override
    {
        if (item != 2)
            return false;
        std::snprintf(entryName, 256, "%s", "chapter3");
        std::snprintf(anchor, 256, "%s", "top");
        return true;
    }
    // Matches the name given for item 2, so that target leads to entry 3, logged by openEntryAt as
    // "open:3#top".
    int findEntryByName(const char* name) override { return std::string(name) == "chapter3" ? 3 : -1; }
    void pushReturnPosition() override { calls.emplace_back("pushReturn"); }
    // Pages drawn, counted apart from the calls: most commands redraw.
    int pagesDrawn = 0;
    void renderStructuredPage() override { ++pagesDrawn; }
    void openEntryAt(int entry, const char* anchor) override
    {
        calls.push_back("open:" + std::to_string(entry) + "#" + anchor);
    }
    void applyWritingDirection(int) override { calls.emplace_back("applyWriting"); }
    void searchStructuredForward(int) override { calls.emplace_back("searchForward"); }
    void searchStructuredBackward() override { calls.emplace_back("searchBackward"); }
    // Where the book stands: moved by the jumps to the first and last entries and to a position.
    JumpSlot here;
    int entries = 10;
    JumpSlot bookmarkPositionHere() override { return here; }
    void gotoBookmarkPosition(const JumpSlot& position) override { here = position; }
    int gotoFirstEntry() override
    {
        here = JumpSlot { 0, 0, 0 };
        return 1;
    }
    int gotoLastEntry() override
    {
        // Entries count from zero: with the default 10 the last is 9.
        here = JumpSlot { entries - 1, 0, 0 };
        return 1;
    }
};

} // namespace commands_test
