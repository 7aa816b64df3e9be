// The working core behind the container reader's operations: finding an entry by name (name
// hash, volumes, a one-entry cache), validating and verifying an entry on first use, reading it
// whole or at an offset, the tagged records inside an entry, listing by extension and finding the
// main document. Every function runs with the reader's busy word held.
#pragma once

#include "reader/structured/container/ContainerContext.h"

#include <cstdint>
#include <vector>

int bvfFindEntry(BvfContext& ctx, const char* name);
// The entry's index after its header was validated, or a status.
int bvfPrepareEntry(BvfContext& ctx, const char* name);
int bvfLoadVolume(BvfContext& ctx, int volume);
int bvfReadWholeEntry(BvfContext& ctx, const char* name, std::uint8_t* buffer);
// Verifies the entry unless that was done, without handing out its data.
int bvfVerifyWholeEntry(BvfContext& ctx, const char* name);
int bvfReadEntryAtOffset(BvfContext& ctx, const char* name, std::int64_t offset, std::int64_t length,
    std::int64_t* count, std::uint8_t* buffer);
int bvfMeasureRecord(BvfContext& ctx, const char* name, std::int64_t offset);
int bvfCopyRecord(BvfContext& ctx, const char* name, std::int64_t offset, std::uint8_t* buffer);
// Names matching the lower-cased pattern (null or empty: names without extension).
int bvfCollectNames(BvfContext& ctx, const char* pattern, std::vector<const char*>& names);
int bvfFindMainDocument(BvfContext& ctx, const char** name);

// How many times entry data has been read from a file by this process; a diagnostic that shows
// a failed entry is not read again.
std::uint64_t bvfDataReadCount();
