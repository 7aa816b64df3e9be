// The bibliography pass. The reader's callbacks decide per element what the page shows and emit
// it through the tree builder's own callbacks, each node at a text offset of its own: the offsets
// grow with every node (128 plus two per unit), so positions on the page stay ordered.
#include "reader/structured/bookinfo/BookInfoPass.h"

#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/XmlReader.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum NameMode : std::uint32_t {
    kNoNames = 0,
    kAuthorNames = 1,
    kPublisherNames = 2,
    kInOrganization = 4,
    kInPublisherName = 8,
};

constexpr std::uint32_t kFirstTextOffset = 10;
constexpr std::uint32_t kNodeOffsetStep = 128;

struct BookInfoRecord {
    XmlReaderState* reader = nullptr;
    bool capture = false; // character data goes straight onto the page
    std::u16string organization;
    std::u16string publisherName;
    bool nameStarted = false; // the open name element already gave a run (later runs extend it)
    std::uint32_t nextTextOffset = kFirstTextOffset;
    std::uint32_t nameMode = kNoNames;
    int authorCount = 0;
    bool separatorPending = false;
    int namePartCount = 0;
    int droppedExternalChars = 0; // open `external_char` elements left off the full page
};

BookInfoRecord* record = nullptr;

bool is(const char* name, const char* wanted)
{
    return std::strcmp(name, wanted) == 0;
}

std::uint32_t takeOffset(std::size_t units)
{
    const std::uint32_t offset = record->nextTextOffset;
    record->nextTextOffset += kNodeOffsetStep + 2 * static_cast<std::uint32_t>(units);
    return offset;
}

// Units the tree's text buffer still takes.
std::uint32_t roomLeft()
{
    const DocumentTree* tree = documentTree();
    return tree && tree->textUsed + 1 < kDocTextBufferUnits ? kDocTextBufferUnits - 1 - tree->textUsed : 0;
}

void startElement(const char* name)
{
    // A line break is a unit of text.
    if (std::strcmp(name, "br") == 0 && roomLeft() == 0)
        return;
    onTreeStartElement(name, 0, nullptr, 0, takeOffset(0));
}

void emptyElement(const char* name)
{
    startElement(name);
    onTreeEndElement(name);
}

// Units of the tree's text buffer kept for the labels, line breaks and rules after a long text.
constexpr std::uint32_t kStructureReserve = 256;

// Book text goes onto the page as far as the tree's text buffer takes it, leaving room for what
// follows; the rest is dropped (the tree builder would refuse each run with a warning).
void emitUnits(const std::uint16_t* units, std::size_t count, std::uint32_t reserve = kStructureReserve)
{
    const std::uint32_t room = roomLeft();
    const std::size_t usable = room > reserve ? room - reserve : 0;
    if (count > usable)
        count = usable;
    // The tree builder takes at most this many units a call; a longer text goes in pieces.
    constexpr std::size_t kPiece = static_cast<std::size_t>(kXmlMaxRunUnits);
    for (std::size_t at = 0; at < count; at += kPiece) {
        const std::size_t n = count - at < kPiece ? count - at : kPiece;
        onTreeCharacters(units + at, static_cast<int>(n), takeOffset(n), 0);
    }
}

// The page's own texts may use the reserve.
void emitText(std::u16string_view text)
{
    const std::vector<std::uint16_t> units(text.begin(), text.end());
    emitUnits(units.data(), units.size(), 0);
}

// Keeps a run of the open name element: the first run starts the name, later ones extend it, up
// to kBookInfoNameUnits units.
void rememberName(std::u16string& name, const std::uint16_t* units, int count)
{
    if (!record->nameStarted)
        name.clear();
    record->nameStarted = true;
    const std::size_t room = kBookInfoNameUnits - name.size();
    const std::size_t n = static_cast<std::size_t>(count) < room ? static_cast<std::size_t>(count) : room;
    name.append(units, units + n);
}

void setAbstractReading(bool on)
{
    record->reader->lineBreaks = on;
    record->reader->keepBlanks = on;
}

int bookInfoStartElement(const char* name, int attributeCount, const char* attributes, int attributeBytes,
    std::uint32_t /*sourceOffset*/)
{
    if (!name || !record)
        return 1;
    BookInfoRecord& r = *record;
    if (is(name, "book_info")) {
        startElement("text_data");
        startElement("text_body");
        emitText(u"書誌情報\r");
        emptyElement("hr");
        r.capture = false;
    } else if (is(name, "series_title")) {
        emitText(u"シリーズ名：");
        r.capture = true;
    } else if (is(name, "title")) {
        emitText(u"タイトル：");
        r.capture = true;
    } else if (is(name, "subtitle")) {
        emitText(u"サブタイトル：");
        r.capture = true;
    } else if (is(name, "author_info")) {
        emitText(u"著者名：");
        r.nameMode = kAuthorNames;
        r.capture = false;
    } else if (is(name, "author")) {
        if (++r.authorCount >= 2)
            r.separatorPending = true;
        r.capture = false;
    } else if (is(name, "personal_name")) {
        r.namePartCount = 0;
        r.capture = false;
    } else if (is(name, "publisher_info")) {
        // Its names are remembered, not shown as they come: the organization wins.
        emitText(u"出版社：");
        r.nameMode = kPublisherNames;
        r.separatorPending = false;
        r.capture = false;
    } else if (is(name, "last_name") || is(name, "first_name")) {
        if (r.nameMode == kAuthorNames)
            r.capture = true;
        if (++r.namePartCount >= 2)
            emitText(u" ");
    } else if (is(name, "organization_name") || is(name, "publisher_name")) {
        const bool organization = is(name, "organization_name");
        if (r.nameMode == kAuthorNames) {
            r.capture = true;
        } else {
            r.nameMode &= ~static_cast<std::uint32_t>(organization ? kInPublisherName : kInOrganization);
            r.nameMode |= organization ? kInOrganization : kInPublisherName;
            r.nameStarted = false;
        }
    } else if (is(name, "address_info")) {
        r.nameMode = kNoNames;
        r.capture = false;
    } else if (is(name, "book_abstract")) {
        r.separatorPending = false;
        emitText(u"要約：");
        r.capture = true;
        setAbstractReading(true);
    } else if (is(name, "external_char")) {
        // Its alternative text (up to a token's length) must fit with room to spare.
        if (roomLeft() > kXmlTokenBytes + kStructureReserve)
            onTreeStartElement(name, attributeCount, attributes, attributeBytes, takeOffset(10));
        else
            ++r.droppedExternalChars;
        r.capture = true;
    } else {
        r.capture = false;
    }
    return 1;
}

void bookInfoEndElement(const char* name)
{
    if (!name || !record)
        return;
    BookInfoRecord& r = *record;
    if (is(name, "series_title") || is(name, "title") || is(name, "subtitle")) {
        startElement("br");
    } else if (is(name, "author_info")) {
        r.nameMode = kNoNames;
        startElement("br");
    } else if (is(name, "personal_name")) {
        r.namePartCount = 0;
    } else if (is(name, "publisher_info")) {
        r.nameMode = kNoNames;
        const std::u16string& shown = r.organization.empty() ? r.publisherName : r.organization;
        const std::vector<std::uint16_t> units(shown.begin(), shown.end());
        emitUnits(units.data(), units.size());
        startElement("br");
    } else if (is(name, "organization_name")) {
        r.nameMode &= ~static_cast<std::uint32_t>(kInOrganization);
    } else if (is(name, "publisher_name")) {
        r.nameMode &= ~static_cast<std::uint32_t>(kInPublisherName);
    } else if (is(name, "book_abstract")) {
        setAbstractReading(false);
        startElement("br");
        emptyElement("hr");
    } else if (is(name, "external_char")) {
        if (r.droppedExternalChars > 0)
            --r.droppedExternalChars;
        else
            onTreeEndElement(name);
    }
}

int bookInfoCharacters(
    const std::uint16_t* units, int count, std::uint32_t /*sourceOffset*/, std::uint32_t /*sourceLength*/)
{
    if (!record || !units || count <= 0)
        return 1;
    BookInfoRecord& r = *record;
    if (r.capture) {
        if (r.separatorPending) {
            emitText(u"、");
            r.separatorPending = false;
        }
        emitUnits(units, static_cast<std::size_t>(count));
    } else if (r.nameMode & kPublisherNames) {
        if (r.nameMode & kInOrganization)
            rememberName(r.organization, units, count);
        else if (r.nameMode & kInPublisherName)
            rememberName(r.publisherName, units, count);
    }
    return 1;
}

} // namespace

bool parseBookInfo(XmlReaderState* reader, const char* entryName, std::uint32_t entrySize)
{
    if (!reader || !entryName)
        return false;
    std::unique_ptr<BookInfoRecord> pass(new (std::nothrow) BookInfoRecord());
    if (!pass)
        return false;
    pass->reader = reader;
    xmlSetCallbacks(reader, bookInfoStartElement, bookInfoEndElement, bookInfoCharacters, 0);
    if (!beginTreeParseFull(0, entrySize, nullptr))
        return false;
    record = pass.get();
    xmlParse(entryName);
    record = nullptr;
    return true;
}
