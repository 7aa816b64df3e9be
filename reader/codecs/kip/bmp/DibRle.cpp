// RLE8 and RLE4 pixel arrays. Decoding reads the codes pair by pair and writes only inside the
// rows it was given: runs and literals are cut at the row's width, moves at the last column, and
// rows below the last end the picture. Rows run in stored order (the bottom row first).
#include "reader/codecs/kip/bmp/DibRle.h"

#include "reader/codecs/kip/bmp/DibLayout.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Where the next pixel goes; the column stays within 0..width and the row within 0..height.
class RleTarget {
public:
    // Borrows `bits` for the length of one decode and starts at row 0, column 0. The bit count
    // only chooses between packed half bytes (4) and whole bytes, and sets the stride.
    RleTarget(std::uint8_t* bits, std::int32_t width, std::int32_t height, unsigned bitCount) noexcept
        : bits_(bits)
        , width_(width)
        , height_(height)
        , isNibbles_(bitCount == 4)
        , stride_(static_cast<std::size_t>(dibStride(width, bitCount)))
    {
    }

    bool isDone() const noexcept { return row_ >= height_; }

    // Sets one pixel and steps right. A pixel beyond the width is dropped and the column stays, so
    // a long run never wraps into the next row. The row is not checked here: decodeRle tests
    // isDone() before each code, and put() never changes the row.
    void put(std::uint8_t value) noexcept
    {
        if (column_ < width_) {
            std::uint8_t* row = bits_ + static_cast<std::size_t>(row_) * stride_;
            // At 4 bits an even column is the high half of its byte: x = 5 sets the low half of
            // row[2] and keeps the high half, which holds pixel 4.
            const auto x = static_cast<std::size_t>(column_);
            if (!isNibbles_)
                row[x] = value;
            else if (x % 2 == 0)
                row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0x0F) | value << 4);
            else
                row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & 0xF0) | value);
            ++column_;
        }
    }

    void endRow() noexcept
    {
        ++row_;
        column_ = 0;
    }

    // Both offsets are bytes from 0 to 255, so a move only goes right and down the stored rows.
    // With width 10, column 7 and dx 5 the column becomes 9; a row of height or more makes
    // isDone() true.
    void move(int dx, int dy) noexcept
    {
        column_ = column_ + dx > width_ - 1 ? width_ - 1 : column_ + dx;
        row_ = row_ + dy > height_ ? height_ : row_ + dy;
    }

private:
    std::uint8_t* bits_;
    std::int32_t width_;
    std::int32_t height_;
    bool isNibbles_;
    std::size_t stride_;
    std::int32_t row_ = 0;
    std::int32_t column_ = 0;
};

// The coded bytes, taken one at a time; reading past the end fails.
class CodedBytes {
public:
    CodedBytes(const std::uint8_t* data, std::size_t size) noexcept
        : data_(data)
        , size_(size)
    {
    }

    // At the end `byte` keeps its old value, so callers must test the result before using it.
    bool next(int& byte) noexcept
    {
        if (at_ >= size_)
            return false;
        byte = data_[at_++];
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// 0 when the rows are done or the picture ends, `truncated` when the codes end first.
int decodeRle(CodedBytes& stream, RleTarget& target, bool isNibbles, int truncated) noexcept
{
    int first = 0;
    int second = 0;
    // Tested before each pair, so once the last row has been ended the picture is complete even
    // without a 0, 1 code, and any codes after it are ignored.
    while (!target.isDone()) {
        if (!stream.next(first) || !stream.next(second))
            return truncated;
        if (first > 0) {
            // At 4 bits the value byte holds two pixels used in turn, high half first: 5, 0x3A
            // sets 3, A, 3, A, 3.
            for (int i = 0; i < first; ++i)
                target.put(static_cast<std::uint8_t>(!isNibbles ? second
                        : i % 2 == 0                            ? second >> 4
                                                                : second & 0x0F));
        } else if (second == 0) {
            target.endRow();
        } else if (second == 1) {
            return 0;
        } else if (second == 2) {
            int dx = 0;
            int dy = 0;
            if (!stream.next(dx) || !stream.next(dy))
                return truncated;
            // The pixels jumped over are not written and keep what `bits` held before.
            target.move(dx, dy);
        } else {
            // The count is in pixels, not bytes: 5 literals take 3 bytes in RLE4 and 5 in RLE8.
            const int bytes = isNibbles ? (second + 1) / 2 : second;
            int pixels = second;
            // The loop also takes the padding byte of an odd stretch, 4 bytes for those 3, because
            // the next pair would otherwise be read one byte off.
            for (int i = 0; i < bytes + bytes % 2; ++i) {
                int byte = 0;
                if (!stream.next(byte))
                    return truncated;
                if (i >= bytes)
                    continue;
                if (!isNibbles) {
                    target.put(static_cast<std::uint8_t>(byte));
                    continue;
                }
                target.put(static_cast<std::uint8_t>(byte >> 4));
                // Each byte uses up two pixels, but an odd count leaves the last low half unused:
                // with 5 pixels the third byte sets only its high half.
                if (--pixels > 0)
                    target.put(static_cast<std::uint8_t>(byte & 0x0F));
                --pixels;
            }
        }
    }
    return 0;
}

} // namespace

int decodeRle8(const std::uint8_t* coded, std::size_t size, std::uint8_t* bits, std::int32_t width,
    std::int32_t height) noexcept
{
    CodedBytes stream(coded, size);
    RleTarget target(bits, width, height, 8);
    return decodeRle(stream, target, false, 1);
}

int decodeRle4(const std::uint8_t* coded, std::size_t size, std::uint8_t* bits, std::int32_t width,
    std::int32_t height) noexcept
{
    CodedBytes stream(coded, size);
    RleTarget target(bits, width, height, 4);
    return decodeRle(stream, target, true, 2);
}

std::uint64_t rleMostPixels(std::uint64_t codedBytes) noexcept
{
    // The division comes first, so an odd last byte counts for nothing: 7 bytes give 3 pairs and
    // 765 pixels.
    return codedBytes / 2 * kRleLongestRun;
}

// Codes into a separate buffer and touches the DIB only after the whole picture has proved
// shorter, so each early return leaves it as it was.
int encodeRle8(std::uint8_t* dib) noexcept
{
    const auto width = static_cast<std::int32_t>(readLe32(dib + kDibWidth));
    const auto height = static_cast<std::int32_t>(readLe32(dib + kDibHeight));
    // The sizes are compared as signed numbers, so a negative height is turned away here too,
    // before it enters the size computations below.
    if (readLe16(dib + kDibBitCount) != 8 || readLe32(dib + kDibCompression) != kDibUncompressed || width < 4
        || height < 4)
        return 0;
    const auto stride = static_cast<std::size_t>(dibStride(width, 8));
    const std::size_t plainBytes = static_cast<std::size_t>(height) * stride;
    std::uint8_t* bits = dib + dibBitsOffset(dib);
    std::vector<std::uint8_t> coded;
    try {
        // Reserving the full bound now means the later push_back calls never allocate, so nothing
        // can throw out of this noexcept function once coding has begun.
        coded.reserve(plainBytes);
    } catch (const std::bad_alloc&) {
        return 5;
    }
    // Never past plainBytes: the coded form must be shorter to replace the rows.
    auto push = [&](std::uint8_t a, std::uint8_t b) {
        // An 8 × 8 picture of one colour takes 8 × 4 + 2 = 34 bytes against 64 and is replaced; a
        // 4 × 4 one would need 18 against 16 and stays plain.
        if (coded.size() + 2 >= plainBytes)
            return false;
        coded.push_back(a);
        coded.push_back(b);
        return true;
    };
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(y) * stride;
        for (std::int32_t x = 0; x < width;) {
            std::int32_t run = 1;
            // The width test comes before the read, so runs stop at the row's end and padding is
            // never coded. 600 equal pixels become runs of 255, 255 and 90.
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            if (!push(static_cast<std::uint8_t>(run), row[x]))
                return 0;
            x += run;
        }
        if (!push(0, 0))
            return 0;
    }
    if (!push(0, 1))
        return 0;
    // The codes fit over the old rows because push() kept them shorter. Old pixel bytes remain
    // behind them, so the image size written below is what marks the end of the codes.
    std::memcpy(bits, coded.data(), coded.size());
    writeLe32(dib + kDibCompression, kDibRle8);
    writeLe32(dib + kDibImageSize, static_cast<std::uint32_t>(coded.size()));
    return 0;
}
