// Writing and reading the grid section of the extended CCF frame.
#include "reader/codecs/kip/coding/GridSection.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfStream.h"
#include "reader/codecs/kip/coding/SubsetTables.h"

#include <new>

namespace {

// Writes a block grid with each block's level values to the CCF stream, and reads it back into
// vectors the block decoder can use. The writer turns entry numbers into level lists through
// tables it rebuilds from m and n, so the reader needs no table. Both follow the same field order,
// and a failed read leaves an empty section. The side limit is 255 because each count is stored in
// one byte.
constexpr std::int32_t kMaxGridSide = 255;
constexpr std::uint8_t kMarker = 0xFF;
constexpr int kMarkerBytes = 3;

int fail() noexcept
{
    ccf_set_error_status(kCcfStatusFailure);
    return 1;
}

// The cast keeps the bit pattern, so a negative size survives the round trip; the block walk
// treats it as 0.
int writeSizes(std::int32_t count, const std::int16_t* sizes) noexcept
{
    for (std::int32_t i = 0; i < count; ++i) {
        if (ccf_stream_write(static_cast<std::uint16_t>(sizes[i]), 2) != 0)
            return 1;
    }
    return 0;
}

int readSizes(std::int32_t count, std::vector<std::int16_t>* sizes)
{
    sizes->resize(static_cast<std::size_t>(count));
    for (std::int16_t& size : *sizes) {
        std::uint16_t value = 0;
        if (ccf_stream_read(&value, 2, 2) != 0)
            return 1;
        size = static_cast<std::int16_t>(value);
    }
    return 0;
}

int readSection(GridSection* section)
{
    std::uint8_t columns = 0, rows = 0;
    if (ccf_stream_read_byte(&columns) != 0 || ccf_stream_read_byte(&rows) != 0)
        return 1;
    if (readSizes(columns, &section->widths) != 0 || readSizes(rows, &section->heights) != 0)
        return 1;
    // The markers directly follow the sizes, so a wrong column or row count will usually show up
    // here.
    for (int i = 0; i < kMarkerBytes; ++i) {
        std::uint8_t marker = 0;
        if (ccf_stream_read_byte(&marker) != 0 || marker != kMarker)
            return 1;
    }
    const std::size_t blocks = std::size_t { columns } * rows;
    section->counts.reserve(blocks);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::uint32_t k = 0;
        // The upper limit also makes the later narrowing of k to 16 bits lossless.
        if (ccf_stream_read(&k, 4, 4) != 0 || k < 1 || k > kMaxSubsetLevels)
            return 1;
        // Each level takes three bytes. Checking them all here lets the loop below ignore the
        // results of its reads, and keeps the level list from outgrowing the stream.
        if (ccf_stream_remaining() < std::uint64_t { k } * 3)
            return 1;
        section->counts.push_back(static_cast<std::uint16_t>(k));
        for (std::uint32_t j = 0; j < k; ++j) {
            std::uint8_t value = 0;
            ccf_stream_read_byte(&value);
            ccf_stream_skip(2);
            section->levels.push_back(value);
        }
    }
    return 0;
}

} // namespace

int ccf_write_grid_section(std::int32_t m, std::int32_t n, const BlockGrid& grid,
    const std::uint16_t* entries, std::size_t workSize, void* work) noexcept
{
    // Level values run up to m − 1 and are stored in one byte, hence the limit of 256.
    if (grid.columns < 0 || grid.columns > kMaxGridSide || grid.rows < 0 || grid.rows > kMaxGridSide
        || m > 256)
        return fail();
    const std::int32_t entryCount = subset_table_entries(n);
    const std::int32_t size = subset_table_size(n);
    if (entryCount == 0 || n < 2)
        return fail();
    std::vector<std::uint16_t> values, counts;
    std::vector<std::uint32_t> offsets;
    try {
        values.resize(static_cast<std::size_t>(size));
        counts.resize(static_cast<std::size_t>(entryCount));
        offsets.resize(static_cast<std::size_t>(entryCount));
    } catch (const std::bad_alloc&) {
        ccf_set_error_status(kCcfStatusNoMemory);
        return 1;
    }
    // The three tables share one entry order. For n = 8, entry 57 has count 4 and offset 148,
    // where levels 1, 2, 4, 6 stand; with m = 256 their values are 36, 73, 146, 219. All this is
    // built before the first byte is written.
    if (subset_level_table(m, n, values.data(), workSize, work) != 0
        || subset_table_counts(n, counts.data()) != 0 || subset_table_offsets(n, offsets.data()) != 0)
        return fail();
    if (ccf_stream_write_byte(static_cast<std::uint8_t>(grid.columns)) != 0
        || ccf_stream_write_byte(static_cast<std::uint8_t>(grid.rows)) != 0
        || writeSizes(grid.columns, grid.widths) != 0 || writeSizes(grid.rows, grid.heights) != 0)
        return fail();
    for (int i = 0; i < kMarkerBytes; ++i) {
        if (ccf_stream_write_byte(kMarker) != 0)
            return fail();
    }
    const std::int32_t blocks = grid.columns * grid.rows;
    for (std::int32_t b = 0; b < blocks; ++b) {
        const std::uint16_t entry = entries[b];
        // Entries are checked as they are reached, so a bad one leaves the earlier part of the
        // section already in the stream.
        if (entry >= entryCount)
            return fail();
        const std::uint16_t k = counts[entry];
        if (ccf_stream_write(k, 4) != 0)
            return fail();
        for (std::uint16_t j = 0; j < k; ++j) {
            const std::uint8_t record[3] = { static_cast<std::uint8_t>(values[offsets[entry] + j]), 0, 0 };
            if (ccf_stream_write_bytes(sizeof record, record) != 0)
                return fail();
        }
    }
    return 0;
}

// The section is cleared first and again on failure, so the caller never sees old or half-read
// lists. The stream position is not put back here.
int ccf_read_grid_section(GridSection* section) noexcept
{
    *section = GridSection {};
    try {
        if (readSection(section) != 0) {
            *section = GridSection {};
            return fail();
        }
    } catch (const std::bad_alloc&) {
        *section = GridSection {};
        ccf_set_error_status(kCcfStatusNoMemory);
        return 1;
    }
    return 0;
}

// The grid owns nothing: it holds only while the section lives and its size vectors are not
// resized.
BlockGrid grid_section_grid(const GridSection& section) noexcept
{
    return BlockGrid { static_cast<std::int32_t>(section.widths.size()), section.widths.data(),
        static_cast<std::int32_t>(section.heights.size()), section.heights.data() };
}
