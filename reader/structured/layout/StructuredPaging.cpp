// Paging through a structured book. The current entry is parsed (whole, or a long one segment
// window by segment window) and flattened once per entry; pages are laid out from the flow on
// demand.
#include "reader/structured/layout/StructuredPaging.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/DocumentWalk.h"
#include "reader/engine/xml/XmlReader.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/DisplayAttributes.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/PageLayoutState.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/document/DocumentModel.h"
#include "reader/structured/layout/ObjectScroll.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/PagePreload.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<PagingState> thePaging;

struct PendingStart {
    bool set = false;
    std::uint32_t sourceOffset = 0;
    std::uint32_t unit = 0;
};
PendingStart pendingStart; // outlives the paging state: a new parse resets that

constexpr int kMinCharSize = 8;
constexpr std::size_t kPagedStartsKept = 1024;

void forgetPagedStarts(PagingState& p)
{
    p.pagedFrom.clear();
    p.pagedBackFrom.clear();
}

void keepStart(std::vector<std::size_t>& starts, std::size_t start)
{
    if (starts.size() >= kPagedStartsKept)
        starts.erase(starts.begin());
    starts.push_back(start);
}

// The latest start kept, taken off; 0 when none is.
std::size_t takeLast(std::vector<std::size_t>& starts)
{
    if (starts.empty())
        return 0;
    const std::size_t last = starts.back();
    starts.pop_back();
    return last;
}

bool samePageShape(const PagingGeometry& a, const PagingGeometry& b)
{
    return a.layoutMode == b.layoutMode && a.rules.lineLength == b.rules.lineLength
        && a.rules.charGap == b.rules.charGap && a.frame.across == b.frame.across
        && a.frame.linePitch == b.frame.linePitch && a.charSize == b.charSize;
}

bool bookInfoShown()
{
    return engine().theViewState && engine().theViewState->bookInfoMode;
}

std::u16string firstText(const DocNode* node, const std::uint16_t* text)
{
    std::u16string result;
    for (const DocNode* child = node->firstChild; child; child = child->nextSibling) {
        if (child->type == kDocText && text && child->textStart >= 0) {
            for (std::uint32_t i = 0; i < child->textLength; ++i)
                result.push_back(
                    static_cast<char16_t>(text[child->textStart + static_cast<std::int32_t>(i)]));
            break;
        }
    }
    return result;
}

std::u16string bookSet(const LineBreakSet& set, const std::u16string& fallback)
{
    if (!set)
        return fallback;
    // The book's sets are held in stored form (high byte first); the flow holds codes.
    std::u16string result;
    for (std::uint16_t unit : *set) {
        if (unit == 0)
            break;
        result.push_back(codeFromStoredUnit(unit));
    }
    return result;
}

// The entry's own kinsoku sets (its `text_default_attribute`), else the book's, else ours.
KinsokuSets entryKinsokuSets(const DocNode* root, const std::uint16_t* text)
{
    KinsokuSets sets = defaultKinsokuSets();
    if (const StructuredBookState* state = bookState()) {
        sets.lineStartForbidden = bookSet(state->lineStartForbidden, sets.lineStartForbidden);
        sets.lineEndForbidden = bookSet(state->lineEndForbidden, sets.lineEndForbidden);
    }
    for (const DocNode* top = root; top; top = top->nextSibling) {
        const DocNode* attributes = top->type == kDocTextDefaultAttribute ? top : nullptr;
        for (const DocNode* child = top->firstChild; !attributes && child; child = child->nextSibling) {
            if (child->type == kDocTextDefaultAttribute)
                attributes = child;
        }
        if (!attributes)
            continue;
        for (const DocNode* kinsoku = attributes->firstChild; kinsoku; kinsoku = kinsoku->nextSibling) {
            if (kinsoku->type != kDocKinsoku)
                continue;
            const char* method = findAttribute(kinsoku, "method", "m");
            if (!method || matchAttribute(method, "none", "o") == 0)
                continue;
            const bool hanging
                = matchAttribute(findAttribute(kinsoku, "hanging_punctuation", "h"), "yes", "y") == 0;
            sets.hanging.clear();
            for (const DocNode* set = kinsoku->firstChild; set; set = set->nextSibling) {
                if (set->type == kDocTopProhibitChar)
                    sets.lineStartForbidden = firstText(set, text);
                else if (set->type == kDocEndProhibitChar)
                    sets.lineEndForbidden = firstText(set, text);
                else if (set->type == kDocHangingChar && hanging)
                    sets.hanging = firstText(set, text);
            }
        }
        break;
    }
    return sets;
}

// The entry's `baseline` switches the writing direction while the entry is shown.
void applyEntryBaseline(const DocNode* root)
{
    StructuredBookState* state = bookState();
    if (!state)
        return;
    const char* baseline = nullptr;
    for (const DocNode* top = root; top && !baseline; top = top->nextSibling) {
        if (top->type == kDocTextDefaultAttribute)
            baseline = findAttribute(top, "baseline", "b");
        for (const DocNode* child = top->firstChild; child && !baseline; child = child->nextSibling) {
            if (child->type == kDocTextDefaultAttribute)
                baseline = findAttribute(child, "baseline", "b");
        }
    }
    EntryRecord* record = entryRecordAt(currentEntryIndex());
    const bool fixedBefore = state->directionFixedNow;
    state->directionFixedNow
        = applyBaselineValue(baseline, state->directionFixedByBook, record ? &record->overrideByte : nullptr);
    // The entry's text is read after the entry changed: the menu bar learns the new state here.
    if (state->directionFixedNow != fixedBefore)
        frontEnd().updateButtonState();
}

bool parseCurrentEntryWhole()
{
    StructuredBookState* state = bookState();
    const EntryItem* item = currentEntryItem();
    if (!state || !entryItemName(item))
        return false;
    xmlSetCallbacks(&state->xmlState, onTreeStartElement, onTreeEndElement, onTreeCharacters, 1);
    if (!beginTreeParseFull(0, item->textSize, nullptr))
        return false;
    xmlParse(nullptr);
    return !state->xmlState.encodingRefused;
}

PagePosition positionOfItem(std::size_t item)
{
    PagePosition position;
    if (!thePaging)
        return position;
    position.entry = thePaging->entry;
    position.item = item;
    const std::vector<FlowItem>& items = thePaging->flow.items;
    if (item < items.size() && items[item].node) {
        position.sourceOffset = items[item].node->sourceOffset;
        position.unit = items[item].offset;
    } else if (const EntryItem* entry = currentEntryItem()) {
        position.sourceOffset = entry->textSize;
    }
    return position;
}

void layOut()
{
    PagingState& p = *thePaging;
    p.page = layoutPage(p.flow, p.pageStart, p.geometry.rules, p.geometry.frame);
}

bool pageBreakBefore(std::size_t item, int forbidA, int forbidB)
{
    const std::vector<FlowItem>& items = thePaging->flow.items;
    if (item == 0 || item > items.size())
        return false;
    const FlowItem& before = items[item - 1];
    return before.kind == FlowKind::PageBreak
        && (before.pageControl == forbidA || before.pageControl == forbidB);
}

FlowSettings currentFlowSettings(const PagingState& p)
{
    FlowSettings settings;
    settings.charSize = p.geometry.charSize;
    settings.entryType = std::max(currentEntryType(), 0) & 0xFF;
    // The sizes of the family the text is drawn with, taken afresh: the entry's own font list
    // may just have changed the family.
    for (const std::uint16_t* size = fontSizeTable(true); *size != 0; ++size)
        settings.fontSizes.push_back(*size);
    settings.fontFamily = engine().fontFamilyName.toStdString();
    return settings;
}

// The entry's `text_default_font` names the fonts its text asks for, in place of the book's.
void applyEntryFontList(const DocNode* root)
{
    StructuredBookState* state = bookState();
    EntryRecord* record = entryRecordAt(currentEntryIndex());
    if (!state || !record)
        return;
    const char* names = nullptr;
    for (const DocNode* top = root; top && !names; top = top->nextSibling) {
        const DocNode* attributes = top->type == kDocTextDefaultAttribute ? top : nullptr;
        for (const DocNode* child = top->firstChild; !attributes && child; child = child->nextSibling)
            attributes = child->type == kDocTextDefaultAttribute ? child : nullptr;
        for (const DocNode* child = attributes ? attributes->firstChild : nullptr; child && !names;
             child = child->nextSibling) {
            if (child->type == kDocTextDefaultFont)
                names = findAttribute(child, "fontname", "f");
        }
    }
    takeEntryFontList(&record->fontList, names);
    if (!record->fontList.empty())
        applyEffectiveDisplayAttributes(state->layers, false, record->overrideByte, record->fontList);
}

// The entry's header (its first parse) decides the writing direction, the fonts and the kinsoku
// sets.
void applyEntryHeader(PagingState& p)
{
    applyEntryBaseline(documentTreeRoot());
    applyEntryFontList(documentTreeRoot());
    p.middle = isMiddleAligned(documentTreeRoot(), textBodyNode(), documentTreeText());
    p.geometry = currentPagingGeometry();
    p.geometry.rules.sets = entryKinsokuSets(documentTreeRoot(), documentTreeText());
}

// The number of start tags in a window's prefix: the elements it reopens.
std::size_t reopenedDepth(const char* prefix)
{
    std::size_t depth = 0;
    for (const char* c = prefix; c && *c; ++c) {
        if (c[0] == '<' && c[1] != 0 && c[1] != '/' && c[1] != '?' && c[1] != '!')
            ++depth;
    }
    return depth;
}

// The first `depth` elements down the tree's first (or last) children: the elements a window
// reopened at its start (or left open at its end).
std::vector<const DocNode*> edgeChain(const DocNode* root, std::size_t depth, bool last)
{
    std::vector<const DocNode*> chain;
    const DocNode* node = root;
    while (last && node && node->nextSibling)
        node = node->nextSibling;
    for (; node && chain.size() < depth; node = last ? node->lastChild : node->firstChild)
        chain.push_back(node);
    return chain;
}

// Parses and flattens a long entry window by window, so that no single parse outgrows the tree's
// text buffer; each window's nodes are kept, so every item keeps its node and source offset in
// the entry. `afterFirst` runs after the first window's parse (the entry's header) and may
// change the settings.
template <typename AfterFirst>
bool buildWindowedFlow(PagingState& p, XmlReaderState* reader, const std::vector<EntryWindow>& windows,
    FlowSettings settings, AfterFirst afterFirst)
{
    p.windows.clear();
    p.flow = EntryFlow {};
    FlowCarry carry;
    bool bodySeen = false;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        xmlSetCallbacks(reader, onTreeStartElement, onTreeEndElement, onTreeCharacters, 1);
        if (!beginTreeParseFull(windows[i].start, windows[i].length, windows[i].prefix))
            return false;
        xmlParse(nullptr);
        if (reader->encodingRefused)
            return false;
        if (i == 0)
            afterFirst(settings);
        const DocNode* root = documentTreeRoot();
        WindowEdges edges;
        edges.reopened = edgeChain(root, reopenedDepth(windows[i].prefix), false);
        if (i + 1 < windows.size())
            edges.leftOpen = edgeChain(root, reopenedDepth(windows[i + 1].prefix), true);
        if (const DocNode* body = textBodyNode()) {
            bodySeen = true;
            appendEntryFlow(&p.flow, &carry, body, documentTreeText(), settings, edges);
        }
        p.windows.emplace_back(detachDocumentTree());
    }
    p.flowCharSize = settings.charSize;
    p.flowFamily = settings.fontFamily;
    return bodySeen;
}

bool buildWindowedFlow(PagingState& p, const BookEntry& entry, bool withHeader)
{
    return buildWindowedFlow(
        p, &bookState()->xmlState, entryWindows(entry), currentFlowSettings(p), [&](FlowSettings& settings) {
            if (withHeader) {
                applyEntryHeader(p);
                settings = currentFlowSettings(p);
            }
        });
}

// Parses the current entry (whole, or by windows when it is cut into segments) and flattens its
// body; `withHeader` also applies the entry's header. An entry parsed whole is flattened again
// from its tree without a new parse.
bool buildCurrentEntryFlow(PagingState& p, bool withHeader)
{
    if (bookInfoShown())
        withHeader = false; // the tree holds the book-information page, not the entry
    const BookEntry* entry = currentBookEntry();
    if (!bookInfoShown() && entry && entry->segments.size() > 1)
        return buildWindowedFlow(p, *entry, withHeader);
    if (withHeader && !parseCurrentEntryWhole())
        return false;
    const DocNode* body = textBodyNode();
    if (!body)
        return false;
    if (withHeader)
        applyEntryHeader(p);
    const FlowSettings settings = currentFlowSettings(p);
    p.flow = buildEntryFlow(body, documentTreeText(), settings);
    p.flowCharSize = settings.charSize;
    p.flowFamily = settings.fontFamily;
    return true;
}

// The user changed the font size: the text takes the new size, and the page stays on the line
// that holds its first character.
void rebuildFlowKeepingPlace()
{
    PagingState& p = *thePaging;
    const PagePosition place = positionOfItem(p.pageStart);
    const bool atEnd = p.pageStart >= p.flow.items.size();
    buildCurrentEntryFlow(p, false);
    forgetPagedStarts(p);
    if (atEnd)
        p.pageStart = previousPageStart(p.flow, p.flow.items.size(), p.geometry.rules, p.geometry.frame);
    else
        setPageStartAtSource(place.sourceOffset, place.unit);
}

// Where the page stands, for the remembered position and the page indicator.
void recordPagePlace()
{
    if (!pageLayoutState())
        createPageLayoutState();
    PageLayoutState* layout = pageLayoutState();
    if (!layout)
        return;
    const std::vector<FlowItem>& items = thePaging->flow.items;
    const PagePosition start = positionOfItem(thePaging->pageStart);
    const PagePosition end = positionOfItem(thePaging->page.next);
    layout->pageStartTextOffset = static_cast<std::int32_t>(start.sourceOffset);
    layout->pageStartCharOffset = static_cast<std::int32_t>(start.unit);
    layout->firstCharTextOffset = static_cast<std::int32_t>(start.sourceOffset);
    layout->currentTextOffset = static_cast<std::int32_t>(end.sourceOffset);
    layout->currentNodeIsText = thePaging->page.next < items.size() && items[thePaging->page.next].node
        && items[thePaging->page.next].node->type == kDocText;
}

} // namespace

void WindowTreeDeleter::operator()(DocNode* root) const
{
    freeDetachedTree(root);
}

std::vector<EntryWindow> entryWindows(const BookEntry& entry)
{
    std::vector<EntryWindow> windows;
    if (!entry.segments.empty() && entry.segments.front().start > 0)
        windows.push_back(EntryWindow { 0, entry.segments.front().start, nullptr });
    for (const ContentSegment& segment : entry.segments)
        windows.push_back(EntryWindow {
            segment.start, segment.length, segment.prefix.empty() ? nullptr : segment.prefix.c_str() });
    return windows;
}

bool buildWindowedEntryFlow(PagingState& p, XmlReaderState* reader, const std::vector<EntryWindow>& windows,
    const FlowSettings& settings)
{
    return buildWindowedFlow(p, reader, windows, settings, [](FlowSettings&) {});
}

PagingState* pagingState()
{
    return thePaging.get();
}

void resetPaging()
{
    thePaging.reset();
}

PagingGeometry currentPagingGeometry()
{
    PagingGeometry g;
    const int charSize
        = engine().theSettings ? std::max<int>(engine().theSettings->fontSize, kMinCharSize) : 24;
    const int charStep = std::max<int>(engine().pageMetrics.charStep, charSize);
    const int lineStep = std::max<int>(engine().pageMetrics.lineStep, charSize);
    g.charSize = charSize;
    g.layoutMode = engine().theSettings ? engine().theSettings->layoutMode : 0;
    g.rules.charGap = charStep - charSize;
    g.rules.lineLength = std::max(1, static_cast<int>(engine().pageMetrics.charsPerLine)) * charStep;
    g.frame.linePitch = lineStep;
    g.frame.lineGap = lineStep - charSize;
    g.frame.across = std::max(1, static_cast<int>(engine().pageMetrics.linesPerPage)) * lineStep;
    g.originAlong = std::max(0, (engine().pageMetrics.pageAlong - g.rules.lineLength) / 2);
    g.rules.hangRoom = engine().pageMetrics.pageAlong - g.originAlong - g.rules.lineLength;
    g.originAcross = std::max(0, (engine().pageMetrics.pageAcross - g.frame.across) / 2);
    g.landscape = g.layoutMode == 1 || g.layoutMode == 2;
    g.frame.vertical = g.layoutMode == 0 || g.layoutMode == 2;
    g.rules.vertical = g.frame.vertical;
    g.rules.pageAcross = g.frame.across;
    g.rules.linePitch = g.frame.linePitch;
    g.rules.lineGap = g.frame.lineGap;
    g.viewWidth = g.landscape ? engine().viewHeight : engine().viewWidth;
    g.viewHeight = g.landscape ? engine().viewWidth : engine().viewHeight;
    return g;
}

bool prepareCurrentEntry()
{
    if (!thePaging)
        thePaging = std::make_unique<PagingState>();
    PagingState& p = *thePaging;
    p.entry = currentEntryIndex();
    p.flow = EntryFlow {};
    p.windows.clear();
    forgetPagedStarts(p);
    p.pageStart = 0;
    p.page = PageLayout {};
    p.geometry = currentPagingGeometry();
    if (!buildCurrentEntryFlow(p, true)) {
        // An entry without a body is damaged data, whatever memory is left. A text that could
        // not be read has been reported by name already.
        markDocumentError();
        const char* textEntry = entryItemName(currentEntryItem());
        if (!textEntry || !xmlEntryUnreadable(textEntry))
            frontEnd().showWarning(QStringLiteral("Data Error(001)"));
        p.entry = -1;
        return false;
    }
    if (pendingStart.set) {
        const PendingStart start = pendingStart;
        pendingStart = PendingStart {};
        setPageStartAtSource(start.sourceOffset, start.unit);
    }
    return true;
}

bool renderStructuredPage()
{
    if (documentHasError())
        return false;
    if ((!thePaging || thePaging->entry != currentEntryIndex()) && !prepareCurrentEntry())
        return false;
    // The settings may have changed since the entry was prepared; the entry's sets stay.
    KinsokuSets sets = std::move(thePaging->geometry.rules.sets);
    const PagingGeometry before = thePaging->geometry;
    thePaging->geometry = currentPagingGeometry();
    thePaging->geometry.rules.sets = std::move(sets);
    // Pages of another shape: the pages paged through are not these.
    if (!samePageShape(before, thePaging->geometry))
        forgetPagedStarts(*thePaging);
    // A new size, or a family of other sizes (an entry's fonts taken or given back): the text
    // takes them, and the page stays on the line that holds its first character.
    if (thePaging->geometry.charSize != thePaging->flowCharSize
        || engine().fontFamilyName.toStdString() != thePaging->flowFamily)
        rebuildFlowKeepingPlace();
    layOut();
    drawStructuredPage(*thePaging);
    probeNextPage(*thePaging);
    recordPagePlace();
    // The page was drawn whole, without the old position mark.
    forgetPagePositionMark();
    computePagePosition();
    return true;
}

bool showDocumentTreePage()
{
    if (!textBodyNode())
        return false;
    if (!thePaging)
        thePaging = std::make_unique<PagingState>();
    PagingState& p = *thePaging;
    p.entry = currentEntryIndex();
    p.windows.clear();
    forgetPagedStarts(p);
    p.pageStart = 0;
    p.page = PageLayout {};
    p.geometry = currentPagingGeometry();
    p.geometry.rules.sets = entryKinsokuSets(documentTreeRoot(), documentTreeText());
    const FlowSettings settings = currentFlowSettings(p);
    p.flow = buildEntryFlow(textBodyNode(), documentTreeText(), settings);
    p.flowCharSize = settings.charSize;
    p.flowFamily = settings.fontFamily;
    return renderStructuredPage();
}

bool showEntryStart(int n)
{
    pendingStart = PendingStart {};
    if (n != currentEntryIndex() && !selectEntry(n))
        return false;
    if (!prepareCurrentEntry())
        return false;
    onEntryChanged();
    return renderStructuredPage();
}

bool showEntryEnd(int n)
{
    pendingStart = PendingStart {};
    if (n < 0 || (n != currentEntryIndex() && !selectEntry(n)))
        return false;
    if (!prepareCurrentEntry())
        return false;
    onEntryChanged();
    PagingState& p = *thePaging;
    p.pageStart = previousPageStart(p.flow, p.flow.items.size(), p.geometry.rules, p.geometry.frame);
    return renderStructuredPage();
}

int structuredPageForward(int lines)
{
    if (documentHasError() || !thePaging || thePaging->entry < 0)
        return 0;
    PagingState& p = *thePaging;
    layOut();
    if (scrollTallObject(p, 1))
        return renderStructuredPage() ? 1 : 0;
    forgetObjectScroll(p);
    const std::size_t count = p.flow.items.size();
    if (p.page.next >= count) {
        const int type = currentEntryType();
        if (bookInfoShown() || isLastEntry() || type == 0 || type == 2)
            return 0;
        return showEntryStart(currentEntryIndex() + 1) ? 1 : 0;
    }
    if (pageBreakBefore(p.page.next, 1, 3))
        return 0;
    loadPendingPageImage();
    const std::size_t whole = p.page.lines.size();
    if (lines <= 0 || static_cast<std::size_t>(lines) >= whole) {
        std::size_t next = p.page.next;
        // Back where a page back came from, when that skips nothing of this page.
        const std::size_t backFrom = takeLast(p.pagedBackFrom);
        if (backFrom > p.pageStart && backFrom <= next)
            next = backFrom;
        else
            p.pagedBackFrom.clear();
        keepStart(p.pagedFrom, p.pageStart);
        p.pageStart = next;
    } else {
        forgetPagedStarts(p);
        p.pageStart = p.page.lines[static_cast<std::size_t>(lines)].begin;
    }
    return renderStructuredPage() ? 1 : 0;
}

int structuredPageBack(int lines)
{
    if (documentHasError() || !thePaging || thePaging->entry < 0)
        return 0;
    PagingState& p = *thePaging;
    if (scrollTallObject(p, -1))
        return renderStructuredPage() ? 1 : 0;
    forgetObjectScroll(p);
    if (p.pageStart == 0) {
        const int type = currentEntryType();
        if (bookInfoShown() || type == 0 || type == 3 || currentEntryIndex() == 0)
            return 0;
        return showEntryEnd(currentEntryIndex() - 1) ? 1 : 0;
    }
    if (pageBreakBefore(p.pageStart, 1, 4))
        return 0;
    if (!p.pagedFrom.empty()) {
        // Back to the page paged forward from, when its page still reaches this one.
        const std::size_t from = takeLast(p.pagedFrom);
        const PageLayout page = layoutPage(p.flow, from, p.geometry.rules, p.geometry.frame);
        if (from < p.pageStart && page.next >= p.pageStart
            && (lines <= 0 || static_cast<std::size_t>(lines) >= page.lines.size())) {
            keepStart(p.pagedBackFrom, p.pageStart);
            p.pageStart = from;
            return renderStructuredPage() ? 1 : 0;
        }
        p.pagedFrom.clear();
    }
    const std::size_t before = previousPageStart(p.flow, p.pageStart, p.geometry.rules, p.geometry.frame);
    if (lines > 0) {
        // Fewer lines than a page: the lines of that page that end at the old start.
        PageLayout page = layoutPage(p.flow, before, p.geometry.rules, p.geometry.frame);
        const std::size_t shown = page.lines.size();
        if (static_cast<std::size_t>(lines) < shown) {
            std::size_t k = shown;
            while (k > 0 && page.lines[k - 1].begin >= p.pageStart)
                --k;
            forgetPagedStarts(p);
            p.pageStart
                = page.lines[k >= static_cast<std::size_t>(lines) ? k - static_cast<std::size_t>(lines) : 0]
                      .begin;
            return renderStructuredPage() ? 1 : 0;
        }
    }
    keepStart(p.pagedBackFrom, p.pageStart);
    p.pageStart = before;
    return renderStructuredPage() ? 1 : 0;
}

bool isAtBookStart()
{
    return !thePaging || (thePaging->entry <= 0 && thePaging->pageStart == 0);
}

bool isAtBookEnd()
{
    return !thePaging || thePaging->entry < 0
        || (isLastEntry() && thePaging->page.next >= thePaging->flow.items.size());
}

bool pageForwardAllowed()
{
    if (!thePaging || thePaging->entry < 0 || documentHasError())
        return false;
    if (thePaging->page.next >= thePaging->flow.items.size()) {
        const int type = currentEntryType();
        return !isLastEntry() && type != 0 && type != 2;
    }
    return !pageBreakBefore(thePaging->page.next, 1, 3);
}

int gotoFirstEntry()
{
    return showEntryStart(0) ? 1 : 0;
}

int gotoLastEntry()
{
    return showEntryEnd(entryCount() - 1) ? 1 : 0;
}

namespace {

// The entry that holds byte `offset` of the book's text and the offset inside that entry's text.
// A small book counts its entries' real sizes; a large one gives each entry an equal share of
// its estimated total, as the page indicator does, and scales the share to the entry's size once
// the entry is current (`shareOffset`).
struct FractionTarget {
    int entry = -1;
    std::uint32_t offset = 0;
    std::uint32_t shareOffset = 0;
    std::uint32_t share = 0;
};

FractionTarget fractionTarget(std::uint32_t offset)
{
    FractionTarget target;
    const int count = entryCount();
    if (count <= 0)
        return target;
    if (count > kSmallBookEntries) {
        target.share = std::max<std::uint32_t>(entriesTotalSize() / static_cast<std::uint32_t>(count), 1);
        target.entry = std::min<int>(static_cast<int>(offset / target.share), count - 1);
        target.shareOffset = offset - static_cast<std::uint32_t>(target.entry) * target.share;
        return target;
    }
    std::uint64_t start = 0;
    for (int n = 0; n < count; ++n) {
        const EntryItem* item = entryItemAt(n);
        const std::uint64_t size = item ? item->textSize : 0;
        if (offset < start + size) {
            target.entry = n;
            target.offset = static_cast<std::uint32_t>(offset - start);
            return target;
        }
        start += size;
    }
    return target;
}

// The first flow item at or after the source byte `offset` of the entry's text; the item count
// when there is none.
std::size_t itemAtSource(const EntryFlow& flow, std::uint32_t offset)
{
    std::size_t found = flow.items.size();
    for (std::size_t i = flow.items.size(); i-- > 0;) {
        const DocNode* node = flow.items[i].node;
        if (!node)
            continue;
        if (node->sourceOffset < offset)
            break;
        found = i;
    }
    return found;
}

} // namespace

void jumpToFractionStructured(float fraction)
{
    if (documentHasError() || std::isnan(fraction) || entryCount() <= 0)
        return;
    drawWaitNotice();
    fraction = fraction > 0.999f ? 0.999f : (fraction < 0.001f ? 0.0f : fraction);
    const bool large = entryCount() > kSmallBookEntries;
    const std::int64_t length = entriesTotalSize();
    const std::int64_t room = length - (large ? 10 : 128);
    const std::int64_t offset = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(static_cast<double>(length) * static_cast<double>(fraction)), 0,
        std::max<std::int64_t>(room, 0));
    FractionTarget target = fractionTarget(static_cast<std::uint32_t>(offset));
    if (target.entry < 0) {
        // The sizes do not reach the offset: the book's last page.
        gotoLastEntry();
        return;
    }
    pendingStart = PendingStart {};
    if (target.entry != currentEntryIndex() && !selectEntry(target.entry))
        return;
    if (!prepareCurrentEntry())
        return;
    onEntryChanged();
    if (target.share > 0)
        target.offset = static_cast<std::uint32_t>(
            static_cast<std::uint64_t>(target.shareOffset) * currentEntrySize() / target.share);
    // The page that paging forward from the entry's start shows the place on, so that paging on
    // and back from there meets the same pages as paging from the start does.
    PagingState& p = *thePaging;
    const std::size_t item = itemAtSource(p.flow, target.offset);
    const std::size_t count = p.flow.items.size();
    std::size_t start = 0;
    for (;;) {
        const PageLayout page = layoutPage(p.flow, start, p.geometry.rules, p.geometry.frame);
        if (page.next > item || page.next >= count || page.next <= start)
            break;
        start = page.next;
    }
    p.pageStart = start;
    forgetPagedStarts(p);
    renderStructuredPage();
}

PagePosition pageStartPosition()
{
    return positionOfItem(thePaging ? thePaging->pageStart : 0);
}

PagePosition pageEndPosition()
{
    return positionOfItem(thePaging ? thePaging->page.next : 0);
}

void setPageStartAtSource(std::uint32_t sourceOffset, std::uint32_t unit)
{
    if (!thePaging)
        return;
    forgetPagedStarts(*thePaging);
    const EntryFlow& flow = thePaging->flow;
    // The node at the place; inside ruby the page opens on the ruby's base.
    const DocNode* target = nullptr;
    std::vector<const DocNode*> roots;
    for (const WindowTree& window : thePaging->windows)
        roots.push_back(window.get());
    if (roots.empty())
        roots.push_back(documentTreeRoot());
    for (const DocNode* root : roots) {
        for (const DocNode* node = root; node && !target; node = nextNodeInOrder(node)) {
            if (node->sourceOffset >= sourceOffset)
                target = node;
        }
    }
    for (const DocNode* up = target; up; up = up->parent) {
        if (up->type == kDocRuby) {
            target = up;
            unit = 0;
            break;
        }
    }
    const std::uint32_t targetOffset = target ? target->sourceOffset : sourceOffset;
    std::size_t item = flow.items.size();
    for (std::size_t i = 0; i < flow.items.size(); ++i) {
        const DocNode* node = flow.items[i].node;
        if (node
            && (node->sourceOffset > targetOffset
                || (node->sourceOffset == targetOffset && flow.items[i].offset >= unit))) {
            item = i;
            break;
        }
    }
    if (item >= flow.items.size()) {
        thePaging->pageStart = previousPageStart(
            flow, flow.items.size(), thePaging->geometry.rules, thePaging->geometry.frame);
        return;
    }
    // The line that holds the item.
    thePaging->pageStart = lineStartOf(flow, item, thePaging->geometry.rules, thePaging->geometry.frame);
}

void requestPageStartAtSource(std::uint32_t sourceOffset, std::uint32_t unit)
{
    pendingStart = PendingStart { true, sourceOffset, unit };
}
