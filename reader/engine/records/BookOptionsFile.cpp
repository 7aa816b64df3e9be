/*
 * Saves a book's display values and changed entries and applies them again, with bookRecords() as
 * the state both directions share. The writers and readers go through the same fields in the same
 * order, so a change on one side needs its twin on the other. Reading looks each stored entry up
 * in the book's records, so those must be in place first. The line-break checks at the end use the
 * same records but no file.
 */
#include "reader/engine/records/BookOptionsFile.h"

#include "reader/engine/bridges/BookRecords.h"
#include "reader/engine/records/RecordFileStore.h"
#include "reader/engine/records/RecordIo.h"
#include "reader/engine/records/RecordSections.h"

#include <cstring>
#include <unistd.h>

namespace {

constexpr char kOptionsMagic[] = "TLUMENV2.00";
constexpr std::size_t kOptionsMagicLength = 11;
// Any minor version is read: only "TLUMENV2." is compared.
constexpr std::size_t kOptionsMagicCompared = 9;
constexpr std::uint16_t kFileTag = 0x9901;
constexpr std::uint16_t kDisplayTag = 0x9902;
constexpr std::uint16_t kEntriesTag = 0x9903;
constexpr std::uint16_t kEntryTag = 0x9904;
// The length field follows the 11 magic bytes and the 2-byte file tag: 11 + 2 = 13.
constexpr long kFileLengthOffset = 13;
constexpr int kOptionsBufferBytes = 4096;

// A mark from 1 to 127 is enough by itself; 0 and 128 to 255 leave the decision to the texts.
// These count as a change only when both are present and differ, so an entry lacking either one is
// not changed by its text.
bool isChangedEntry(const EntryRecord& entry)
{
    const std::uint8_t mark = entry.overrideByte;
    if (mark >= 1 && mark <= 127)
        return true;
    return entry.currentText && entry.initialText && *entry.currentText != *entry.initialText;
}

void writeDisplaySection(const BookDisplayLayer& layer)
{
    const long start = beginSection(kDisplayTag);
    writeU8(layer.portraitHolding);
    writeU8(layer.verticalWriting);
    writeU8(layer.margin);
    writeU8(layer.lineSpacing);
    writeU8(layer.charSpacing);
    writeU8(layer.bold);
    writeU32(layer.fontSize);
    writeU8(layer.fontFlag);
    writeString(layer.fontName.data(), layer.fontName.size());
    endSection(start);
}

// The count stands before the entries, so the records are walked twice. Both passes must use the
// same test, or the count would disagree with the entries that follow and the reader would stop
// early or run past them.
void writeEntriesSection()
{
    BookRecords& book = bookRecords();
    const int entries = book.entryCount();
    std::uint32_t changed = 0;
    for (int n = 0; n < entries; ++n) {
        const EntryRecord* entry = book.entryRecordAt(n);
        if (entry && isChangedEntry(*entry))
            ++changed;
    }
    const long start = beginSection(kEntriesTag);
    writeU32(changed);
    for (int n = 0; n < entries; ++n) {
        const EntryRecord* entry = book.entryRecordAt(n);
        if (!entry || !isChangedEntry(*entry))
            continue;
        const long entryStart = beginSection(kEntryTag);
        writeBytes(entry->identifier, kEntryIdentifierLength);
        writeU8(entry->overrideByte);
        // An entry listed for its mark alone may have no text; it is then written with length 0,
        // which the reader takes as "leave the texts alone".
        const std::string* text = entry->currentText ? &*entry->currentText : nullptr;
        writeString(text ? text->data() : nullptr, text ? text->size() : 0);
        endSection(entryStart);
    }
    endSection(start);
}

// Section 0x9902: the eight values and the font name, applied only when all of them were read.
bool readDisplaySection(const std::uint8_t*& cursor)
{
    std::int32_t length = 0;
    const std::uint8_t* start = cursor;
    if (!readSectionHead(kDisplayTag, length, cursor))
        return false;
    std::uint8_t values[6] = {};
    std::uint32_t fontSize = 0;
    std::uint8_t fontFlag = 0;
    RecordString fontName;
    if (!readBytes(values, sizeof values, cursor) || !readBE(fontSize, cursor) || !readBE(fontFlag, cursor)
        || !readText(fontName, cursor))
        return false;
    // Without a display layer the values are dropped, but the section still counts as read and the
    // entries after it are reached.
    if (BookDisplayLayer* layer = bookRecords().bookDisplayLayer()) {
        layer->portraitHolding = values[0];
        layer->verticalWriting = values[1];
        layer->margin = values[2];
        layer->lineSpacing = values[3];
        layer->charSpacing = values[4];
        layer->bold = values[5];
        layer->fontSize = static_cast<std::uint8_t>(fontSize);
        layer->fontFlag = fontFlag;
        layer->fontName = toStdString(fontName);
    }
    return skipTo(start, length, cursor);
}

// An identifier the current volume does not hold ends the reading with false, and the entries
// after it are not applied. The mark is stored before the text is read, so it stays even when the
// text fails.
bool readEntrySubsection(const std::uint8_t*& cursor)
{
    std::int32_t length = 0;
    const std::uint8_t* start = cursor;
    if (!readSectionHead(kEntryTag, length, cursor))
        return false;
    char identifier[kEntryIdentifierLength];
    if (!readBytes(identifier, sizeof identifier, cursor))
        return false;
    EntryRecord* entry = bookRecords().findObjectInCurrentVolume(identifier);
    if (!entry)
        return false;
    std::uint8_t overrideByte = 0;
    if (!readBE(overrideByte, cursor))
        return false;
    entry->overrideByte = overrideByte;
    RecordString text;
    if (!readText(text, cursor))
        return false;
    if (text.length > 0) {
        // Two copies: the current and the initial text are owned apart.
        entry->currentText = toStdString(text);
        entry->initialText = toStdString(text);
    }
    return skipTo(start, length, cursor);
}

bool readEntriesSection(const std::uint8_t*& cursor)
{
    std::int32_t length = 0;
    if (!readSectionHead(kEntriesTag, length, cursor))
        return false;
    std::uint32_t count = 0;
    // Counts of 0x80000000 and above turn negative in the cast and are refused before any entry is
    // read.
    if (!readBE(count, cursor) || static_cast<std::int32_t>(count) < 0)
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (!readEntrySubsection(cursor))
            return false;
    }
    return true;
}

// The document's list replaces the fallback completely: even one holding just the closing 0 hides
// the book's defaults. That 0 ends the search, so code 0 is never found.
bool prohibitedIn(const std::uint16_t* document, const std::uint16_t* fallback, std::uint16_t code)
{
    const std::uint16_t* list = document ? document : fallback;
    if (!list)
        return false;
    for (; *list != 0; ++list) {
        if (*list == code)
            return true;
    }
    return false;
}

} // namespace

bool replaceBookExtension(const char* bookPath, const char* extension, std::string& out)
{
    if (!bookPath)
        return false;
    // The dot is searched for only after the last slash: "/a.b/book.x" with "cop" gives
    // "/a.b/book.cop", while "/a.b/book" returns false and leaves `out` untouched.
    const char* slash = std::strrchr(bookPath, '/');
    const char* name = slash ? slash + 1 : bookPath;
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return false;
    out.assign(bookPath, static_cast<std::size_t>(dot + 1 - bookPath));
    out += extension;
    return true;
}

bool optionsFilePath(const char* bookPath, std::string& out)
{
    return replaceBookExtension(bookPath, "cop", out);
}

int writeBookOptions(const char* bookPath)
{
    std::string path;
    if (!optionsFilePath(bookPath, path))
        return 0;
    return writeRecordFile(bookPath, path, kOptionsBufferBytes, [&](RecordFileContext& context) {
        writeBytes(kOptionsMagic, kOptionsMagicLength);
        writeU16(kFileTag);
        // Holds the place of the length, which is known only once everything after it is written.
        writeU32(0);
        const BookDisplayLayer* layer = bookRecords().bookDisplayLayer();
        // A book without a layer gets default values, since the reader requires this section
        // before the entries.
        writeDisplaySection(layer ? *layer : BookDisplayLayer {});
        writeEntriesSection();
        writeU8(0);
        // The length counts from byte 17, just after its own field, and includes the closing 0: a
        // file of 100 bytes stores 83.
        patchU32(
            static_cast<std::uint32_t>(bwTell(context.file) - (kFileLengthOffset + 4)), kFileLengthOffset);
    });
}

int readBookOptions(const char* bookPath)
{
    std::string path;
    if (!optionsFilePath(bookPath, path))
        return 0;
    RecordFileImage file;
    if (!file.load(path))
        return 0;
    RecordFileContext context;
    context.bookPath = bookPath;
    file.attach(context);
    // Declared last, the scope ends first, while the context and the file image it relies on still
    // exist.
    const RecordContextScope scope(context);

    const std::uint8_t* cursor = context.data;
    char magic[kOptionsMagicLength];
    // All 11 bytes are consumed although fewer are compared, so that the cursor lands on the file
    // tag.
    if (!readBytes(magic, sizeof magic, cursor)
        || std::memcmp(magic, kOptionsMagic, kOptionsMagicCompared) != 0)
        return 0;
    std::int32_t length = 0;
    if (!readSectionHead(kFileTag, length, cursor))
        return 0;
    if (!readDisplaySection(cursor) || !readEntriesSection(cursor))
        return 0;
    return 1;
}

int deleteBookOptions(const char* bookPath)
{
    std::string path;
    if (!optionsFilePath(bookPath, path))
        return 0;
    // A file that was not there also gives 0, because unlink fails on it.
    return ::unlink(path.c_str()) == 0 ? 1 : 0;
}

bool isTopProhibited(std::uint16_t code)
{
    BookRecords& book = bookRecords();
    return prohibitedIn(book.documentLineStartForbidden(), book.defaultLineStartForbidden(), code);
}

bool isEndProhibited(std::uint16_t code)
{
    BookRecords& book = bookRecords();
    return prohibitedIn(book.documentLineEndForbidden(), book.defaultLineEndForbidden(), code);
}
