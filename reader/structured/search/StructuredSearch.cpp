// The structured-book search. Each entry is read whole with callbacks of the search's own: the
// elements stack tells whether a run of text is the body text of a known element, and a
// KeyMatcher follows the key over the runs. Whole entries are read so that their declared
// encoding and the elements open around the start are known.
#include "reader/structured/search/StructuredSearch.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/engine/xml/DocNode.h"
#include "reader/engine/xml/XmlReader.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/search/KeyMatcher.h"

#include <QString>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString kNotFound = QStringLiteral("見つかりません。");
const QString kSearching = QStringLiteral("検索中です...");

bool before(TextPlace a, TextPlace b)
{
    return a.textOffset < b.textOffset || (a.textOffset == b.textOffset && a.index < b.index);
}

// One pass over one entry.
struct EntryPass {
    KeyMatcher* matcher = nullptr;
    bool backward = false;
    TextPlace limit; // forward: the first place searched; backward: matches must begin before it
    bool limitApplies = false; // the entry is the one the search began in
    std::vector<bool> unknown; // per open element: its name is not in the vocabulary
    int bodyDepth = 0; // open `text_body` elements
    std::optional<TextPlace> hit; // forward: the first match; backward: the last before the limit
};

EntryPass* pass = nullptr;

int searchStartElement(const char* name, int, const char*, int, std::uint32_t)
{
    const DocElement* element = findDocElement(name);
    pass->unknown.push_back(element == nullptr);
    if (element && element->id == kDocTextBody)
        ++pass->bodyDepth;
    return 1;
}

void searchEndElement(const char* name)
{
    if (pass->unknown.empty())
        return;
    const DocElement* element = findDocElement(name);
    if (element && element->id == kDocTextBody && pass->bodyDepth > 0)
        --pass->bodyDepth;
    pass->unknown.pop_back();
}

int searchCharacters(const std::uint16_t* units, int count, std::uint32_t sourceOffset, std::uint32_t)
{
    EntryPass& p = *pass;
    // Text outside the body, and text of elements the page does not know, is not shown.
    if (p.bodyDepth <= 0 || (!p.unknown.empty() && p.unknown.back()))
        return 1;
    for (int i = 0; i < count; ++i) {
        const TextPlace place { sourceOffset, static_cast<std::uint32_t>(i) };
        if (!p.backward && p.limitApplies && before(place, p.limit))
            continue;
        if (!p.matcher->feed(units[i], place))
            continue;
        const TextPlace start = p.matcher->matchStart();
        if (!p.backward || (p.limitApplies && !before(start, p.limit))) {
            if (!p.backward)
                p.hit = start;
            return 0;
        }
        p.hit = start;
        p.matcher->passMatch();
    }
    return 1;
}

// Reads entry n with the search callbacks; the pass's hit tells what was found.
void searchEntry(int n, EntryPass& entryPass)
{
    StructuredBookState* state = bookState();
    prepareEntries(n);
    const EntryItem* item = entryItemAt(n);
    const char* name = entryItemName(item);
    if (!state || !name)
        return;
    const std::string entryName = name; // the item may be refilled while the entry is read
    entryPass.matcher->reset();
    pass = &entryPass;
    xmlSetCallbacks(&state->xmlState, searchStartElement, searchEndElement, searchCharacters, 1);
    xmlSetUserData(0, item->textSize, nullptr);
    xmlParse(entryName.c_str());
    pass = nullptr;
}

// The key as UTF-16 units; empty when there is none.
std::u16string searchKey()
{
    if (!engine().theViewState)
        return {};
    const std::size_t length = strnlen(engine().theViewState->searchKey, kSearchKeySize - 1);
    const QString key = sjisToStringN(engine().theViewState->searchKey, static_cast<int>(length));
    return key.toStdU16String();
}

void showResult(const BookPosition& cur, const std::optional<BookPosition>& found)
{
    frontEnd().setStatusText(QString());
    gotoPosition(found ? *found : cur);
    renderStructuredPage();
    if (!found)
        frontEnd().showWarningUnlessSilent(kNotFound, 3);
}

// Where the forward search begins: the page's second line, else where the next page begins.
BookPosition forwardStart(const BookPosition& cur)
{
    const PagingState* paging = pagingState();
    if (!paging || paging->entry != cur.entry)
        return cur;
    const std::vector<FlowItem>& items = paging->flow.items;
    const std::size_t item = paging->page.lines.size() >= 2 ? paging->page.lines[1].begin : paging->page.next;
    if (item >= items.size() || !items[item].node) {
        const EntryItem* entry = entryItemAt(cur.entry);
        return BookPosition { cur.entry, entry ? static_cast<std::int32_t>(entry->textSize) : 0, 0 };
    }
    const DocNode* node = items[item].node;
    const std::uint32_t unit = node->type == kDocText ? items[item].offset : 0;
    return BookPosition { cur.entry, static_cast<std::int32_t>(node->sourceOffset),
        static_cast<std::int32_t>(unit) };
}

TextPlace placeOf(const BookPosition& position)
{
    return TextPlace { static_cast<std::uint32_t>(position.textOffset > 0 ? position.textOffset : 0),
        static_cast<std::uint32_t>(position.charOffset > 0 ? position.charOffset : 0) };
}

// The first match from `from` on (or the last before it), entry by entry; only the entry `from`
// lies in is cut at it.
std::optional<BookPosition> findFrom(KeyMatcher& matcher, const BookPosition& from, bool backward)
{
    const int step = backward ? -1 : 1;
    for (int e = from.entry; e >= 0 && e < entryCount(); e += step) {
        EntryPass entryPass;
        entryPass.matcher = &matcher;
        entryPass.backward = backward;
        entryPass.limitApplies = e == from.entry;
        entryPass.limit = placeOf(from);
        searchEntry(e, entryPass);
        if (entryPass.hit)
            return BookPosition { e, static_cast<std::int32_t>(entryPass.hit->textOffset),
                static_cast<std::int32_t>(entryPass.hit->index) };
    }
    return std::nullopt;
}

} // namespace

bool searchStructuredForward()
{
    const std::u16string key = searchKey();
    if (key.empty() || !bookState() || (engine().theViewState && engine().theViewState->bookInfoMode))
        return false;
    BookPosition cur;
    currentPosition(cur, false);
    const BookPosition start = forwardStart(cur);
    frontEnd().setStatusText(kSearching);
    KeyMatcher matcher(key);
    showResult(cur, findFrom(matcher, start, false));
    return true;
}

bool searchStructuredBackward()
{
    const std::u16string key = searchKey();
    if (key.empty() || !bookState() || (engine().theViewState && engine().theViewState->bookInfoMode))
        return false;
    if (isAtBookStart())
        return false;
    BookPosition cur;
    currentPosition(cur, false);
    frontEnd().setStatusText(kSearching);
    KeyMatcher matcher(key);
    showResult(cur, findFrom(matcher, cur, true));
    return true;
}
