/*
 * Saves and restores what a reader leaves in a book: bookmarks and the changed states of its
 * objects. Writing builds the image in memory through the record context: a head, an identity
 * section, the bookmarks, the volume's states and a table of offsets to one section per entry.
 * Reading takes the same fields in the same order, so a change to one side needs the same change
 * to the other. It works on the open book's live tables and jump slots, and a file that does not
 * match the book is copied aside. The automatic bookmarks are also moved along here, between
 * saves.
 */
#include "reader/engine/records/UserDataFile.h"

#include "reader/engine/bridges/BookRecords.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/records/BookOptionsFile.h"
#include "reader/engine/records/FileCopy.h"
#include "reader/engine/records/RecordFileStore.h"
#include "reader/engine/records/RecordIo.h"
#include "reader/engine/records/RecordSections.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <unistd.h>

namespace {

constexpr char kUserDataMagic[] = "RAZADI2.00";
// The ten characters are stored without a terminator. The block's tag therefore sits at offset 10
// and its length at 12, which is kBlockLengthOffset.
constexpr std::size_t kUserDataMagicLength = 10;
constexpr std::uint16_t kBlockTag = 0xFF00;
constexpr std::uint16_t kIdentityTag = 0xFF01;
constexpr std::uint16_t kBookmarksAndStatesTag = 0xFF02;
constexpr std::uint16_t kBookmarksTag = 0xFF03;
constexpr std::uint16_t kEntryTag = 0xFF40;
constexpr std::uint16_t kObjectStatesTag = 0xFF41;
constexpr long kBlockLengthOffset = 12;
constexpr int kUserDataBufferBytes = 8192;
// This is the four kBookInfoBits together: the writer stores every text, while the reader also
// accepts files with some bits clear.
constexpr std::uint8_t kAllBookInfoTexts = 0xF0;
constexpr std::uint8_t kBookInfoBits[4] = { 0x80, 0x40, 0x20, 0x10 };
constexpr std::uint8_t kTwoStateObject = 2;
constexpr std::uint8_t kResetOnEntering = 0;
// States restored into an entry get this initial value. It differs from the stored values 0 and 1,
// so isSavedState still picks them at the next save, even one that has gone back to 0.
constexpr std::int32_t kRestoredInitialValue = 0xFF;
// An object-state record holds at least a 1-byte name, an empty value and a flag: 2 + 1 + 2 + 1
// bytes; the count and the closing 0 of the section take 5 more.
constexpr std::size_t kMinStateRecordBytes = 6;
// A value of this many bytes or more is no number of ours and reads as 0.
constexpr std::size_t kMaxValueBytes = 128;

// These titles are only written; storeBookmark ignores the stored title of an automatic bookmark.
const char* const kAutoBookmarkNames[kAutoBookmarkCount] = { "自動 1", "自動 2" };

// The book's name as stored: the path after its last '/' (without one, from its fourth byte on).
const char* storedFileName(const char* bookPath)
{
    const char* slash = std::strrchr(bookPath, '/');
    if (slash)
        return slash + 1;
    // The length test keeps the pointer inside the string: "abcd" gives "d" and "abc" gives an
    // empty name.
    return std::strlen(bookPath) > 3 ? bookPath + 3 : "";
}

void writeIdentitySection(const char* bookPath)
{
    const long start = beginSection(kIdentityTag);
    writeString(storedFileName(bookPath));
    writeU32(static_cast<std::uint32_t>(engine().theSettings ? engine().theSettings->bookSize : 0));
    writeU8(kAllBookInfoTexts);
    BvfBookTexts info;
    // When the lookup fails, each text is written as an empty string, so the fields still agree
    // with the presence byte.
    if (bookRecords().bvfBookInfoByPath(bookPath, info) < 0)
        info = BvfBookTexts {};
    for (const std::string& text : info.texts)
        writeString(text.data(), text.size());
    endSection(start);
}

// The order of the fields (title, identifier, node, date stamp) is the one readBookmarkRecord
// expects, for unset bookmarks too.
void writeBookmarkRecord(const BookmarkRecord& record, int n)
{
    static const char noIdentifier[kEntryIdentifierLength] = {};
    const char* stamp = record.dateStamp;
    const std::size_t stampLength = strnlen(stamp, kDateStampLength);
    // An offset of -1 means the bookmark is not set. The zero identifier carries that into the
    // file, where storeBookmark tests for it. The stamp is still written, because settingsAreNewer
    // looks at it.
    if (record.position.offset == -1) {
        writeString(nullptr);
        writeBytes(noIdentifier, kEntryIdentifierLength);
        writeU32(0);
        writeString(stamp, stampLength);
        return;
    }
    if (n < kAutoBookmarkCount) {
        writeString(kAutoBookmarkNames[n]);
    } else {
        const QByteArray title = record.title ? record.title->toUtf8() : QByteArray();
        writeString(title.constData(), static_cast<std::size_t>(title.size()));
    }
    const EntryRecord* entry = bookRecords().entryRecordAt(record.position.entry);
    // A bookmark whose entry cannot be found gets the zero identifier as well, and so reads back
    // as not set.
    writeBytes(entry ? entry->identifier : noIdentifier, kEntryIdentifierLength);
    writeU32(static_cast<std::uint32_t>(std::max(record.position.node, 0)));
    writeString(stamp, stampLength);
}

void writeBookmarksSection()
{
    static const BookmarkTable noBookmarks;
    const BookmarkTable* table = bookRecords().bookmarks();
    if (!table)
        table = &noBookmarks;
    const int count = std::min<int>(table->count, kMaxBookmarks);
    const long start = beginSection(kBookmarksTag);
    // The automatic bookmarks are written whatever `count` says, because the file has no count for
    // them and the reader expects them first.
    for (int n = 0; n < kAutoBookmarkCount; ++n)
        writeBookmarkRecord(table->records[static_cast<std::size_t>(n)], n);
    // With a count of 5, of which two are automatic, 3 is written and records 2 to 4 follow. A
    // count of 0 or 1 gives 0 rather than a negative number.
    const int userCount = std::max(count - kAutoBookmarkCount, 0);
    writeU8(static_cast<std::uint32_t>(userCount));
    for (int n = kAutoBookmarkCount; n < count; ++n)
        writeBookmarkRecord(table->records[static_cast<std::size_t>(n)], n);
    endSection(start);
}

// The count and the loop in writeObjectStates both use this test, so the number written matches
// the records that follow.
bool isSavedState(const ObjectState& state)
{
    return state.kind == kTwoStateObject && state.currentValue != state.initialValue;
}

void writeObjectStates(const ObjectStateList* list)
{
    std::uint32_t count = 0;
    if (list)
        count = static_cast<std::uint32_t>(std::count_if(list->begin(), list->end(), isSavedState));
    const long start = beginSection(kObjectStatesTag);
    writeU32(count);
    if (list) {
        for (const ObjectState& state : *list) {
            if (!isSavedState(state))
                continue;
            writeString(state.name.data(), state.name.size());
            // The stored value is text, and any non-zero value becomes "1".
            writeString(state.currentValue != 0 ? "1" : "0");
            // The reader applies only records whose flag is 0.
            writeU8(0);
        }
    }
    endSection(start);
}

// ---- Reading ----------------------------------------------------------------------------------

bool readIdentitySection(const char* bookPath, const std::uint8_t*& cursor)
{
    std::int32_t length = 0;
    RecordString name;
    std::uint32_t size = 0;
    std::uint8_t presence = 0;
    // The name and the size are read to move past them; the name is not compared, and the size
    // need only be non-negative. The texts below decide whether the file belongs to this book.
    if (!readSectionHead(kIdentityTag, length, cursor) || !readText(name, cursor) || !readBE(size, cursor)
        || static_cast<std::int32_t>(size) < 0 || !readBE(presence, cursor))
        return false;
    BvfBookTexts info;
    if (bookRecords().bvfBookInfoByPath(bookPath, info) < 0)
        return false;
    for (std::size_t k = 0; k < info.texts.size(); ++k) {
        // A clear bit means the text is not in the file, so nothing is read for it. A presence of
        // 0xA0 means that only texts 0 and 2 follow.
        if (!(presence & kBookInfoBits[k]))
            continue;
        RecordString text;
        if (!readText(text, cursor) || !equalBytes(text, info.texts[k]))
            return false;
    }
    // The closing byte must be there, but its value is not tested.
    std::uint8_t closing = 0;
    return readBE(closing, cursor);
}

// The title and the stamp point into the file image, so this must not outlive it; storeBookmark
// copies what it keeps.
struct StoredBookmark {
    RecordString title;
    char identifier[kEntryIdentifierLength] = {};
    std::uint32_t node = 0;
    RecordString dateStamp;
};

bool readBookmarkRecord(StoredBookmark& out, const std::uint8_t*& cursor)
{
    return readText(out.title, cursor) && readBytes(out.identifier, kEntryIdentifierLength, cursor)
        && readBE(out.node, cursor) && readText(out.dateStamp, cursor);
}

// `dst` needs kDateStampLength + 1 bytes. Clearing all of them first leaves a terminator behind a
// stamp that was cut or is missing.
void copyStamp(char* dst, const std::uint8_t* bytes, std::size_t length)
{
    std::memset(dst, 0, kDateStampLength + 1);
    if (bytes)
        std::memcpy(dst, bytes, std::min<std::size_t>(length, kDateStampLength));
}

// Bookmark n as the file holds it; n below 4 also goes to the book's jump slot n.
void storeBookmark(BookmarkTable& table, int n, const StoredBookmark& stored)
{
    BookmarkRecord& record = table.records[static_cast<std::size_t>(n)];
    record = BookmarkRecord {};
    // The count also covers bookmarks that are not set. Callers go through n in rising order, so
    // the last one stored fixes the final count.
    table.count = static_cast<std::uint16_t>(n + 1);
    const bool isSet = std::any_of(
        std::begin(stored.identifier), std::end(stored.identifier), [](char c) { return c != 0; });
    // A bookmark that is not set leaves the jump slot as it was.
    if (!isSet)
        return;
    // The file names the entry by its identifier, so the index is looked up again in the open
    // book.
    record.position.entry = bookRecords().objectEntryIndex(stored.identifier);
    record.position.node = static_cast<std::int32_t>(stored.node);
    // Zero marks the bookmark as set, since writeBookmarkRecord takes -1 for unset.
    record.position.offset = 0;
    copyStamp(record.dateStamp, stored.dateStamp.bytes, stored.dateStamp.length);
    if (n >= kAutoBookmarkCount && stored.title.length > 0)
        record.title = QString::fromUtf8(
            reinterpret_cast<const char*>(stored.title.bytes), static_cast<qsizetype>(stored.title.length));
    if (n < 4 && engine().theViewState && engine().theViewState->currentBookEntry) {
        // The file keeps a place to its node; a jump slot at the same node also knows the
        // character inside it, and keeps it.
        JumpSlot& slot = engine().theViewState->currentBookEntry->jumpSlots[n];
        // If the file and the slot both name node 40 of the same entry and the slot has offset 7,
        // the bookmark gets offset 7. The slot then takes the bookmark's position, so the two
        // agree.
        if (slot.entry == record.position.entry && slot.node == record.position.node && slot.offset > 0)
            record.position.offset = slot.offset;
        slot = record.position;
    }
}

// The settings were saved after automatic bookmark 1 was stamped: their position wins.
bool settingsAreNewer(const StoredBookmark& stored)
{
    // The view state and the current book entry are checked here because the caller uses both
    // without a further test once this answers true.
    if (!engine().recordContext->restoreFromSettings || stored.dateStamp.length == 0
        || !stored.dateStamp.bytes || !engine().theSettings || !engine().theViewState
        || !engine().theViewState->currentBookEntry)
        return false;
    const char* savedAt = engine().theSettings->savedAt;
    const std::size_t savedLength = strnlen(savedAt, sizeof engine().theSettings->savedAt);
    char stamp[kDateStampLength + 1];
    copyStamp(stamp, stored.dateStamp.bytes, stored.dateStamp.length);
    // Stamps of the form stampDateTime writes sort as text in order of time, since their fields
    // are zero-padded and run from year to second: T09:59:59 comes before T10:00:00. An empty
    // `savedAt` compares no characters and so is not newer.
    return std::strncmp(savedAt, stamp, savedLength) > 0;
}

bool readBookmarksSection(const std::uint8_t*& cursor)
{
    std::int32_t length = 0;
    if (!readSectionHead(kBookmarksTag, length, cursor))
        return false;
    BookmarkTable scratch;
    // Without a bookmark table the records go into a scratch one, so the section is still checked
    // and the cursor still reaches the states behind it.
    BookmarkTable* table = bookRecords().bookmarks();
    if (!table)
        table = &scratch;
    for (int n = 0; n < kAutoBookmarkCount; ++n) {
        StoredBookmark stored;
        if (!readBookmarkRecord(stored, cursor))
            return false;
        // The stored record has already been read, so the cursor is past it whichever position
        // wins. Only the first automatic bookmark can be replaced from the settings.
        if (n == 0 && settingsAreNewer(stored)) {
            BookmarkRecord& record = table->records[0];
            record = BookmarkRecord {};
            record.position = engine().theViewState->currentBookEntry->jumpSlots[0];
            std::memcpy(record.dateStamp, engine().theSettings->savedAt, kDateStampLength);
            table->count = 1;
            continue;
        }
        storeBookmark(*table, n, stored);
    }
    std::uint8_t userCount = 0;
    if (!readBE(userCount, cursor))
        return false;
    // Every record counted must be read, even one that is dropped, or the closing byte would be
    // looked for in the middle of a bookmark.
    for (int k = 0; k < userCount; ++k) {
        StoredBookmark stored;
        if (!readBookmarkRecord(stored, cursor))
            return false;
        // Bookmarks past the 30th are read and dropped.
        if (k < kMaxUserBookmarks)
            storeBookmark(*table, kAutoBookmarkCount + k, stored);
    }
    std::uint8_t closing = 0;
    return readBE(closing, cursor);
}

int parseValue(const RecordString& value)
{
    // An empty value has null `bytes` and gives 0.
    if (value.length >= kMaxValueBytes || !value.bytes)
        return 0;
    // The bytes in the image have no terminator, which atoi needs, so they are copied first. Text
    // that does not start with a number gives 0.
    const std::string text = toStdString(value);
    return std::atoi(text.c_str());
}

// The states of the volume (`entry` null: each named state must exist and takes the value) or
// of an entry (a new list of the stored states).
bool readObjectStates(EntryRecord* entry, const std::uint8_t*& cursor)
{
    std::int32_t length = 0;
    std::uint32_t count = 0;
    // A section of length 17 has room for (17 - 5) / 6 = 2 records, so a count of 3 is refused.
    // Lengths below 5 are turned away first, because the unsigned subtraction would wrap.
    if (!readSectionHead(kObjectStatesTag, length, cursor) || !readBE(count, cursor))
        return false;
    // The count is bounded by what the section can hold before anything is made for it.
    if (static_cast<std::int32_t>(count) < 0 || length < 5
        || count > (static_cast<std::uint32_t>(length) - 5) / kMinStateRecordBytes)
        return false;
    ObjectStateList* volume = entry ? nullptr : bookRecords().pageObjectData(true, 0);
    // An entry with no stored states keeps the list it has; the list is replaced only when there
    // are records to put in it.
    if (entry && count > 0) {
        entry->objectStates = ObjectStateList {};
        entry->objectStates.reserve(count);
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        RecordString name;
        RecordString value;
        std::uint8_t flag = 0;
        if (!readText(name, cursor) || name.length == 0 || !readText(value, cursor) || !readBE(flag, cursor))
            return false;
        // The flag is tested after the whole record was read, so skipping one leaves the cursor at
        // the next.
        if (flag != 0)
            continue;
        const std::int32_t current = parseValue(value);
        if (entry) {
            entry->objectStates.push_back(
                ObjectState { kTwoStateObject, kRestoredInitialValue, current, toStdString(name) });
            continue;
        }
        // A missing volume list is an error only once there is a state to apply; a count of 0
        // passes without it.
        if (!volume)
            return false;
        const auto found = std::find_if(volume->begin(), volume->end(),
            [&name](const ObjectState& state) { return equalBytes(name, state.name); });
        if (found == volume->end())
            return false;
        // Only the current value changes. The volume's own initial value stays, and isSavedState
        // compares with it at the next save.
        found->currentValue = current;
    }
    std::uint8_t closing = 0;
    return readBE(closing, cursor);
}

bool readEntrySection(std::uint32_t offset)
{
    // The offset comes from the file and counts from the start of the image, so it is checked
    // before a pointer is made from it.
    if (offset >= engine().recordContext->dataLength)
        return false;
    const std::uint8_t* cursor = engine().recordContext->data + offset;
    std::int32_t length = 0;
    char identifier[kEntryIdentifierLength];
    if (!readSectionHead(kEntryTag, length, cursor) || !readBytes(identifier, sizeof identifier, cursor))
        return false;
    // The identifier chooses the entry, so the sections need not be in the order of the book's
    // entries.
    EntryRecord* entry = bookRecords().findObjectInCurrentVolume(identifier);
    // The entry section's own closing 0 is not read: in the last section it is the final byte of
    // the image, which outOfBounds refuses.
    return entry && readObjectStates(entry, cursor);
}

bool readBookmarksAndStates(const std::uint8_t*& cursor)
{
    std::int32_t length = 0;
    if (!readSectionHead(kBookmarksAndStatesTag, length, cursor) || !readBookmarksSection(cursor)
        || !readObjectStates(nullptr, cursor))
        return false;
    std::uint32_t entries = 0;
    // The file must have as many entries as the open book. Comparing in 64 bits keeps a stored
    // 0xFFFFFFFF from matching a count of -1.
    if (!readBE(entries, cursor) || static_cast<std::int64_t>(entries) != bookRecords().entryCount())
        return false;
    // This cursor stays in the offset table, while readEntrySection follows each offset with a
    // cursor of its own.
    for (std::uint32_t k = 0; k < entries; ++k) {
        std::uint32_t offset = 0;
        if (!readBE(offset, cursor) || !readEntrySection(offset))
            return false;
    }
    std::uint8_t closing = 0;
    return readBE(closing, cursor);
}

bool readUserDataImage(const char* bookPath)
{
    const std::uint8_t* cursor = engine().recordContext->data;
    char magic[kUserDataMagicLength];
    // "RAZADI", the major version 1 or 2, '.'; the minor version is not looked at.
    if (!readBytes(magic, sizeof magic, cursor) || std::memcmp(magic, kUserDataMagic, 6) != 0
        || (magic[6] != '1' && magic[6] != '2') || magic[7] != '.')
        return false;
    std::int32_t length = 0;
    if (!readSectionHead(kBlockTag, length, cursor))
        return false;
    // The writer puts two empty strings and the time of the save here; they are read only to get
    // past them.
    for (int k = 0; k < 3; ++k) {
        RecordString skipped;
        if (!readText(skipped, cursor))
            return false;
    }
    return readIdentitySection(bookPath, cursor) && readBookmarksAndStates(cursor);
}

// Copies the unreadable file aside under a free name in its folder, so that the next save does
// not replace it unseen, and tells the user where it went.
void setAside(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? path.substr(0, 3) : path.substr(0, slash + 1);
    std::string backup;
    CopyOptions options;
    // These two options affect only what the user sees: the busy text speaks of moving, and the
    // copy-caution notice is left out.
    options.moving = true;
    options.quiet = true;
    // At 14:25:01 the first name tried is 142501000.udt in the file's folder. When the copy fails,
    // copyFile shows its own message before the one below.
    if (makeBackupName(folder, ".udt", backup) && copyFile(backup.c_str(), path.c_str(), options)) {
        frontEnd().showWarning(QStringLiteral("ユーザーデータを読み込めません。\n%1 にリネームしました。")
                                   .arg(QString::fromLocal8Bit(backup.c_str())));
        return;
    }
    frontEnd().showWarning(
        QStringLiteral("ユーザーデータを読み込めません。\nリネームして保存できませんでした。"));
}

} // namespace

bool userDataPath(const char* bookPath, std::string& out)
{
    return replaceBookExtension(bookPath, "udt", out);
}

int writeUserData(const char* bookPath)
{
    std::string path;
    if (!userDataPath(bookPath, path))
        return 0;
    // writeRecordFile has the context in place while this runs, so the write functions reach the
    // image without being handed it. An error inside sets context.failed, and the old file then
    // stays.
    return writeRecordFile(bookPath, path, kUserDataBufferBytes, [&](RecordFileContext& context) {
        char stamp[kDateStampLength + 1];
        stampDateTime(stamp);
        writeBytes(kUserDataMagic, kUserDataMagicLength);
        writeU16(kBlockTag);
        // This length is a placeholder at offset 12, patched once the block is complete.
        writeU32(0);
        writeString(nullptr);
        writeString(nullptr);
        writeString(stamp);
        writeIdentitySection(bookPath);

        BookRecords& book = bookRecords();
        const int entries = std::max(book.entryCount(), 0);
        const long sectionStart = beginSection(kBookmarksAndStatesTag);
        writeBookmarksSection();
        writeObjectStates(book.pageObjectData(true, 0));
        writeU32(static_cast<std::uint32_t>(entries));
        // The table's place is kept because the offsets are known only after the entry sections
        // behind it are written.
        const long tablePosition = bwTell(context.file);
        // The offsets of the entry sections, patched in when they are known; the extra byte is the
        // section's closing 0.
        std::vector<std::uint8_t> table;
        try {
            // Three entries take 3 * 4 + 1 = 13 bytes: twelve for the offsets and one for the
            // closing 0.
            table.assign(static_cast<std::size_t>(entries) * 4 + 1, 0);
        } catch (const std::bad_alloc&) {
            context.failed = true;
        }
        if (!context.failed) {
            writeBytes(table.data(), static_cast<int>(table.size()));
            // endSection cannot be used here, since it would write a second closing 0; the table
            // has already supplied one. The 6 is the section's tag and length, and + 2 steps over
            // the tag.
            patchU32(static_cast<std::uint32_t>(bwTell(context.file) - sectionStart - 6), sectionStart + 2);
            writeU8(0);
            // The block's length counts from offset 16, just after the length field, through the
            // closing 0 above. The entry sections come later and are not part of it; they are
            // found through the table.
            patchU32(static_cast<std::uint32_t>(bwTell(context.file) - (kBlockLengthOffset + 4)),
                kBlockLengthOffset);
            for (int n = 0; n < entries && !context.failed; ++n) {
                // The offset is taken before beginSection, so it points at the section's tag,
                // where readEntrySection starts. Entry 2 fills bytes 8 to 11 of the table.
                putU32(table.data() + 4 * static_cast<std::size_t>(n),
                    static_cast<std::uint32_t>(bwTell(context.file)));
                const EntryRecord* entry = book.entryRecordAt(n);
                // The table promises one section per entry, so a missing entry gives up the whole
                // save rather than leave an offset of 0.
                if (!entry) {
                    context.failed = true;
                    break;
                }
                const long start = beginSection(kEntryTag);
                writeBytes(entry->identifier, kEntryIdentifierLength);
                writeObjectStates(&entry->objectStates);
                endSection(start);
            }
            bwSeek(context.file, tablePosition);
            // The last byte is left out because the closing 0 is already in place. Nothing is
            // written after this, so there is no need to seek back to the end.
            writeBytes(table.data(), static_cast<int>(table.size() - 1));
        }
    });
}

int readUserData(const char* bookPath, bool restoreFromSettings)
{
    std::string path;
    if (!userDataPath(bookPath, path))
        return 0;
    RecordFileImage file;
    // A file that is missing, unreadable on disk or empty ends here without a message; only one
    // that was loaded and then refused is set aside.
    if (!file.load(path))
        return 0;
    RecordFileContext context;
    context.bookPath = bookPath;
    context.restoreFromSettings = restoreFromSettings;
    // The context only points at the bytes in `file`, so `file` must stay alive until reading is
    // done.
    file.attach(context);
    bool read = false;
    {
        // The inner block clears the global context pointer before setAside runs.
        const RecordContextScope scope(context);
        read = readUserDataImage(bookPath);
    }
    if (!read)
        setAside(path);
    return read ? 1 : 0;
}

bool deleteUserData(const char* bookPath)
{
    std::string path;
    if (!userDataPath(bookPath, path))
        return false;
    const bool removed = ::unlink(path.c_str()) == 0;
    // The options are deleted whether or not the user data could be removed; the result speaks
    // only for the user data.
    deleteBookOptions(bookPath);
    return removed;
}

int writePerBookFiles(const char* bookPath)
{
    // The options are not written when the user data could not be saved.
    return writeUserData(bookPath) && writeBookOptions(bookPath) ? 1 : 0;
}

// Writes local time as YYYY-MM-DDTHH:MM:SS, cut to kDateStampLength and terminated.
// settingsAreNewer depends on this order and on the zero padding.
void stampDateTime(char out[kDateStampLength + 1])
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
        local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::memset(out, 0, kDateStampLength + 1);
    std::memcpy(out, text, std::min<std::size_t>(std::strlen(text), kDateStampLength));
}

void storeAutoBookmark(const JumpSlot& position)
{
    BookmarkTable* table = bookRecords().bookmarks();
    if (!table)
        return;
    // The previous automatic bookmark moves to the second place before the first is overwritten;
    // the other order would lose it. Titles are not moved, since the writer gives these two fixed
    // names.
    table->records[1].position = table->records[0].position;
    std::memcpy(table->records[1].dateStamp, table->records[0].dateStamp, sizeof table->records[1].dateStamp);
    table->records[0].position = position;
    stampDateTime(table->records[0].dateStamp);
    // Both automatic records must count as present, so an empty table rises to their number, while
    // a table that already holds user bookmarks keeps its count.
    table->count = std::max<std::uint16_t>(table->count, kAutoBookmarkCount);
}

// States of other kinds keep their values. The kind reset here is one that isSavedState leaves
// out, so this takes nothing away from the next save.
void resetObjectEntries(EntryRecord* entry)
{
    if (!entry)
        return;
    for (ObjectState& state : entry->objectStates) {
        if (state.kind == kResetOnEntering)
            state.currentValue = state.initialValue;
    }
}
