// A plain-text book: pages laid out from the buffered block of its text, positions as byte
// offsets from textStart, bookmarks in the settings' jump slots, search over the text, no links
// or objects and no files of its own. Also what answers while no book is open (no page: every
// move does nothing). GUI thread only.
#pragma once

#include "reader/engine/bridges/OpenBook.h"

class PlainTextBook final : public OpenBook {
public:
    BookKind kind() const override { return BookKind::PlainText; }
    bool isOpen() const override;
    bool showsBook() const override;
    bool hasError() override { return false; }

    bool hasPage() const override;
    bool pagesFromTextBlock() const override { return true; }
    void drawPage(int mode) override;
    void goTop() override;
    void goEnd() override;
    int pageForward(int n) override;
    int pageBack(int n) override;
    bool drawingSuppressed() const override { return false; }
    bool reservesScrollBarLine() const override { return false; }

    JumpSlot positionHere() override;
    void gotoPosition(const JumpSlot& position) override;
    bool keepsHistoryHere() override;
    JumpSlot positionToStore(ViewerSettings& s) override;
    void storeResumePosition(RecentBookEntry& entry, const JumpSlot& position) override;
    bool pageIndicator(std::int64_t& position, std::int64_t& total) override;
    // The text from textStart to its end, the span the fraction jump divides.
    std::int64_t indicatorLength() const override;
    float percent() override;
    void jumpToFraction(double f) override;
    BookmarkTable* bookmarks() override { return nullptr; }

    void searchForward() override;
    void searchBackward() override;
    void showContents() override;
    bool hasContentsList() override { return true; }
    std::vector<std::string> contentsTitles() override { return {}; }

    bool hasLinks() const override { return false; }
    bool hasLinkReturn() const override { return false; }
    bool hasCurrentLink() const override { return false; }
    bool hasCurrentObject() const override { return false; }
    bool tapPageObjects(int, int) override { return false; }
    bool selectsAnywhere() const override { return false; }
    void updateSelection(int, int, int, int) override { }
    std::size_t finishSelection(int, int, int, int, char*, std::size_t) override { return 0; }
    void carryOutOwnCommand(int, std::intptr_t) override { }
    int autoPlayKindFor(int kind) const override { return kind; }
    bool autoPlayAtEnd() override;
    bool pageBackKeepsAutoPlay() override { return false; }
    bool autoPlayMayContinue() override { return false; }

    bool writingFixed() const override { return false; }
    bool holdingFixed() const override { return false; }
    bool followsFontChange() const override { return false; }
    void noticeLeaving() override { }
    void restoreUserDisplay() override { }
    bool screenBeforeImageView(std::int32_t*, std::int32_t*) const override { return false; }
    bool saveBookFiles(bool, bool) override { return true; }
};
