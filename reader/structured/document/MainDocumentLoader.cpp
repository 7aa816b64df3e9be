// The loader's entry points and its reads of container entries: the whole main and content
// entries at open, the referenced entries cached by name, and an entry's page when it is needed.
#include "reader/structured/document/MainDocumentLoader.h"

#include "reader/engine/xml/GuardedEntryReads.h"
#include "reader/structured/container/BookContainer.h"
#include "reader/structured/document/DocumentParsing.h"

#include <new>

namespace {

// Names go to the container as C strings: an embedded NUL would name another entry.
bool isUsableEntryName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxContainerNameLength && name.find('\0') == std::string::npos;
}

// For failed statuses only: anything but out of memory, kDocOk included, comes back as
// kDocParseError.
int readStatus(int status)
{
    return status == kDocNoMemory ? kDocNoMemory : kDocParseError;
}

} // namespace

int ContainerEntrySource::readEntry(const std::string& name, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    if (!isUsableEntryName(name))
        return kDocParseError;
    const int size = bvfEntrySize(handle_, name.c_str());
    // Negative sizes are error codes and must be caught before the cast below, which would turn -1
    // into a huge allocation.
    if (size < 0)
        return size == kBvfNoMemory ? kDocNoMemory : kDocParseError;
    try {
        bytes.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return kDocNoMemory;
    }
    // An empty entry counts as read. openReference still refuses it, since even offset 0 is not
    // below its size.
    if (size == 0)
        return kDocOk;
    const int count = readContainerBlockGuarded(handle_, name.c_str(), bytes.data(), bytes.size());
    // A short read fails like an error code. The buffer is emptied so that no caller parses the
    // zero bytes that follow a partial read.
    if (count != size) {
        bytes.clear();
        return count == kBvfNoMemory ? kDocNoMemory : kDocParseError;
    }
    return kDocOk;
}

bool ContainerEntrySource::mainEntryName(std::string& name)
{
    const char* found = nullptr;
    if (bvfMainDocumentEntry(handle_, &found) < 0 || found == nullptr)
        return false;
    name = found;
    return true;
}

// Entries are cached whole and by name alone, so references to several records of one entry cost
// one read. The stored offset is just the latest one asked for; openReference takes the offset
// from its reference instead.
RefEntry* findOrLoadRefEntry(
    DocumentRoot& root, EntrySource& source, const std::string& name, std::uint32_t offset, int* status)
{
    int local = kDocOk;
    int& result = status != nullptr ? *status : local;
    result = kDocOk;
    const auto cached = root.refIndex.find(name);
    if (cached != root.refIndex.end()) {
        cached->second->offset = offset;
        return cached->second;
    }
    if (!isUsableEntryName(name)) {
        result = kDocParseError;
        return nullptr;
    }
    auto entry = std::make_unique<RefEntry>();
    entry->name = name;
    entry->offset = offset;
    const int read = source.readEntry(name, entry->bytes);
    // A failure is not cached, so the next request for the name reads the source again.
    if (read != kDocOk) {
        result = readStatus(read);
        return nullptr;
    }
    // Taken before the move leaves `entry` null. refCache owns the object and refIndex only points
    // to it; filling them in that order means a throwing insert cannot leave the index pointing to
    // a freed entry.
    RefEntry* kept = entry.get();
    root.refCache.push_back(std::move(entry));
    root.refIndex.emplace(name, kept);
    return kept;
}

// The cursor borrows the cached bytes, so it is usable only while the entry stays in
// root.refCache.
int openReference(ParseContext& context, const EntryReference& reference, RecordCursor& out)
{
    int status = kDocOk;
    const RefEntry* entry
        = findOrLoadRefEntry(context.root, context.source, reference.name, reference.offset, &status);
    if (entry == nullptr)
        return status;
    // With 10 bytes, offsets 0 to 9 pass and 10 fails.
    if (reference.offset >= entry->bytes.size())
        return kDocParseError;
    out = RecordCursor(entry->bytes.data(), entry->bytes.size(), reference.offset);
    return kDocOk;
}

int openReferencedRecord(ParseContext& context, const EntryReference& reference, std::uint16_t tag,
    RecordCursor& cursor, RecordBounds& bounds, RecordCursor& body)
{
    const int status = openReference(context, reference, cursor);
    if (status != kDocOk)
        return status;
    return expectRecord(cursor, tag, bounds, body) == kDocOk ? kDocOk : kDocParseError;
}

// mimeType and sourceEntry are set only once every check has passed; on failure they keep what the
// caller had in them.
int objectSource(DocumentRoot& root, EntrySource& source, const std::string& entryName, std::uint32_t offset,
    std::string& mimeType, std::string& sourceEntry)
{
    int status = kDocOk;
    const RefEntry* entry = findOrLoadRefEntry(root, source, entryName, offset, &status);
    if (entry == nullptr)
        return status == kDocNoMemory ? kDocNoMemory : kDocNothing;
    if (offset >= entry->bytes.size())
        return kDocParseError;
    RecordCursor cursor(entry->bytes.data(), entry->bytes.size(), offset);
    RecordBounds bounds;
    RecordCursor body;
    // @0: tag 0x0304; counted MIME type; entry reference naming the object's entry.
    if (expectRecord(cursor, 0x0304, bounds, body) != kDocOk)
        return kDocParseError;
    std::string mime = body.countedString();
    const EntryReference reference = readEntryReference(body);
    // One ok() test covers both reads, because a failed cursor stays failed.
    if (!body.ok() || mime.size() > kMaxMimeTypeLength || reference.name.size() > kMaxSourceEntryNameLength)
        return kDocParseError;
    mimeType = std::move(mime);
    sourceEntry = reference.name;
    return kDocOk;
}

int documentLoad(DocumentRoot& root, EntrySource& source)
{
    // The handle is carried over the reset, so a root can be loaded again from the same container.
    const int handle = root.handle;
    root.reset();
    root.handle = handle;
    try {
        ParseContext context { root, source };
        std::string mainName;
        if (!source.mainEntryName(mainName))
            return kDocParseError;
        std::vector<std::uint8_t> bytes;
        int status = source.readEntry(mainName, bytes);
        if (status != kDocOk)
            return readStatus(status);
        status = readMainEntry(context, bytes);
        if (status != kDocOk)
            return status;
        // The name comes from the root, so readMainEntry has to run first. This read replaces the
        // main entry's bytes: nothing kept from that parse may point into them.
        status = source.readEntry(root.contentEntryName, bytes);
        if (status != kDocOk)
            return readStatus(status);
        return readContentEntry(context, bytes);
    } catch (const std::bad_alloc&) {
        return kDocNoMemory;
    }
}

int pageParse(DocumentRoot& root, EntrySource& source, BookEntry& entry)
{
    // Comes before any reading because readObject appends to entry.objects instead of replacing
    // the list.
    entry.releasePage();
    try {
        // The page readers dereference context.entry without a check, so it must be set here;
        // documentLoad leaves it out.
        ParseContext context { root, source, &entry };
        RecordCursor cursor;
        const int status
            = openReference(context, EntryReference { entry.pageEntryName, entry.pageOffset }, cursor);
        if (status != kDocOk)
            return status;
        return readPageRecord(context, cursor);
    } catch (const std::bad_alloc&) {
        return kDocNoMemory;
    }
}

int ensureParsed(DocumentRoot& root, EntrySource& source, BookEntry& entry)
{
    if (entry.isParsed())
        return kDocOk;
    return pageParse(root, source, entry);
}
