/*
 * Reads a container's framing: the fixed header, the directory or volume list, and the information
 * block. readContainerHeader drives a full open and fills the context step by step, while
 * readBookInfoByPath takes only the header's first bytes and the information block. Both get
 * blocks through readFramedBlock, which checks the frame and leaves the digest comparison to its
 * caller. The helpers share the file's position, so the order of reads and seeks matters. Format
 * failures are noted as a fault where they are found, and the callers above pass the status on.
 */
#include "reader/structured/container/ContainerFormat.h"

#include "reader/structured/container/BvfStatus.h"
#include "reader/structured/container/ContainerFault.h"
#include "reader/structured/container/EntryHeaderLayout.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

enum : std::uint8_t { kInfoTag = 0x00, kDirectoryTag = 0x10, kRecordTag = 0x11, kVolumeListTag = 0x12 };
// A block's length counts the payload, the 21-byte digest field and 7 reserved bytes.
constexpr std::int64_t kBlockOverhead = 28;
// The fixed parts of a directory record: tag 1, length 4, name length 2, marker 1, second length
// 2, data length 4, header offset 4 and a closing byte 1. Used as a divisor to bound entry counts.
constexpr std::int64_t kSmallestRecord = 19;

std::uint32_t be32(const std::uint8_t* p)
{
    // Each byte is widened to unsigned 32 bits before the shift, so a high first byte does not run
    // into an int's sign bit.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
        | std::uint32_t(p[3]);
}

std::uint16_t be16(const std::uint8_t* p)
{
    return std::uint16_t((p[0] << 8) | p[1]);
}

using Kind = ContainerFaultKind;
using Part = ContainerPart;

int fault(int status, Kind kind, Part part, const std::string& detail = {})
{
    return noteContainerFault(status, kind, part, detail);
}

// The header's version field: its value into *version, or the fault of a field that is no
// version (damage) or of one newer than this reader reads.
int readVersionField(const char text[4], int* version)
{
    *version = containerVersionValue(text);
    if (*version < 0)
        return fault(kBvfReadError, Kind::Damaged, Part::Header);
    // The text has no terminator, so its length of four is given explicitly.
    if (*version > 220)
        return fault(kBvfUnsupported, Kind::VersionUnsupported, Part::Header, std::string(text, 4));
    return kBvfOk;
}

Part partOfTag(std::uint8_t tag)
{
    // Tags other than the first two count as the volume list; the callers here pass only the three
    // block tags.
    if (tag == kInfoTag)
        return Part::Information;
    return tag == kDirectoryTag ? Part::Directory : Part::VolumeList;
}

// The version value as its text: 100 is "1.00".
std::string versionText(int version)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", version / 100, version % 100);
    return text;
}

std::int64_t fileSizeOf(std::FILE* file)
{
    // The position is saved and put back, since readBookInfoByPath reads the header straight after
    // this call without seeking.
    const auto here = ftello(file);
    if (here < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const auto size = ftello(file);
    if (fseeko(file, here, SEEK_SET) != 0)
        return -1;
    return size;
}

bool readU8(std::FILE* file, std::uint8_t& out)
{
    return readExactly(file, &out, 1);
}

bool readU32(std::FILE* file, std::uint32_t& out)
{
    std::uint8_t bytes[4];
    if (!readExactly(file, bytes, 4))
        return false;
    out = be32(bytes);
    return true;
}

// A framed block at the file's position: tag, BE32 length L, then L bytes (payload, digest field,
// reserved). L is bounded by the bytes the file has left before anything is allocated.
int readFramedBlock(std::FILE* file, std::int64_t fileSize, std::uint8_t tag,
    std::vector<std::uint8_t>& block, DigestField& stored)
{
    const Part part = partOfTag(tag);
    std::uint8_t head[5];
    if (!readExactly(file, head, 5))
        return fault(kBvfReadError, Kind::EndsEarly, part);
    if (head[0] != tag)
        return fault(kBvfReadError, Kind::Damaged, part);
    // The length is taken as signed, so a value with the top bit set turns negative and fails the
    // minimum check below.
    const std::int64_t length = static_cast<std::int32_t>(be32(head + 1));
    const std::int64_t position = ftello(file);
    if (length < kBlockOverhead || position < 0)
        return fault(kBvfReadError, Kind::Damaged, part);
    // position is already past the 5-byte head: in a file of 1000 bytes with the block at 100 it
    // is 105, and the length may be at most 895.
    if (length > fileSize - position)
        return fault(kBvfReadError, Kind::EndsEarly, part);
    try {
        block.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        // No fault is noted here, as running out of memory says nothing about the file.
        return kBvfNoMemory;
    }
    if (!readExactly(file, block.data(), block.size()))
        return fault(kBvfReadError, Kind::EndsEarly, part);
    // With a length of 100 the payload is bytes 0 to 71, the digest kind is byte 72, the digest
    // bytes 73 to 92, and the last 7 are the reserved ones. The file is left just behind the
    // block, where readContainerHeader goes on reading.
    const std::size_t payloadSize = block.size() - kBlockOverhead;
    stored.kind = block[payloadSize];
    std::memcpy(stored.bytes, block.data() + payloadSize + 1, kDigestBytes);
    return kBvfOk;
}

int readInfoBlock(std::FILE* file, std::int64_t fileSize, int version, BvfBookInfo& info)
{
    std::vector<std::uint8_t> block;
    DigestField stored;
    const int status = readFramedBlock(file, fileSize, kInfoTag, block, stored);
    if (status != kBvfOk)
        return status;
    const std::size_t payloadSize = block.size() - kBlockOverhead;
    info.digest = stored;
    // The comparison covers the kind and all 20 bytes. A CRC fills only the first four, so the
    // other 16 stored bytes must be zero to match.
    if (computeDigest(stored.kind, block.data(), payloadSize) != stored)
        return fault(kBvfInconsistent, Kind::DigestMismatch, Part::Information);
    const int parsed = parseBookInfo(info, block.data(), payloadSize, version, nullptr);
    // Only the note matters here; the parser's own status, kBvfReadError or kBvfInconsistent, is
    // what gets returned.
    if (parsed != kBvfOk)
        fault(parsed, Kind::Damaged, Part::Information);
    return parsed;
}

int readVolumeList(BvfContext& ctx)
{
    BvfDirectory& dir = ctx.directory;
    std::vector<std::uint8_t> block;
    int status = readFramedBlock(ctx.file.get(), ctx.fileSize, kVolumeListTag, block, dir.volumeListDigest);
    if (status != kBvfOk)
        return status;
    const std::size_t size = block.size() - kBlockOverhead;
    const std::uint8_t* p = block.data();
    if (computeDigest(dir.volumeListDigest.kind, p, size) != dir.volumeListDigest)
        return fault(kBvfReadError, Kind::DigestMismatch, Part::VolumeList);

    // Every count is bounded by the payload it claims to fill.
    std::size_t pos = 0;
    if (size < 2)
        return fault(kBvfReadError, Kind::Damaged, Part::VolumeList);
    // Extensions and volumes are appended, so the context must come in with both lists empty.
    const std::size_t extensionCount = be16(p);
    pos = 2;
    for (std::size_t i = 0; i < extensionCount; ++i) {
        // pos never passes size, so the difference cannot wrap.
        if (size - pos < 2)
            return fault(kBvfReadError, Kind::Damaged, Part::VolumeList);
        const std::size_t length = be16(p + pos);
        pos += 2;
        if (size - pos < length)
            return fault(kBvfReadError, Kind::Damaged, Part::VolumeList);
        dir.extensions.emplace_back(reinterpret_cast<const char*>(p + pos), length);
        pos += length;
    }
    if (size - pos < 3)
        return fault(kBvfReadError, Kind::Damaged, Part::VolumeList);
    dir.hashKind = p[pos];
    if (dir.hashKind != 0)
        return fault(kBvfReadError, Kind::Damaged, Part::VolumeList);
    const std::size_t volumeCount = be16(p + pos + 1);
    pos += 3;
    // Each volume takes 8 bytes: extension index, entry count, a four-byte directory offset and
    // two hash bytes. Dividing what is left bounds the count before the loop reads any of them.
    if ((size - pos) / 8 < volumeCount)
        return fault(kBvfReadError, Kind::Damaged, Part::VolumeList);
    // Volumes share one entry table, each owning a run of it. Entry counts of 3, 5 and 2 give
    // firstEntry values 0, 3 and 8 and a table of 10.
    int first = 0;
    for (std::size_t v = 0; v < volumeCount; ++v, pos += 8) {
        BvfVolume volume;
        volume.extensionIndex = p[pos];
        volume.entryCount = p[pos + 1];
        volume.directoryOffset = be32(p + pos + 2);
        volume.hashLow = p[pos + 6];
        volume.hashHigh = p[pos + 7];
        volume.firstEntry = first;
        first += volume.entryCount;
        dir.volumes.push_back(volume);
    }
    // Each entry takes a directory record and an entry header in the file, so a volume list that
    // promises more entries than the file can hold is refused before the tables are sized.
    if (first > ctx.fileSize / (kSmallestRecord + kEntryDataOffsetWithVolumes))
        return fault(kBvfReadError, Kind::Damaged, Part::VolumeList);
    // The entries are only sized here and stay blank; readDirectoryBlock fills a volume's run when
    // it is called with that volume's index.
    dir.entryCount = first;
    dir.entries.assign(static_cast<std::size_t>(first), BvfDirEntry {});
    dir.states.assign(static_cast<std::size_t>(first), BvfEntryState {});
    return kBvfOk;
}

struct ParsedRecord {
    std::size_t nameOffset;
    std::uint16_t nameLength;
    std::uint32_t dataLength;
    std::uint32_t headerOffset;
};

// One directory record at p[0..left); its size goes to *recordSize.
int parseDirectoryRecord(const std::uint8_t* p, std::size_t left, std::int64_t directoryEnd,
    std::int64_t fileSize, int version, ParsedRecord& out, std::size_t* recordSize)
{
    if (left < 6 || p[0] != kRecordTag)
        return fault(kBvfReadError, Kind::Damaged, Part::Directory);
    // r counts the bytes after the tag and length, so the whole record is r + 5. The 64-bit
    // arithmetic keeps a huge r from wrapping past the check against left.
    const std::uint64_t r = be32(p + 1);
    if (r < 15 || r + 5 > left)
        return fault(kBvfReadError, Kind::Damaged, Part::Directory);
    const std::uint64_t total = r + 5;
    const std::uint64_t n = be16(p + 5);
    // The name length is tested against the record before the marker behind the name is read.
    if (n + 8 >= total || p[7 + n] != 0x01)
        return fault(kBvfReadError, Kind::Damaged, Part::Directory);
    const std::uint64_t x = be16(p + 8 + n);
    if (n + x + 10 >= total || n + x + 19 > total)
        return fault(kBvfReadError, Kind::Damaged, Part::Directory);
    // The tail follows the name and a second counted field of x bytes, which is skipped. For the
    // name "a.txt" and x = 0 the tail starts at byte 15 and its closing byte is byte 23, so the
    // record is 24 bytes and r is 19.
    const std::uint8_t* tail = p + 10 + n + x;
    // A closing byte of zero means the record ends there; any other value allows more bytes, which
    // are not interpreted but are stepped over through the record size.
    if (tail[8] == 0 && n + x + 19 != total)
        return fault(kBvfReadError, Kind::Damaged, Part::Directory);
    out.nameOffset = 7;
    out.nameLength = static_cast<std::uint16_t>(n);
    out.dataLength = be32(tail);
    out.headerOffset = be32(tail + 4);
    // Lengths compare unsigned, and the entry's data must lie inside the file, so no length read
    // here can later turn negative or wrap a size computed from it.
    if (out.dataLength > 0x7FFFFFFFu || out.dataLength > static_cast<std::uint64_t>(directoryEnd)
        || out.headerOffset > static_cast<std::uint64_t>(directoryEnd))
        return fault(kBvfReadError, Kind::Damaged, Part::Directory);
    // The sum is 64-bit, so two large 32-bit values cannot wrap. The fault names the entry, not
    // the directory, because it is the entry's data that the file is too short for.
    if (std::int64_t(out.headerOffset) + entryDataOffset(version) + std::int64_t(out.dataLength) > fileSize)
        return fault(kBvfReadError, Kind::EndsEarly, Part::Entry,
            std::string(reinterpret_cast<const char*>(p + out.nameOffset), out.nameLength));
    *recordSize = static_cast<std::size_t>(total);
    return kBvfOk;
}

} // namespace

bool readExactly(std::FILE* file, std::uint8_t* out, std::size_t size)
{
    // A size of zero succeeds without touching the file or the buffer, so an empty reserved string
    // in the header is not an error.
    return size == 0 || std::fread(out, 1, size, file) == size;
}

bool seekTo(std::FILE* file, std::int64_t offset)
{
    // A seek beyond the end of the file can succeed; the shortfall then shows up in the next read.
    return offset >= 0 && fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

int containerVersionValue(const char text[4])
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(text[0]) || text[1] != '.' || !digit(text[2]) || !digit(text[3]))
        return -1;
    // "2.20" gives 220 and "1.10" gives 110, while "2.2x" has already been refused with -1.
    return (text[0] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
}

int testFormatKind(int version, const std::string& formatName, const char* magic)
{
    if (formatName.empty() || magic == nullptr || magic[0] == '\0')
        return fault(kBvfInconsistent, Kind::Damaged, Part::Information);
    // Versions below 2.00 are refused here even though parseBookInfo knows 1.00 and 1.10.
    // readBookInfoByPath does not call this test, so it can still return the information of such a
    // book.
    if (version < 200 || version > 220)
        return fault(kBvfUnsupported, Kind::VersionUnsupported, Part::Header, versionText(version));
    // Only the nine characters up to and including the colon are compared; the version text behind
    // them is not looked at.
    const std::string prefix = formatName.substr(0, 9);
    const bool flow = prefix == "bvf_flow:";
    const bool revision = prefix == "bvf_rvsn:";
    if (flow && (std::strcmp(magic, "TVFA") == 0 || std::strcmp(magic, "PVFA") == 0))
        return kBvfOk;
    if (revision && std::strcmp(magic, "RVFA") == 0)
        return kBvfOk;
    // A known format with the wrong magic is blamed on the magic, and any other format on its
    // name: "bvf_page:1.10" ends in the last return.
    if (flow || revision)
        return fault(kBvfUnsupported, Kind::MagicUnsupported, Part::Header, magic);
    return fault(kBvfUnsupported, Kind::FormatUnsupported, Part::Information, formatName);
}

int readDirectoryBlock(BvfContext& ctx, int volume)
{
    BvfDirectory& dir = ctx.directory;
    // A negative volume means one directory for the whole container; otherwise the index selects
    // the volume whose run of entries is filled. The file must already stand at the block's tag.
    if (volume >= 0 && volume >= static_cast<int>(dir.volumes.size()))
        return kBvfInconsistent;
    std::vector<std::uint8_t> block;
    DigestField stored;
    int status = readFramedBlock(ctx.file.get(), ctx.fileSize, kDirectoryTag, block, stored);
    if (status != kBvfOk)
        return status;
    // The position just behind the block, which parseDirectoryRecord uses as the upper limit for
    // data lengths and header offsets.
    const std::int64_t directoryEnd = ftello(ctx.file.get());
    const std::size_t size = block.size() - kBlockOverhead;
    const std::uint8_t* p = block.data();
    DigestField computed;
    // For a CRC directory below kVolumeVersion no checksum is calculated: computed keeps its zero
    // bytes, so the stored field has to be zero as well.
    if (ctx.version < kVolumeVersion && stored.kind == kDigestCrc)
        computed.kind = kDigestCrc;
    else
        computed = computeDigest(stored.kind, p, size);
    if (computed != stored)
        return fault(kBvfInconsistent, Kind::DigestMismatch, Part::Directory);
    if (size < 4)
        return fault(kBvfReadError, Kind::Damaged, Part::Directory);
    // The count is bounded by the payload before it sizes any table: 400 bytes allow at most 400 /
    // 19 + 1 = 22 records. This also keeps the later cast to int in range.
    const std::uint64_t count = be32(p);
    if (count > (block.size() - kBlockOverhead) / kSmallestRecord + 1)
        return fault(kBvfReadError, Kind::Damaged, Part::Directory);

    int first = 0;
    if (volume < 0) {
        try {
            dir.entries.assign(static_cast<std::size_t>(count), BvfDirEntry {});
            dir.states.assign(static_cast<std::size_t>(count), BvfEntryState {});
        } catch (const std::bad_alloc&) {
            return kBvfNoMemory;
        }
        dir.entryCount = static_cast<int>(count);
    } else {
        if (count != dir.volumes[static_cast<std::size_t>(volume)].entryCount)
            return fault(kBvfNoMemory, Kind::Damaged, Part::Directory);
        first = dir.volumes[static_cast<std::size_t>(volume)].firstEntry;
    }

    // Two passes: the first checks every record and adds up the name sizes, the second fills the
    // entries. A damaged record therefore returns before any entry has been filled from this
    // block.
    std::vector<ParsedRecord> records(static_cast<std::size_t>(count));
    std::vector<std::size_t> starts(static_cast<std::size_t>(count));
    std::size_t pos = 4;
    std::size_t namesSize = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t recordSize = 0;
        status = parseDirectoryRecord(
            p + pos, size - pos, directoryEnd, ctx.fileSize, ctx.version, records[i], &recordSize);
        if (status != kBvfOk)
            return status;
        starts[i] = pos;
        // A name takes its length plus a terminator and an empty name takes nothing: "a" and "bcd"
        // need 2 + 4 = 6 bytes.
        if (records[i].nameLength > 0)
            namesSize += records[i].nameLength + 1u;
        pos += recordSize;
    }
    // The records must fill the payload exactly; leftover bytes count as damage.
    if (pos != size)
        return fault(kBvfReadError, Kind::Damaged, Part::Directory);

    // All names go into one block, which the entries point into. The extra byte keeps the size
    // above zero when every name is empty.
    std::unique_ptr<char[]> names(new (std::nothrow) char[namesSize + 1]);
    if (!names)
        return kBvfNoMemory;
    char* next = names.get();
    for (std::size_t i = 0; i < count; ++i) {
        BvfDirEntry& entry = dir.entries[first + i];
        const ParsedRecord& record = records[i];
        entry.nameLength = record.nameLength;
        entry.dataLength = record.dataLength;
        entry.headerOffset = record.headerOffset;
        if (record.nameLength > 0) {
            std::memcpy(next, p + starts[i] + record.nameOffset, record.nameLength);
            next[record.nameLength] = '\0';
            entry.name = next;
            entry.nameHash = bvfNameHash(next, record.nameLength);
            next += record.nameLength + 1;
        } else {
            entry.name = nullptr;
            entry.nameHash = 0;
        }
    }
    // Moving the pointer hands over ownership but leaves the characters where they are, so the
    // entry names stay valid, also when namesBlocks grows. The block must live as long as the
    // entries.
    dir.namesBlocks.push_back(std::move(names));
    // Set only after everything has succeeded, so a volume whose load failed still counts as not
    // loaded.
    if (volume >= 0)
        dir.volumes[static_cast<std::size_t>(volume)].loaded = true;
    // Points the name cache at the first entry just read; an empty directory leaves the cache as
    // it was.
    if (count > 0) {
        const BvfDirEntry& head = dir.entries[first];
        dir.cachedIndex = first;
        dir.cachedName = head.name ? std::string(head.name, head.nameLength) : std::string();
        dir.cachedHash = head.nameHash;
    }
    return kBvfOk;
}

int readContainerHeader(BvfContext& ctx)
{
    std::FILE* file = ctx.file.get();
    ctx.fileSize = fileSizeOf(file);
    if (ctx.fileSize < 0 || !seekTo(file, 0))
        return fault(kBvfReadError, Kind::EndsEarly, Part::Header);
    std::uint8_t magic[4];
    if (ctx.fileSize == 0)
        return fault(kBvfReadError, Kind::Empty, Part::Header);
    if (!readExactly(file, magic, 4))
        return fault(kBvfReadError, Kind::NoMagic, Part::Header);
    std::memcpy(ctx.magic, magic, 4);
    ctx.magic[4] = '\0';
    // The first letter may be anything at this point; testFormatKind matches the whole magic
    // against the format name at the end.
    if (std::memcmp(ctx.magic + 1, "VFA", 3) != 0)
        return fault(kBvfReadError, Kind::NoMagic, Part::Header);
    char versionText[4];
    if (!readExactly(file, reinterpret_cast<std::uint8_t*>(versionText), 4))
        return fault(kBvfReadError, Kind::EndsEarly, Part::Header);
    int version = 0;
    if (const int status = readVersionField(versionText, &version); status != kBvfOk)
        return status;
    // Must be set before the directory is read, because readDirectoryBlock takes its digest rule
    // and data offset from ctx.version.
    ctx.version = version;
    ctx.directory.version = version;
    std::uint8_t length1 = 0;
    if (!readU8(file, ctx.headerFlag) || !readU32(file, ctx.directoryOffset) || !readU32(file, ctx.infoOffset)
        || !readU8(file, length1))
        return fault(kBvfReadError, Kind::EndsEarly, Part::Header);
    ctx.reserved1.resize(length1);
    if (!readExactly(file, reinterpret_cast<std::uint8_t*>(ctx.reserved1.data()), length1))
        return fault(kBvfReadError, Kind::EndsEarly, Part::Header);
    if (!seekTo(file, ctx.directoryOffset))
        return fault(kBvfReadError, Kind::EndsEarly, Part::Header);
    // From kVolumeVersion on, only the list of volumes is read here, not their directories.
    const int status = version < kVolumeVersion ? readDirectoryBlock(ctx, -1) : readVolumeList(ctx);
    if (status != kBvfOk)
        return status;
    // Continues directly behind the block just read, without a seek.
    std::uint8_t length2 = 0;
    if (!readU8(file, length2))
        return fault(kBvfReadError, Kind::EndsEarly, Part::Header);
    // The two reserved strings share 20 bytes: a first one of 8 needs a second one of 12.
    if (length1 + length2 != 20)
        return fault(kBvfReadError, Kind::Damaged, Part::Header);
    ctx.reserved2.resize(length2);
    if (!readExactly(file, reinterpret_cast<std::uint8_t*>(ctx.reserved2.data()), length2))
        return fault(kBvfReadError, Kind::EndsEarly, Part::Header);
    // The information block must not start before the end of the second reserved string. The
    // position is kept so that the file can be put back there afterwards.
    const std::int64_t resume = ftello(file);
    if (resume < 0 || resume > std::int64_t(ctx.infoOffset) || !seekTo(file, ctx.infoOffset))
        return fault(kBvfReadError, Kind::Damaged, Part::Header);
    const int infoStatus = readInfoBlock(file, ctx.fileSize, version, ctx.info);
    if (infoStatus != kBvfOk)
        return infoStatus;
    if (!seekTo(file, resume))
        return fault(kBvfReadError, Kind::EndsEarly, Part::Header);
    // Runs last, so the context is completely filled even when the format is refused.
    return testFormatKind(version, ctx.info.formatName, ctx.magic);
}

int readBookInfoByPath(const char* path, BvfBookInfo& info, char magic[5])
{
    if (path == nullptr || path[0] == '\0')
        return kBvfBadArgument;
    ContainerFile file(std::fopen(path, "rb"));
    if (!file)
        return kBvfOpenFailed;
    const std::int64_t fileSize = fileSizeOf(file.get());
    // The 17 bytes are magic 4, version 4, flag 1, directory offset 4 and information offset 4,
    // the last at byte 13. Zero-filling lets the magic be compared even if the file is shorter
    // than that.
    std::uint8_t head[17] = {};
    if (fileSize < 0)
        return kBvfReadError;
    if (fileSize == 0)
        return fault(kBvfReadError, Kind::Empty, Part::Header);
    if (!readExactly(file.get(), head, sizeof head))
        return fault(kBvfReadError, std::memcmp(head + 1, "VFA", 3) == 0 ? Kind::EndsEarly : Kind::NoMagic,
            Part::Header);
    std::memcpy(magic, head, 4);
    magic[4] = '\0';
    if (std::memcmp(magic + 1, "VFA", 3) != 0)
        return fault(kBvfReadError, Kind::NoMagic, Part::Header);
    int version = 0;
    if (const int status = readVersionField(reinterpret_cast<const char*>(head + 4), &version);
        status != kBvfOk)
        return status;
    // Reset only once the header is accepted, so the earlier failures leave the caller's info
    // untouched.
    info = BvfBookInfo {};
    if (!seekTo(file.get(), be32(head + 13)))
        return fault(kBvfReadError, Kind::Damaged, Part::Header);
    // Every failure of the block becomes kBvfReadError: a digest mismatch arrives as -127 and
    // leaves as -4, while the fault note keeps the detail.
    if (readInfoBlock(file.get(), fileSize, version, info) != kBvfOk)
        return kBvfReadError;
    return kBvfOk;
}
