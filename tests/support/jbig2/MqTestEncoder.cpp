// The MQ encoder of the test writer. Its probability table is written out here again (row: Qe,
// NMPS, NLPS, SWITCH) rather than shared with the decoder, so a copying slip shows as a mismatch.
#include "tests/support/jbig2/MqTestEncoder.h"

namespace testjbig2 {
namespace {

// Turns a series of binary decisions into MQ-coded bytes, adapting a probability state for each
// context. encode narrows the interval that starts at c_ and is a_ wide, renormalise doubles it
// back to at least 0x8000, and byteOut moves finished bits into out_ when ct_ reaches 0. finish
// flushes the registers and must come once, after the last decision; a new stream needs a new
// object.
struct Row {
    std::uint32_t qe;
    std::uint8_t nmps;
    std::uint8_t nlps;
    std::uint8_t switchMps;
};

// States start at row 0 and follow these links, so they never reach row 46, which leads only to
// itself.
constexpr Row kRows[47] = {
    { 0x5601, 1, 1, 1 },
    { 0x3401, 2, 6, 0 },
    { 0x1801, 3, 9, 0 },
    { 0x0AC1, 4, 12, 0 },
    { 0x0521, 5, 29, 0 },
    { 0x0221, 38, 33, 0 },
    { 0x5601, 7, 6, 1 },
    { 0x5401, 8, 14, 0 },
    { 0x4801, 9, 14, 0 },
    { 0x3801, 10, 14, 0 },
    { 0x3001, 11, 17, 0 },
    { 0x2401, 12, 18, 0 },
    { 0x1C01, 13, 20, 0 },
    { 0x1601, 29, 21, 0 },
    { 0x5601, 15, 14, 1 },
    { 0x5401, 16, 14, 0 },
    { 0x5101, 17, 15, 0 },
    { 0x4801, 18, 16, 0 },
    { 0x3801, 19, 17, 0 },
    { 0x3401, 20, 18, 0 },
    { 0x3001, 21, 19, 0 },
    { 0x2801, 22, 19, 0 },
    { 0x2401, 23, 20, 0 },
    { 0x2201, 24, 21, 0 },
    { 0x1C01, 25, 22, 0 },
    { 0x1801, 26, 23, 0 },
    { 0x1601, 27, 24, 0 },
    { 0x1401, 28, 25, 0 },
    { 0x1201, 29, 26, 0 },
    { 0x1101, 30, 27, 0 },
    { 0x0AC1, 31, 28, 0 },
    { 0x09C1, 32, 29, 0 },
    { 0x08A1, 33, 30, 0 },
    { 0x0521, 34, 31, 0 },
    { 0x0441, 35, 32, 0 },
    { 0x02A1, 36, 33, 0 },
    { 0x0221, 37, 34, 0 },
    { 0x0141, 38, 35, 0 },
    { 0x0111, 39, 36, 0 },
    { 0x0085, 40, 37, 0 },
    { 0x0049, 41, 38, 0 },
    { 0x0025, 42, 39, 0 },
    { 0x0015, 43, 40, 0 },
    { 0x0009, 44, 41, 0 },
    { 0x0005, 45, 42, 0 },
    { 0x0001, 45, 43, 0 },
    { 0x5601, 46, 46, 0 },
};

} // namespace

// Contexts must be below 65536, as encode does not check them.
MqTestEncoder::MqTestEncoder()
    : out_(1, 0) // the byte before the first: B starts at 0, so CT starts at 12
    , index_(65536, 0)
    , mps_(65536, 0)
{
}

void MqTestEncoder::encode(std::uint32_t context, int bit)
{
    const Row& row = kRows[index_[context]];
    const std::uint32_t qe = row.qe;
    a_ -= qe;
    if (bit == mps_[context]) {
        // Still wide enough: no shift, and the state does not adapt.
        if ((a_ & 0x8000) != 0) {
            c_ += qe;
            return;
        }
        // The more probable symbol takes the larger part. A first bit of 0 leaves 0x29FF against
        // 0x5601, so a_ becomes 0x5601 and c_ stays.
        if (a_ < qe)
            a_ = qe;
        else
            c_ += qe;
        index_[context] = row.nmps;
    } else {
        // The mirror case: the smaller part is kept, so a_ is below 0x8000 and needs a shift.
        if (a_ < qe)
            c_ += qe;
        else
            a_ = qe;
        if (row.switchMps)
            mps_[context] = static_cast<std::uint8_t>(1 - mps_[context]);
        index_[context] = row.nlps;
    }
    renormalise();
}

void MqTestEncoder::renormalise()
{
    // A width of 0x29FF takes two doublings, to 0xA7FC.
    do {
        a_ <<= 1;
        c_ <<= 1;
        --ct_;
        if (ct_ == 0)
            byteOut();
    } while ((a_ & 0x8000) == 0);
}

void MqTestEncoder::byteOut()
{
    std::uint8_t& b = out_.back();
    // After 0xFF only seven new bits are taken; the byte's top bit receives any carry, which
    // therefore cannot run back through the 0xFF.
    if (b == 0xFF) {
        out_.push_back(static_cast<std::uint8_t>(c_ >> 20));
        c_ &= 0xFFFFF;
        ct_ = 7;
        return;
    }
    // Bit 27, the carry, is clear.
    if (c_ < 0x8000000) {
        out_.push_back(static_cast<std::uint8_t>(c_ >> 19));
        c_ &= 0x7FFFF;
        ct_ = 8;
        return;
    }
    ++b; // the carry
    // The carry itself can make 0xFF, so the seven-bit rule applies again, with the used carry
    // masked off first. No branch touches b after push_back, which may move the buffer.
    if (b == 0xFF) {
        c_ &= 0x7FFFFFF;
        out_.push_back(static_cast<std::uint8_t>(c_ >> 20));
        c_ &= 0xFFFFF;
        ct_ = 7;
    } else {
        out_.push_back(static_cast<std::uint8_t>(c_ >> 19));
        c_ &= 0x7FFFF;
        ct_ = 8;
    }
}

std::vector<std::uint8_t> MqTestEncoder::finish()
{
    // Set as many low bits of C as keep it inside the final interval.
    const std::uint32_t top = c_ + a_;
    // On an unused encoder this gives 0xFFFF, past the top of 0x8000, so it drops to 0x7FFF.
    c_ |= 0xFFFF;
    if (c_ >= top)
        c_ -= 0x8000;
    // Brings the waiting bits to the output position; the second shift uses the count byteOut has
    // just set.
    c_ <<= ct_;
    byteOut();
    c_ <<= ct_;
    byteOut();
    // Leaves out the placeholder byte from the constructor.
    std::vector<std::uint8_t> bytes(out_.begin() + 1, out_.end());
    // A last 0xFF is dropped, as the marker brings its own.
    if (!bytes.empty() && bytes.back() == 0xFF)
        bytes.pop_back();
    bytes.push_back(0xFF);
    bytes.push_back(0xAC);
    return bytes;
}

} // namespace testjbig2
