// The layout of an entry in a book container, shared by the reader and the writer: a tag byte, a
// word not interpreted, the entry header block (48 bytes, or 56 from version 2.20) that carries
// the entry's digest field, the stored size (below 2.20 only), then the data. The block's other
// bytes are written as zeros and not interpreted.
#pragma once

#include <cstdint>

constexpr std::uint8_t kEntryTag = 0x20;
constexpr int kEntryHeaderBlockOffset = 5;
constexpr int kEntryHeaderBlockBytes = 48;
constexpr int kEntryHeaderBlockBytesWithVolumes = 56;
// Where the digest field (kind byte, then 20 bytes) sits inside the entry header block.
constexpr int kEntryDigestOffsetInBlock = 0;
constexpr int kEntryStoredSizeOffset = 53;
constexpr int kEntryDataOffset = 57;
constexpr int kEntryDataOffsetWithVolumes = 61;
// The first container version whose entries are found through volumes.
constexpr int kVolumeVersion = 220;

inline int entryDataOffset(int version)
{
    return version >= kVolumeVersion ? kEntryDataOffsetWithVolumes : kEntryDataOffset;
}

inline int entryHeaderBlockBytes(int version)
{
    return version >= kVolumeVersion ? kEntryHeaderBlockBytesWithVolumes : kEntryHeaderBlockBytes;
}
