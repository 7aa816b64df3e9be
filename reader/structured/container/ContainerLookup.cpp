/*
 * Resolves entry names to indexes into the directory's entry table and answers every data request
 * through that index. Named requests run in a fixed order: find the entry, check its header, which
 * also loads its stored digest, then compare that digest with the data before any bytes count as
 * delivered. The outcome is kept per entry in the directory's states, so a digest is computed once
 * and a mismatch is final for that context. All functions share one file handle and its position,
 * which is why each read is preceded by its own seek.
 */
#include "reader/structured/container/ContainerLookup.h"

#include "reader/structured/container/BvfStatus.h"
#include "reader/structured/container/ContainerFormat.h"
#include "reader/structured/container/EntryHeaderLayout.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Process-wide rather than per context, hence atomic. It is raised before each data read, so a
// read that fails is counted as well; header and directory reads are not.
std::atomic<std::uint64_t> dataReads { 0 };
// Entry data is verified in pieces of this size, each digested right after it was read. The piece
// is read straight from the file into the memory the digest reads, so it is kept small enough to
// stay in a processor's second-level cache, and large enough that the reads are few.
constexpr std::size_t kVerifyPiece = 128 * 1024;

// Hash and length are compared first, so most entries are rejected without touching their
// characters. The characters are then compared from the end, where names with a common beginning
// differ soonest. An entry without a name matches nothing.
bool sameName(const BvfDirEntry& entry, const char* name, std::size_t length, std::uint8_t hash)
{
    if (entry.name == nullptr || entry.nameHash != hash || entry.nameLength != length)
        return false;
    for (std::size_t i = length; i-- > 0;) {
        if (entry.name[i] != name[i])
            return false;
    }
    return true;
}

// Changes only A to Z and leaves other bytes alone, so the result does not depend on the locale.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Takes the text after the last dot: "a.b.txt" gives "txt". A name with no dot, or one that ends
// in a dot, has the empty extension, which must itself be in the directory's list to be found. The
// comparison is case-sensitive.
int extensionIndex(const BvfDirectory& dir, const char* name, std::size_t length)
{
    const char* dot = std::strrchr(name, '.');
    std::string extension;
    if (dot != nullptr && static_cast<std::size_t>(dot - name) + 1 < length)
        extension.assign(dot + 1, name + length);
    for (std::size_t i = 0; i < dir.extensions.size(); ++i) {
        if (dir.extensions[i] == extension)
            return static_cast<int>(i);
    }
    return -1;
}

// The primitive under every read: count = min(length, data length - offset) bytes at offset.
int readData(BvfContext& ctx, int index, std::uint64_t offset, std::uint64_t length, std::uint8_t* buffer,
    std::uint64_t* count)
{
    const BvfDirEntry& entry = ctx.directory.entries[static_cast<std::size_t>(index)];
    // An offset equal to the data length is accepted and yields zero bytes; a record with an empty
    // body at the very end of an entry depends on this.
    if (offset > entry.dataLength)
        return kBvfBadArgument;
    const std::uint64_t available = entry.dataLength - offset;
    const std::uint64_t wanted = length < available ? length : available;
    if (!seekTo(ctx.file.get(),
            std::int64_t(entry.headerOffset) + entryDataOffset(ctx.version) + std::int64_t(offset)))
        return kBvfReadError;
    ++dataReads;
    if (!readExactly(ctx.file.get(), buffer, static_cast<std::size_t>(wanted)))
        return kBvfReadError;
    *count = wanted;
    return kBvfOk;
}

// Must succeed before verifyEntry runs, because it fills the digest that verifyEntry compares
// against. The work is done once per entry; after a failure headerValidated stays false, so the
// next call reads the header again.
int checkEntryHeader(BvfContext& ctx, int index)
{
    BvfEntryState& state = ctx.directory.states[static_cast<std::size_t>(index)];
    if (state.headerValidated)
        return kBvfOk;
    const BvfDirEntry& entry = ctx.directory.entries[static_cast<std::size_t>(index)];
    const int blockBytes = entryHeaderBlockBytes(ctx.version);
    std::uint8_t head[kEntryHeaderBlockOffset + kEntryHeaderBlockBytesWithVolumes + 4];
    // Below version 2.20 this is 5 + 48 + 4 = 57 bytes, including the stored size; from 2.20 on it
    // is 5 + 56 = 61. Both equal the offset at which the entry's data starts, and the array is
    // sized for the larger block plus the size field.
    const std::size_t wanted = kEntryHeaderBlockOffset + blockBytes + (ctx.version < kVolumeVersion ? 4 : 0);
    if (!seekTo(ctx.file.get(), entry.headerOffset) || !readExactly(ctx.file.get(), head, wanted)
        || head[0] != kEntryTag)
        return kBvfReadError;
    const std::uint8_t* field = head + kEntryHeaderBlockOffset + kEntryDigestOffsetInBlock;
    state.digest.kind = field[0];
    std::memcpy(state.digest.bytes, field + 1, kDigestBytes);
    // Only the older layout repeats the size in the entry itself, big-endian at byte 53. It must
    // agree with the directory, since all later bounds use the directory's value.
    if (ctx.version < kVolumeVersion) {
        const std::uint8_t* s = head + kEntryStoredSizeOffset;
        const std::uint32_t stored = (std::uint32_t(s[0]) << 24) | (std::uint32_t(s[1]) << 16)
            | (std::uint32_t(s[2]) << 8) | std::uint32_t(s[3]);
        if (stored != entry.dataLength)
            return kBvfReadError;
    }
    state.headerValidated = true;
    return kBvfOk;
}

// Verifies the entry's digest over its whole data, read into the buffer when one is given (it
// must hold the whole data) or else through the container's verification piece. Either way the
// data is read in sequential pieces from one seek, each digested while it is still in the
// processor's cache; nothing is cleared before it is read into.
int verifyEntry(BvfContext& ctx, int index, std::uint8_t* buffer)
{
    BvfEntryState& state = ctx.directory.states[static_cast<std::size_t>(index)];
    const BvfDirEntry& entry = ctx.directory.entries[static_cast<std::size_t>(index)];
    // An unknown digest kind is refused, so such an entry cannot be read at all. Its state stays
    // unverified, as no comparison took place.
    if (state.digest.kind != kDigestSha1 && state.digest.kind != kDigestCrc)
        return kBvfReadError;
    DigestAccumulator digest(state.digest.kind);
    static const std::uint8_t zeros[2] = { 0, 0 };
    // The stored digest covers two zero bytes ahead of the data, so leaving them out would make
    // every entry fail. An empty entry is digested over these two bytes alone.
    digest.add(zeros, 2);
    // Allocated on first need and then kept in the context for later entries.
    if (buffer == nullptr && !ctx.verifyPiece) {
        ctx.verifyPiece.reset(new (std::nothrow) std::uint8_t[kVerifyPiece]);
        if (!ctx.verifyPiece)
            return kBvfNoMemory;
    }
    if (!seekTo(ctx.file.get(), std::int64_t(entry.headerOffset) + entryDataOffset(ctx.version)))
        return kBvfReadError;
    const std::uint64_t size = entry.dataLength;
    std::uint64_t wanted = 0;
    for (std::uint64_t offset = 0; offset < size; offset += wanted) {
        // The last piece is whatever remains: 300 KiB is read as 128, 128 and 44 KiB.
        wanted = size - offset < kVerifyPiece ? size - offset : kVerifyPiece;
        std::uint8_t* into = buffer != nullptr ? buffer + offset : ctx.verifyPiece.get();
        ++dataReads;
        if (!readExactly(ctx.file.get(), into, static_cast<std::size_t>(wanted)))
            return kBvfReadError;
        digest.add(into, static_cast<std::size_t>(wanted));
    }
    // Only a real mismatch marks the entry as failed. The seek and read errors above leave it
    // unverified, so a later call may try again.
    if (!entryDigestMatches(state.digest, digest.result())) {
        state.verification = kEntryFailed;
        return kBvfReadError;
    }
    state.verification = kEntryVerified;
    return kBvfOk;
}

// Makes sure the entry is verified before a record operation, streaming its data when needed.
int ensureVerified(BvfContext& ctx, int index)
{
    const BvfEntryState& state = ctx.directory.states[static_cast<std::size_t>(index)];
    if (state.verification == kEntryFailed)
        return kBvfReadError;
    if (state.verification == kEntryUnverified && verifyEntry(ctx, index, nullptr) != kBvfOk)
        return kBvfReadError;
    return kBvfOk;
}

} // namespace

std::uint64_t bvfDataReadCount()
{
    return dataReads.load();
}

// Returns an index or a status through one int, told apart by sign, so callers test for a value
// below zero.
int bvfPrepareEntry(BvfContext& ctx, const char* name)
{
    const int index = bvfFindEntry(ctx, name);
    if (index < 0)
        return index;
    const int status = checkEntryHeader(ctx, index);
    return status == kBvfOk ? index : status;
}

int bvfLoadVolume(BvfContext& ctx, int volume)
{
    BvfVolume& v = ctx.directory.volumes[static_cast<std::size_t>(volume)];
    if (v.loaded)
        return kBvfOk;
    // readDirectoryBlock reads from the current file position, so the seek has to come first.
    if (!seekTo(ctx.file.get(), v.directoryOffset))
        return kBvfReadError;
    return readDirectoryBlock(ctx, volume);
}

// Remembers the last successful lookup, which spares a run of operations on one entry the search.
// Failed lookups are not remembered. An extension the directory does not list gives
// kBvfInconsistent, while a missing name under a listed extension gives kBvfOpenFailed.
int bvfFindEntry(BvfContext& ctx, const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return kBvfBadArgument;
    BvfDirectory& dir = ctx.directory;
    const std::size_t length = std::strlen(name);
    const std::uint8_t hash = bvfNameHash(name, length);
    if (dir.cachedIndex >= 0 && dir.cachedHash == hash && dir.cachedName.size() == length
        && std::memcmp(dir.cachedName.data(), name, length) == 0)
        return dir.cachedIndex;

    int found = -1;
    if (ctx.version < kVolumeVersion) {
        for (int i = 0; i < dir.entryCount && found < 0; ++i) {
            if (sameName(dir.entries[static_cast<std::size_t>(i)], name, length, hash))
                found = i;
        }
    } else {
        const int extension = extensionIndex(dir, name, length);
        if (extension < 0)
            return kBvfInconsistent;
        for (std::size_t v = 0; v < dir.volumes.size() && found < 0; ++v) {
            const BvfVolume& volume = dir.volumes[v];
            // Each volume covers one extension and an inclusive range of name hashes, so volumes
            // that cannot hold the name are skipped without loading their directories.
            if (volume.extensionIndex != extension || hash < volume.hashLow || hash > volume.hashHigh)
                continue;
            const int status = bvfLoadVolume(ctx, static_cast<int>(v));
            if (status != kBvfOk)
                return status;
            // The entry range is read through the reference after loading, not before, because
            // loading the volume is what makes its entries available.
            for (int i = volume.firstEntry; i < volume.firstEntry + volume.entryCount; ++i) {
                if (sameName(dir.entries[static_cast<std::size_t>(i)], name, length, hash)) {
                    found = i;
                    break;
                }
            }
        }
    }
    if (found < 0)
        return kBvfOpenFailed;
    dir.cachedIndex = found;
    dir.cachedName.assign(name, length);
    dir.cachedHash = hash;
    return found;
}

// The buffer must hold the entry's whole data. On first use, one pass both fills and verifies it,
// so after a mismatch it already contains bytes that the caller must ignore.
int bvfReadWholeEntry(BvfContext& ctx, const char* name, std::uint8_t* buffer)
{
    const int index = bvfPrepareEntry(ctx, name);
    if (index < 0)
        return index;
    const BvfEntryState& state = ctx.directory.states[static_cast<std::size_t>(index)];
    if (state.verification == kEntryFailed)
        return kBvfReadError;
    if (state.verification == kEntryUnverified)
        return verifyEntry(ctx, index, buffer);
    // Reached only for an entry verified earlier; the data is read again but not digested again.
    const std::uint32_t size = ctx.directory.entries[static_cast<std::size_t>(index)].dataLength;
    std::uint64_t count = 0;
    if (readData(ctx, index, 0, size, buffer, &count) != kBvfOk || count != size)
        return kBvfReadError;
    return kBvfOk;
}

int bvfVerifyWholeEntry(BvfContext& ctx, const char* name)
{
    const int index = bvfPrepareEntry(ctx, name);
    if (index < 0)
        return index;
    const std::uint8_t verification = ctx.directory.states[static_cast<std::size_t>(index)].verification;
    if (verification != kEntryUnverified)
        return verification == kEntryVerified ? kBvfOk : kBvfReadError;
    return verifyEntry(ctx, index, nullptr);
}

int bvfReadEntryAtOffset(BvfContext& ctx, const char* name, std::int64_t offset, std::int64_t length,
    std::int64_t* count, std::uint8_t* buffer)
{
    const int index = bvfPrepareEntry(ctx, name);
    if (index < 0)
        return index;
    const BvfEntryState& state = ctx.directory.states[static_cast<std::size_t>(index)];
    const std::uint64_t size = ctx.directory.entries[static_cast<std::size_t>(index)].dataLength;
    if (state.verification == kEntryFailed)
        return kBvfReadError;
    // Reading at the very end is allowed and delivers nothing. A length past the end is shortened:
    // with 100 bytes of data, offset 90 and length 50 deliver 10.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > size || length < 0)
        return kBvfBadArgument;
    const std::uint64_t available = size - static_cast<std::uint64_t>(offset);
    const std::uint64_t wanted
        = static_cast<std::uint64_t>(length) < available ? static_cast<std::uint64_t>(length) : available;
    // The digest covers the whole entry, so even a small range needs all of it read once. Holding
    // it in memory lets the range be copied out without a second read.
    if (state.verification == kEntryUnverified) {
        // The size comes from a directory bounded by the file, so size + 1 cannot wrap.
        std::unique_ptr<std::uint8_t[]> whole(new (std::nothrow) std::uint8_t[size + 1]);
        if (whole) {
            if (verifyEntry(ctx, index, whole.get()) != kBvfOk)
                return kBvfReadError;
            if (wanted > 0)
                std::memcpy(buffer, whole.get() + offset, static_cast<std::size_t>(wanted));
            *count = static_cast<std::int64_t>(wanted);
            return kBvfOk;
        }
        // Without memory for the whole entry, it is verified piece by piece and the range is then
        // read separately below.
        if (verifyEntry(ctx, index, nullptr) != kBvfOk)
            return kBvfReadError;
    }
    std::uint64_t delivered = 0;
    const int status = readData(ctx, index, static_cast<std::uint64_t>(offset), wanted, buffer, &delivered);
    if (status != kBvfOk)
        return status;
    *count = static_cast<std::int64_t>(delivered);
    return kBvfOk;
}

// Returns the record's full size, its 6-byte header included. The last record measured is cached
// with its header, and the entry is verified before that cache is consulted.
int bvfMeasureRecord(BvfContext& ctx, const char* name, std::int64_t offset)
{
    const int index = bvfPrepareEntry(ctx, name);
    if (index < 0)
        return index;
    if (ensureVerified(ctx, index) != kBvfOk)
        return kBvfReadError;
    BvfDirectory& dir = ctx.directory;
    if (dir.recordEntry == index && dir.recordOffset == offset)
        return static_cast<int>(dir.recordSize);
    const std::uint64_t size = dir.entries[static_cast<std::size_t>(index)].dataLength;
    // The sign is tested before the cast: -1 would become the largest 64-bit value, and adding 6
    // would wrap it to 5.
    if (offset < 0 || static_cast<std::uint64_t>(offset) + 6 > size)
        return kBvfReadError;
    std::uint8_t header[6];
    std::uint64_t count = 0;
    const int status = readData(ctx, index, static_cast<std::uint64_t>(offset), 6, header, &count);
    if (status != kBvfOk)
        return status;
    // The length is big-endian after a two-byte tag and counts only the body: 00 00 01 00 is 256,
    // giving a record size of 262.
    const std::uint32_t length = (std::uint32_t(header[2]) << 24) | (std::uint32_t(header[3]) << 16)
        | (std::uint32_t(header[4]) << 8) | std::uint32_t(header[5]);
    // In 64 bits, so a huge length cannot wrap around to a small record end.
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + 6 + length;
    if (static_cast<std::int32_t>(length) < 0 || end > size)
        return kBvfReadError;
    dir.recordEntry = index;
    dir.recordOffset = offset;
    dir.recordSize = std::int64_t(length) + 6;
    std::memcpy(dir.recordHeader, header, 6);
    return static_cast<int>(dir.recordSize);
}

int bvfCopyRecord(BvfContext& ctx, const char* name, std::int64_t offset, std::uint8_t* buffer)
{
    const int size = bvfMeasureRecord(ctx, name, offset);
    // A read error from measuring, which includes a record that does not fit its entry, is
    // reported as kBvfInconsistent here; other statuses pass through.
    if (size < 0)
        return size == kBvfReadError ? kBvfInconsistent : size;
    // A successful measurement leaves this record in the cache, so its entry index and header are
    // taken from there and only the body is read. The buffer must hold the measured size.
    const int index = ctx.directory.recordEntry;
    std::memcpy(buffer, ctx.directory.recordHeader, 6);
    std::uint64_t count = 0;
    return readData(ctx, index, static_cast<std::uint64_t>(offset) + 6, static_cast<std::uint64_t>(size) - 6,
        buffer + 6, &count);
}

// The pointers added are those held by the directory entries, not copies of the text. The result
// is the size of the vector, so anything already in it is counted too.
int bvfCollectNames(BvfContext& ctx, const char* pattern, std::vector<const char*>& names)
{
    BvfDirectory& dir = ctx.directory;
    const std::size_t patternLength = pattern ? std::strlen(pattern) : 0;
    if (ctx.version < kVolumeVersion) {
        for (int i = 0; i < dir.entryCount; ++i) {
            const BvfDirEntry& entry = dir.entries[static_cast<std::size_t>(i)];
            if (entry.name == nullptr)
                continue;
            bool match = false;
            if (patternLength == 0) {
                // An entry name must be longer than the pattern so that tail[-1], the dot, lies
                // inside it. For "BOOK.TXT" and "txt" the tail starts at index 5 and the dot is at
                // 4.
                match = std::strchr(entry.name, '.') == nullptr;
            } else if (entry.nameLength > patternLength) {
                const char* tail = entry.name + entry.nameLength - patternLength;
                match = tail[-1] == '.';
                for (std::size_t k = 0; match && k < patternLength; ++k)
                    match = lowerAscii(tail[k]) == pattern[k];
            }
            if (match)
                names.push_back(entry.name);
        }
        return static_cast<int>(names.size());
    }
    for (std::size_t v = 0; v < dir.volumes.size(); ++v) {
        const BvfVolume& volume = dir.volumes[v];
        if (volume.extensionIndex >= dir.extensions.size())
            continue;
        const std::string& extension = dir.extensions[volume.extensionIndex];
        bool chosen = false;
        if (patternLength == 0) {
            chosen = extension.empty();
        } else if (!extension.empty() && extension.size() <= patternLength) {
            chosen = true;
            for (std::size_t k = 0; chosen && k < extension.size(); ++k)
                chosen = lowerAscii(extension[k]) == pattern[k];
        }
        // The loop goes on after a match, since several volumes may share an extension.
        if (!chosen)
            continue;
        const int status = bvfLoadVolume(ctx, static_cast<int>(v));
        if (status != kBvfOk) {
            // A volume that fails to load discards the names gathered so far, so no partial list
            // is returned.
            names.clear();
            return status;
        }
        for (int i = volume.firstEntry; i < volume.firstEntry + volume.entryCount; ++i)
            names.push_back(dir.entries[static_cast<std::size_t>(i)].name);
    }
    return static_cast<int>(names.size());
}

// Below version 2.20 the first entry in directory order whose name ends in ".bvf" is taken. From
// 2.20 on it is the first entry of the first volume with that extension, and only that volume is
// loaded.
int bvfFindMainDocument(BvfContext& ctx, const char** name)
{
    BvfDirectory& dir = ctx.directory;
    if (ctx.version < kVolumeVersion) {
        for (int i = 0; i < dir.entryCount; ++i) {
            const BvfDirEntry& entry = dir.entries[static_cast<std::size_t>(i)];
            if (entry.name && entry.nameLength >= 4
                && std::memcmp(entry.name + entry.nameLength - 4, ".bvf", 4) == 0) {
                *name = entry.name;
                return kBvfOk;
            }
        }
        return kBvfInconsistent;
    }
    int extension = -1;
    for (std::size_t i = 0; i < dir.extensions.size() && extension < 0; ++i) {
        if (dir.extensions[i] == "bvf")
            extension = static_cast<int>(i);
    }
    for (std::size_t v = 0; extension >= 0 && v < dir.volumes.size(); ++v) {
        if (dir.volumes[v].extensionIndex != extension)
            continue;
        const int status = bvfLoadVolume(ctx, static_cast<int>(v));
        if (status != kBvfOk)
            return status;
        // The first matching volume decides the result: if it is empty, later volumes are not
        // tried.
        if (dir.volumes[v].entryCount == 0)
            return kBvfInconsistent;
        *name = dir.entries[static_cast<std::size_t>(dir.volumes[v].firstEntry)].name;
        return *name ? kBvfOk : kBvfInconsistent;
    }
    return kBvfInconsistent;
}
