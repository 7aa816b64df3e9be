// A structured book: its pages laid out and drawn by the structured-book engine (reached through
// the installed StructuredServices), positions as (entry, node, unit), its own bookmark table,
// contents, links, objects and enlarged images, and its own per-book files saved with the
// settings. GUI thread only.
#pragma once

#include "reader/engine/bridges/OpenBook.h"

class StructuredBook final : public OpenBook {
public:
    BookKind kind() const override { return BookKind::Structured; }
    bool isOpen() const override { return true; }
    bool showsBook() const override { return true; }
    bool hasError() override;

    bool hasPage() const override { return true; }
    bool pagesFromTextBlock() const override { return false; }
    void drawPage(int mode) override;
    void goTop() override;
    void goEnd() override;
    int pageForward(int n) override;
    int pageBack(int n) override;
    bool drawingSuppressed() const override;
    bool reservesScrollBarLine() const override { return true; }

    JumpSlot positionHere() override;
    void gotoPosition(const JumpSlot& position) override;
    bool keepsHistoryHere() override;
    JumpSlot positionToStore(ViewerSettings& s) override;
    void storeResumePosition(RecentBookEntry& entry, const JumpSlot& position) override;
    bool pageIndicator(std::int64_t& position, std::int64_t& total) override;
    // The book's text as its page indicator last counted it.
    std::int64_t indicatorLength() const override;
    float percent() override;
    void jumpToFraction(double f) override;
    BookmarkTable* bookmarks() override;

    void searchForward() override;
    void searchBackward() override;
    void showContents() override;
    bool hasContentsList() override;
    std::vector<std::string> contentsTitles() override;

    bool hasLinks() const override { return true; }
    bool hasLinkReturn() const override;
    bool hasCurrentLink() const override;
    bool hasCurrentObject() const override;
    bool tapPageObjects(int x, int y) override;
    bool selectsAnywhere() const override { return true; }
    void updateSelection(int pressX, int pressY, int x, int y) override;
    std::size_t finishSelection(
        int pressX, int pressY, int x, int y, char* buffer, std::size_t capacity) override;
    void carryOutOwnCommand(int code, std::intptr_t context) override;
    int autoPlayKindFor(int kind) const override;
    bool autoPlayAtEnd() override;
    bool pageBackKeepsAutoPlay() override;
    bool autoPlayMayContinue() override;

    bool writingFixed() const override;
    bool holdingFixed() const override;
    bool followsFontChange() const override { return true; }
    void noticeLeaving() override;
    void restoreUserDisplay() override;
    bool screenBeforeImageView(std::int32_t* scrollBar, std::int32_t* fullScreen) const override;
    bool saveBookFiles(bool withWindowState, bool settingsWritten) override;
};
