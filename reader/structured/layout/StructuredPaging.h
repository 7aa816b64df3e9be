// The structured page on the screen: the current entry laid out as a flow, the page start in it,
// and the moves of the reading position by pages and lines within and across entries, as far as
// page breaks and entry types allow them. Every position is an item of the current entry's flow,
// which maps to a node and unit offset of its document tree (or of a long entry's window tree,
// kept with the flow). UI thread.
#pragma once

#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/layout/PageFlow.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct BookEntry;
struct XmlReaderState;

// Where the engine's geometry puts the page: the room, the pitches and the base character size.
struct PagingGeometry {
    LineRules rules;
    PageFrame frame;
    int charSize = 24;
    int layoutMode = 0;
    int originAlong = 0; // screen offset of the first character along the line
    int originAcross = 0; // screen offset of the first line's outer edge
    // The page as the reader sees it: upright, so landscape holdings swap the view's sides.
    int viewWidth = 0;
    int viewHeight = 0;
    bool landscape = false; // the page image holds the page turned a quarter anticlockwise
};

struct WindowTreeDeleter {
    void operator()(DocNode* root) const;
};
using WindowTree = std::unique_ptr<DocNode, WindowTreeDeleter>;

// The laid-out current entry (null until a page was prepared).
struct PagingState {
    int entry = -1;
    // A long entry's window trees in entry order (the flow's nodes live here); empty when the
    // entry was parsed whole into the document tree.
    std::vector<WindowTree> windows;
    EntryFlow flow;
    std::size_t pageStart = 0;
    PageLayout page; // the page shown from pageStart
    PagingGeometry geometry;
    int flowCharSize = 0; // the base size the flow was built with
    std::string flowFamily; // and the font family, whose sizes its `font` sizes came down to
    // A picture larger across than the page is shown a page at a time: how far it is scrolled,
    // for the entry and page start it was scrolled on.
    int objectScroll = 0;
    int scrolledEntry = -1;
    std::size_t scrolledStart = 0;
    bool middle = false; // a short entry stands in the middle of the page across its lines
    // The page starts paged forward from and paged back from, the latest last: paging the other
    // way returns to them, so that pages back are the pages forward and the other way round,
    // even where a page ended early before a line too deep for its rest (a picture, the rest of
    // a float). Forgotten when the place jumps or moves by lines.
    std::vector<std::size_t> pagedFrom;
    std::vector<std::size_t> pagedBackFrom;
};

// A stretch of a long entry's text parsed on its own: its bytes, after a prefix that reopens the
// elements open where it begins.
struct EntryWindow {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    const char* prefix = nullptr;
};
// A long entry's windows: the text before its first segment (the header), then every segment.
std::vector<EntryWindow> entryWindows(const BookEntry& entry);
// Parses the current entry window by window with `reader` and flattens the bodies into one flow,
// keeping each window's tree in `p`; false when no window holds a body.
bool buildWindowedEntryFlow(PagingState& p, XmlReaderState* reader, const std::vector<EntryWindow>& windows,
    const FlowSettings& settings);

PagingState* pagingState();
void resetPaging();

// The geometry from the engine's settings and page metrics.
PagingGeometry currentPagingGeometry();
// Parses the current entry (whole, or a long one window by window) and flattens its body; false (the document
// marked in error and "Data Error(001)" shown) when it has no body.
bool prepareCurrentEntry();
// Lays out the page at the page start and draws it; false when nothing could be shown.
bool renderStructuredPage();
// Shows the body of the document tree built apart from the entry (the book-information page)
// from its start, as the current entry's page; false when the tree has no body.
bool showDocumentTreePage();
// Page forward by `lines` (the lines per page for a whole page); 1 when the view moved.
int structuredPageForward(int lines);
// Page back by `lines`; 1 when the view moved.
int structuredPageBack(int lines);
// Shows entry n from its start, or its last page.
bool showEntryStart(int n);
bool showEntryEnd(int n);
int gotoFirstEntry();
int gotoLastEntry();
// Automatic play: the page is the book's first; its last; a page turn forward may happen (not
// at the end of the book, an entry whose type stops paging, or a page break that forbids it).
bool isAtBookStart();
bool isAtBookEnd();
bool pageForwardAllowed();
// Jumps to the page that holds the fraction f (0..1) of the book's text: the entry that holds
// that byte, on the page of it that paging forward from the entry's start shows it on.
void jumpToFractionStructured(float f);
// The page start as (entry, source byte offset of its node, unit offset).
struct PagePosition {
    int entry = 0;
    std::uint32_t sourceOffset = 0;
    std::uint32_t unit = 0;
    std::size_t item = 0;
};
PagePosition pageStartPosition();
PagePosition pageEndPosition();
// Places the page start on the line that holds the node at or after this source offset of the
// current entry (for a node inside ruby, the ruby's base).
void setPageStartAtSource(std::uint32_t sourceOffset, std::uint32_t unit);
// Asks the next preparation of an entry to open on that place instead of the entry's start.
void requestPageStartAtSource(std::uint32_t sourceOffset, std::uint32_t unit);
