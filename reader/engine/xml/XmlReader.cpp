// The XML reader's byte and character input, markup, entities and character runs. Offsets are
// entry byte offsets: range start + block base + position of the byte concerned.
#include "reader/engine/xml/XmlReader.h"

#include "reader/engine/bridges/DocumentSource.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/state/FreeMemory.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/ShiftJis.h"
#include "reader/engine/xml/GuardedEntryReads.h"
#include "reader/engine/xml/XmlSjisUnits.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kReplacement = 0xFFFD;

// Entries whose text could not be read while their book is open: each is reported once, though
// every pass over it (the open's, the page layout's) meets the failure again.
std::vector<std::string> unreadableEntries;

void reportUnreadableEntry(const std::string& name)
{
    if (xmlEntryUnreadable(name))
        return;
    unreadableEntries.push_back(name);
    frontEnd().showWarning(QString::fromUtf8("本文「%1」を読み込めません。\n"
                                             "データが壊れているか、欠けています。")
                               .arg(QString::fromUtf8(name.c_str())));
}

struct Entity {
    std::uint16_t character;
    const char* name;
};
constexpr Entity kEntities[]
    = { { '&', "amp" }, { '<', "lt" }, { '>', "gt" }, { '\'', "apos" }, { '"', "quot" } };

// ---- Byte input ---------------------------------------------------------------------------------

// The next byte: prefix first, then the range block by block. 0 once the input has ended.
std::uint8_t nextByte(XmlReaderState& s)
{
    if (s.prefix && s.prefix[s.prefixIndex] != 0) {
        s.lastByteFromPrefix = true;
        return static_cast<std::uint8_t>(s.prefix[s.prefixIndex++]);
    }
    s.lastByteFromPrefix = false;
    if (s.position < s.blockLength)
        return s.block[s.position++];
    if (s.inputEnded)
        return 0;
    s.blockBase += s.blockLength;
    s.blockLength = 0;
    s.position = 0;
    if (s.blockBase >= s.rangeLength) {
        s.inputEnded = true;
        return 0;
    }
    const std::uint32_t wanted = std::min<std::uint32_t>(s.rangeLength - s.blockBase, kXmlBlockBytes);
    const int got = xmlReadEntryBlock(s.rangeStart + s.blockBase, wanted);
    if (got < 1) {
        s.inputEnded = true;
        reportUnreadableEntry(s.entryName);
        return 0;
    }
    s.blockLength = std::min(static_cast<std::uint32_t>(got), wanted);
    return s.block[s.position++];
}

// Gives back the byte just read (never the 0 of an ended input), so that a broken multibyte
// sequence does not swallow the character after it.
void unreadByte(XmlReaderState& s, std::uint8_t byte)
{
    if (byte == 0 && s.inputEnded)
        return;
    if (s.lastByteFromPrefix) {
        if (s.prefixIndex > 0)
            --s.prefixIndex;
    } else if (s.position > 0) {
        --s.position;
    }
}

std::uint32_t cursorOffset(const XmlReaderState& s)
{
    return s.rangeStart + s.blockBase + s.position;
}

// ---- Character input ----------------------------------------------------------------------------

// A UTF-8 character from its lead byte. Malformed input (a stray continuation byte, an invalid
// lead, an overlong or surrogate form, a sequence cut short) gives U+FFFD and consumes only the
// bytes that belong to it; four-byte characters give a surrogate pair.
std::uint16_t decodeUtf8(XmlReaderState& s, std::uint8_t lead)
{
    if (lead < 0xC2 || lead > 0xF4)
        return kReplacement;
    const int following = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    std::uint32_t code = lead & (0x3Fu >> following);
    for (int i = 0; i < following; ++i) {
        const std::uint8_t byte = nextByte(s);
        if ((byte & 0xC0) != 0x80) {
            unreadByte(s, byte);
            return kReplacement;
        }
        code = (code << 6) | (byte & 0x3Fu);
    }
    if (following == 2)
        return code < 0x800 || (code >= 0xD800 && code <= 0xDFFF) ? kReplacement
                                                                  : static_cast<std::uint16_t>(code);
    if (following == 3) {
        if (code < 0x10000 || code > 0x10FFFF)
            return kReplacement;
        code -= 0x10000;
        s.pendingLowSurrogate = static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF));
        return static_cast<std::uint16_t>(0xD800 + (code >> 10));
    }
    return static_cast<std::uint16_t>(code);
}

std::uint16_t decodeSjis(XmlReaderState& s, std::uint8_t lead)
{
    if (!isSjisLeadByte(lead))
        return sjisSingleByteUnit(lead);
    const std::uint8_t trail = nextByte(s);
    if (!isSjisTrailByte(trail)) {
        unreadByte(s, trail);
        return kReplacement;
    }
    return sjisPairUnit(lead, trail);
}

// A unit put back or left over from a surrogate pair comes before any new byte; 0 when none
// waits. Otherwise the next byte's offset becomes the source offset.
std::uint16_t takeWaitingUnit(XmlReaderState& s)
{
    if (s.pushedBack != 0) {
        const std::uint16_t unit = s.pushedBack;
        s.pushedBack = 0;
        return unit;
    }
    s.literal = false;
    if (s.pendingLowSurrogate != 0) {
        const std::uint16_t unit = s.pendingLowSurrogate;
        s.pendingLowSurrogate = 0;
        return unit;
    }
    s.sourceOffset = cursorOffset(s);
    return 0;
}

// One UTF-16 unit of text; 0 at the end of the input.
std::uint16_t nextChar(XmlReaderState& s)
{
    if (const std::uint16_t waiting = takeWaitingUnit(s))
        return waiting;
    const std::uint8_t byte = nextByte(s);
    if (byte < 0x80)
        return byte;
    return engine().xmlEncodingIsSjis ? decodeSjis(s, byte) : decodeUtf8(s, byte);
}

// One byte, undecoded: names, values and skipped markup.
std::uint16_t nextRawChar(XmlReaderState& s)
{
    if (const std::uint16_t waiting = takeWaitingUnit(s))
        return waiting;
    return nextByte(s);
}

void pushBack(XmlReaderState& s, std::uint16_t unit)
{
    s.pushedBack = unit;
}

bool isMarkupBlank(std::uint16_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void skipBlanks(XmlReaderState& s)
{
    std::uint16_t c = nextRawChar(s);
    while (isMarkupBlank(c))
        c = nextRawChar(s);
    if (c != 0)
        pushBack(s, c);
}

// Skips up to and including the next '>'; true when the byte before it was '/'.
bool skipPastTagEnd(XmlReaderState& s)
{
    std::uint16_t previous = 0;
    for (std::uint16_t c = nextRawChar(s); c != 0; c = nextRawChar(s)) {
        if (c == '>')
            return previous == '/';
        previous = c;
    }
    return false;
}

// Skips to the end of "<!--" ... "-->" or "<![" ... "]]>": past a '>' after two `mark` bytes.
void skipPastDoubledMark(XmlReaderState& s, std::uint16_t mark)
{
    int marks = 0;
    for (std::uint16_t c = nextRawChar(s); c != 0; c = nextRawChar(s)) {
        if (c == '>' && marks >= 2)
            return;
        marks = c == mark ? marks + 1 : 0;
    }
}

// ---- Names and values ---------------------------------------------------------------------------

struct Name {
    bool ok = false; // false: no name (empty, 1023 bytes or more, or cut by the end of input)
    std::size_t length = 0;
    std::uint32_t firstOffset = 0;
};

// Reads a name into the token buffer. It ends at a byte of 32 or below (consumed) or at '>', '/'
// or '=' (left to read). An over-long name is read to its end but kept only as "no name", so
// the token buffer holds at most kXmlMaxTokenLength bytes and its terminator.
Name readName(XmlReaderState& s)
{
    Name name;
    bool tooLong = false;
    for (bool first = true;; first = false) {
        const std::uint16_t c = nextRawChar(s);
        if (first)
            name.firstOffset = s.sourceOffset;
        if (c == 0) {
            s.token[0] = 0;
            return Name {};
        }
        if (c <= 32)
            break;
        if (c == '>' || c == '/' || c == '=') {
            pushBack(s, c);
            break;
        }
        if (name.length < kXmlMaxTokenLength)
            s.token[name.length++] = static_cast<char>(c);
        else
            tooLong = true;
    }
    s.token[name.length] = 0;
    name.ok = name.length > 0 && !tooLong;
    return name;
}

// Reads a quoted value (after its opening quote) into the token buffer; false when it runs past
// kXmlMaxTokenLength bytes (it is then read to its closing quote) or the input ends inside it.
bool readQuotedValue(XmlReaderState& s, std::uint16_t quote, std::size_t& length)
{
    length = 0;
    bool tooLong = false;
    for (;;) {
        const std::uint16_t c = nextRawChar(s);
        if (c == 0)
            return false;
        if (c == quote)
            break;
        if (length < kXmlMaxTokenLength)
            s.token[length++] = static_cast<char>(c);
        else
            tooLong = true;
    }
    s.token[length] = 0;
    return !tooLong;
}

bool equalsIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        const char ca = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
        const char cb = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
        if (ca != cb)
            return false;
    }
    return *a == *b;
}

// ---- Markup -------------------------------------------------------------------------------------

// After "<?": the XML declaration chooses the encoding; other processing instructions are skipped.
void readDeclaration(XmlReaderState& s)
{
    const Name target = readName(s);
    if (target.ok && std::strcmp(s.token, "xml") == 0) {
        for (;;) {
            skipBlanks(s);
            const Name attribute = readName(s);
            if (!attribute.ok || s.token[0] == '?')
                break;
            const bool isEncoding = std::strcmp(s.token, "encoding") == 0;
            skipBlanks(s);
            if (nextRawChar(s) != '=')
                break;
            skipBlanks(s);
            const std::uint16_t quote = nextRawChar(s);
            if (quote != '"' && quote != '\'')
                break;
            std::size_t length = 0;
            if (!readQuotedValue(s, quote, length))
                break;
            if (!isEncoding)
                continue;
            if (equalsIgnoringAsciiCase(s.token, "UTF-8")) {
                engine().xmlEncodingIsSjis = false;
            } else if (equalsIgnoringAsciiCase(s.token, "Shift_JIS")) {
                engine().xmlEncodingIsSjis = true;
            } else {
                s.status = kXmlEncodingRefused;
                s.encodingRefused = true;
                s.endFlag = true;
                return;
            }
            break;
        }
    }
    skipPastTagEnd(s);
}

void stopByCallback(XmlReaderState& s)
{
    s.endFlag = true;
    s.status = kXmlStopped;
}

void callStartElement(XmlReaderState& s, int attributeCount, std::size_t nameBytes, std::size_t usedBytes,
    std::uint32_t sourceOffset)
{
    if (!s.startElement)
        return;
    const char* attributes = attributeCount > 0 ? s.attributes + nameBytes : nullptr;
    const int attributeBytes = static_cast<int>(usedBytes - nameBytes);
    if (s.startElement(s.attributes, attributeCount, attributes, attributeBytes, sourceOffset) == 0)
        stopByCallback(s);
}

void callEndElement(XmlReaderState& s, const char* name)
{
    if (s.endElement)
        s.endElement(name);
}

// After "</": the name, then everything to the '>'.
void readEndTag(XmlReaderState& s)
{
    const Name name = readName(s);
    if (!name.ok)
        s.token[0] = 0;
    char tagName[kXmlTokenBytes];
    std::memcpy(tagName, s.token, name.length + 1);
    skipPastTagEnd(s);
    callEndElement(s, tagName);
}

// A tag with attributes that is given up: no callback, the rest skipped to its '>'.
void dropTag(XmlReaderState& s, std::uint16_t lastRead)
{
    if (lastRead != '>' && lastRead != 0)
        skipPastTagEnd(s);
}

// After '<' (the first name byte still to read): a start tag or an empty-element tag.
void readStartTag(XmlReaderState& s)
{
    const Name name = readName(s);
    if (!name.ok) {
        dropTag(s, 1);
        return;
    }
    // One byte before the '<', as stored positions expect; a tag at the very start gets 0.
    const std::uint32_t sourceOffset = name.firstOffset >= 2 ? name.firstOffset - 2 : 0;
    std::memcpy(s.attributes, s.token, name.length + 1);
    const std::size_t nameBytes = name.length + 1;
    std::size_t used = nameBytes;
    int count = 0;

    for (;;) {
        skipBlanks(s);
        const Name attribute = readName(s);
        if (!attribute.ok) {
            const std::uint16_t c = nextRawChar(s);
            if (c == '>') {
                callStartElement(s, count, nameBytes, used, sourceOffset);
            } else if (c == '/') {
                callStartElement(s, count, nameBytes, used, sourceOffset);
                callEndElement(s, s.attributes);
                const std::uint16_t close = nextRawChar(s);
                if (close != '>' && close != 0)
                    skipPastTagEnd(s);
            } else {
                dropTag(s, c);
            }
            return;
        }
        if (used + attribute.length + 1 > kXmlAttributeBytes) {
            callStartElement(s, count, nameBytes, used, sourceOffset);
            if (skipPastTagEnd(s))
                callEndElement(s, s.attributes);
            return;
        }
        const std::size_t nameAt = used;
        std::memcpy(s.attributes + used, s.token, attribute.length + 1);
        used += attribute.length + 1;

        skipBlanks(s);
        std::uint16_t c = nextRawChar(s);
        if (c != '=') {
            dropTag(s, c);
            return;
        }
        skipBlanks(s);
        c = nextRawChar(s);
        if (c != '"' && c != '\'') {
            dropTag(s, c);
            return;
        }
        std::size_t valueLength = 0;
        if (!readQuotedValue(s, c, valueLength)) {
            dropTag(s, 1);
            return;
        }
        if (used + valueLength + 1 > kXmlAttributeBytes) {
            used = nameAt;
            callStartElement(s, count, nameBytes, used, sourceOffset);
            if (skipPastTagEnd(s))
                callEndElement(s, s.attributes);
            return;
        }
        std::memcpy(s.attributes + used, s.token, valueLength + 1);
        used += valueLength + 1;
        ++count;
    }
}

void readMarkup(XmlReaderState& s)
{
    const std::uint16_t c = nextRawChar(s);
    if (c == '!') {
        const std::uint16_t kind = nextRawChar(s);
        if (kind == '-')
            skipPastDoubledMark(s, '-');
        else if (kind == '[')
            skipPastDoubledMark(s, ']');
        else if (kind != '>' && kind != 0)
            skipPastTagEnd(s);
    } else if (c == '?') {
        readDeclaration(s);
    } else if (c == '/') {
        readEndTag(s);
    } else if (c != 0) {
        pushBack(s, c);
        readStartTag(s);
    }
}

// ---- Entities and character data ----------------------------------------------------------------

bool isEntityNameChar(std::uint16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '_'
        || c == '-' || c == '.' || c == ':';
}

// After '&': a known entity leaves its character to be read next, as text. Anything else is
// dropped. A character that cannot belong to an entity name ends the reference without being
// swallowed, so a stray '&' does not eat the markup after it.
void readEntity(XmlReaderState& s)
{
    const std::uint32_t ampersandOffset = s.sourceOffset;
    std::size_t length = 0;
    for (;;) {
        const std::uint16_t c = nextChar(s);
        if (c == 0)
            return;
        if (c == ';')
            break;
        if (!isEntityNameChar(c) || length >= kXmlMaxTokenLength) {
            pushBack(s, c);
            return;
        }
        s.token[length++] = static_cast<char>(c);
    }
    s.token[length] = 0;
    for (const Entity& entity : kEntities) {
        if (std::strcmp(s.token, entity.name) == 0) {
            pushBack(s, entity.character);
            s.literal = true;
            s.sourceOffset = ampersandOffset;
            return;
        }
    }
}

class CharacterRun {
public:
    explicit CharacterRun(XmlReaderState& s)
        : s_(s)
    {
    }

    int count() const { return count_; }
    void append(std::uint16_t unit, std::uint32_t offset)
    {
        if (count_ == 0)
            start_ = offset;
        units_[count_++] = unit;
    }
    // Hands a non-empty run to the callback; false when the callback stopped the parse.
    bool deliver(std::uint32_t endOffset)
    {
        if (count_ == 0)
            return true;
        const int count = count_;
        count_ = 0;
        if (!s_.characters)
            return true;
        const std::uint32_t length = endOffset >= start_ ? endOffset - start_ : 0;
        if (s_.characters(units_, count, start_, length) == 0) {
            stopByCallback(s_);
            return false;
        }
        return true;
    }

private:
    XmlReaderState& s_;
    std::uint16_t units_[kXmlMaxRunUnits] = {};
    int count_ = 0;
    std::uint32_t start_ = 0;
};

bool isHighSurrogate(std::uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

void readCharacters(XmlReaderState& s)
{
    CharacterRun run(s);
    for (;;) {
        std::uint16_t c = nextChar(s);
        const bool literal = s.literal;
        if (c == 0) {
            if (run.deliver(cursorOffset(s))) {
                s.status = kXmlEnded;
                s.endFlag = true;
            }
            return;
        }
        if (c == '<' && !literal) {
            pushBack(s, c);
            run.deliver(s.sourceOffset);
            return;
        }
        if (c == '&' && !literal) {
            readEntity(s);
            continue;
        }
        if ((c == '\r' || c == '\n') && !literal) {
            const std::uint32_t breakOffset = s.sourceOffset;
            if (c == '\r') {
                const std::uint16_t next = nextChar(s);
                if (next != '\n' && next != 0)
                    pushBack(s, next);
            }
            std::uint32_t endOffset = breakOffset;
            if (s.lineBreaks) {
                if (run.count() == kXmlMaxRunUnits && !run.deliver(breakOffset))
                    return;
                run.append(0x0D, breakOffset);
                endOffset = s.pushedBack != 0 ? s.sourceOffset : cursorOffset(s);
            }
            if (!run.deliver(endOffset))
                return;
            continue;
        }
        if ((c == ' ' || c == '\t') && run.count() == 0 && !s.lineBreaks && !s.keepBlanks)
            continue;
        if (c == '\t')
            c = ' ';
        if (run.count() == kXmlMaxRunUnits || (run.count() == kXmlMaxRunUnits - 1 && isHighSurrogate(c))) {
            if (!run.deliver(s.sourceOffset)) {
                pushBack(s, c);
                s.literal = literal;
                return;
            }
        }
        run.append(c, s.sourceOffset);
    }
}

} // namespace

void xmlSetCallbacks(XmlReaderState* state, XmlStartElementCallback startElement,
    XmlEndElementCallback endElement, XmlCharactersCallback characters, int keepBlanks)
{
    engine().xmlReaderState = state;
    xmlResetState();
    engine().xmlEncodingIsSjis = false;
    if (!state)
        return;
    state->startElement = startElement;
    state->endElement = endElement;
    state->characters = characters;
    state->keepBlanks = keepBlanks != 0;
}

void xmlResetState()
{
    if (engine().xmlReaderState)
        *engine().xmlReaderState = XmlReaderState {};
}

void xmlSetUserData(std::uint32_t rangeStart, std::uint32_t rangeLength, const char* prefix)
{
    if (!engine().xmlReaderState)
        return;
    engine().xmlReaderState->rangeStart = rangeStart;
    engine().xmlReaderState->rangeLength = rangeLength;
    engine().xmlReaderState->prefix = prefix;
    engine().xmlReaderState->prefixIndex = 0;
}

void xmlParse(const char* entryName)
{
    if (!engine().xmlReaderState)
        return;
    XmlReaderState& s = *engine().xmlReaderState;
    ensureFreeMemory(0, 1);
    if (s.encodingRefused)
        return;
    if (s.status == kXmlStopped)
        s.status = kXmlReading;
    s.endFlag = false;
    if (entryName) {
        s.entryName = entryName;
    } else {
        const char* current = documentSource().entryItemName(documentSource().currentEntryItem());
        s.entryName = current ? current : "";
    }
    while (!s.endFlag) {
        const std::uint16_t c = nextChar(s);
        const bool literal = s.literal;
        if (c == 0) {
            s.status = kXmlEnded;
            s.endFlag = true;
        } else if (c == '<' && !literal) {
            readMarkup(s);
        } else if (c == '&' && !literal) {
            readEntity(s);
        } else {
            pushBack(s, c);
            s.literal = literal;
            readCharacters(s);
        }
    }
}

void xmlParseAll()
{
    if (!engine().xmlReaderState)
        return;
    if (engine().xmlReaderState->entryName.empty()) {
        xmlParse(nullptr);
        return;
    }
    const std::string entry = engine().xmlReaderState->entryName;
    xmlParse(entry.c_str());
}

int xmlAtEnd()
{
    return engine().xmlReaderState ? static_cast<int>(engine().xmlReaderState->status)
                                   : static_cast<int>(kXmlEnded);
}

bool xmlEntryUnreadable(const std::string& entryName)
{
    return std::find(unreadableEntries.begin(), unreadableEntries.end(), entryName)
        != unreadableEntries.end();
}

void xmlForgetUnreadableEntries()
{
    unreadableEntries.clear();
}

int xmlReadEntryBlock(std::uint32_t offset, std::uint32_t length)
{
    if (!engine().xmlReaderState)
        return -1;
    XmlReaderState& s = *engine().xmlReaderState;
    const std::uint32_t wanted = std::min<std::uint32_t>(length, kXmlBlockBytes);
    std::uint32_t count = 0;
    const int status = readContainerEntryGuarded(
        documentSource().openBookHandle(), s.entryName.c_str(), offset, wanted, &count, s.block);
    if (status < 0)
        return status;
    return static_cast<int>(std::min(count, wanted));
}
