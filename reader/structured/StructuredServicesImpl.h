// The structured-book engine as the reading engine sees it: the services the engine calls,
// answered from the open book's state, its entry table, its bookmarks and its container.
// Operations that belong to the page layout, images and sound keep the stand-in's
// answers. Install one with setStructuredServices. UI thread, except the entry reads, which the
// sound thread makes too (the container reader serialises them).
#pragma once

#include "reader/engine/bridges/StructuredServices.h"

class StructuredServicesImpl : public StructuredServices {
public:
    bool isStructuredBookFile(const char* path) override;
    bool openStructuredBook(const char* path) override;
    void closeStructuredBook() override;
    bool documentHasError() override;

    void applyAllDisplayAttributes() override;
    void applyEffectiveDisplayAttributes(int redraw) override;
    void applyFontAttributes(int redraw) override;
    void applyLineSpacing(int redraw) override;
    void applyCharSpacing(int redraw) override;
    void applyBoldAttribute(int redraw) override;
    void applyMarginAttribute(int redraw) override;
    void applyWritingDirection(int redraw) override;
    void exitBookInfoView(int flag) override;
    void restoreUserDisplayAttributes(int flag) override;
    bool writeBookFiles() override;

    void execStructuredCommand(int code, std::intptr_t context) override;
    // The enlarged-image view (ImageViewServices.cpp).
    void closeImageView() override;
    void openImageViewForCurrentObject() override;
    bool openImageViewAtPointer(int x, int y) override;
    bool screenBeforeImageView(std::int32_t* scrollBar, std::int32_t* fullScreen) const override;
    void imageViewKeyEvent(int key) override;
    void imageViewPointerEvent(int eventCode, int x, int y) override;
    bool imageMenuItemDisabled(int item) override;
    bool zoomMenuItemDisabled(int item) override;
    void pushReturnPosition() override;
    bool hasTableOfContents() override;
    bool openTocEntry() override;
    bool tocItemTarget(int item, char* entryName, char* anchor) override;
    std::vector<std::string> tocTitles() override;
    JumpSlot bookmarkPositionHere() override;
    void gotoBookmarkPosition(const JumpSlot& position) override;
    BookmarkTable* bookmarks() override;
    void releasePageImages() override;
    int findEntryByName(const char* name) override;
    void openEntryAt(int entryIndex, const char* anchor) override;
    void searchStructuredForward(int fromPage) override;
    void searchStructuredBackward() override;

    void renderStructuredPage() override;
    int structuredPageForward(int lines) override;
    int structuredPageBack(int lines) override;
    int gotoFirstEntry() override;
    int gotoLastEntry() override;
    bool isAtBookStart() override;
    bool isAtBookEnd() override;
    bool autoPlayMayContinue() override;
    std::uint32_t structuredPagePosition(std::uint32_t* total) override;
    void jumpToFractionStructured(float f) override;

    // Links of the page (StructuredLinkServices.cpp).
    void followCurrentLink() override;
    void popReturnPosition() override;
    bool hitTestPageObjects(int x, int y) override;
    // The pen trace over the page's text (StructuredLinkServices.cpp).
    void updateStructuredSelection(int pressX, int pressY, int x, int y) override;
    std::size_t finishStructuredSelection(
        int pressX, int pressY, int x, int y, char* buffer, std::size_t capacity) override;

    bool hasLinkReturn() const override;
    bool hasCurrentLink() const override;
    bool hasCurrentObject() const override;
    bool structuredPageSpan(StructuredPagePosition* start, StructuredPagePosition* end) override;
    std::vector<std::string> structuredPageLines() override;

    bool structuredWritingFixed() const override;
    bool structuredHoldingFixed() const override;
};
