// A uniform view of the element-wise members for table-driven tests: every member is run through
// one signature over 64-bit operand vectors, and its output is compared with an exact model.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace dsptest {

using Wide = __int128;
using Values = std::vector<std::int64_t>;

// How a member takes its operands: two arrays into a destination; a source and a
// source-and-destination array; a constant and a source into a destination; a constant and a
// source-and-destination array.
enum class Shape { TwoArrays, InPlace, Constant, ConstantInPlace };

struct Call {
    Values first; // first source, source, or the source-and-destination of a constant member
    Values second; // second source or source-and-destination (array shapes)
    std::int64_t constant = 0;
    int length = 0;
    int scale = 0;
};

struct Member {
    const char* name;
    int bits; // 16 or 32: the element type
    Shape shape;
    bool scaled;
    bool rounding; // when scaling down: halves up (true) or truncation
    // The exact element value from the operands in member order: (first[i], second[i]) for the array
    // shapes, (constant, first[i]) for the constant shapes.
    Wide (*exact)(Wide, Wide);
    // Runs the member; returns the array it wrote (destination or source-and-destination), holding
    // `guard` extra elements after the length, and its status through `status`.
    std::function<Values(const Call&, int guard, int& status)> run;
};

// The model: exact value x 2^-S rounded half up or truncated, then clamped into the element type.
inline std::int64_t modelScale(Wide value, int scale, int bits, bool rounding)
{
    if (scale > 0)
        value = (value + (rounding ? Wide { 1 } << (scale - 1) : 0)) >> (scale > 100 ? 100 : scale);
    else if (scale < 0)
        value *= Wide { 1 } << -scale;
    const Wide max = (Wide { 1 } << (bits - 1)) - 1;
    const Wide min = -(Wide { 1 } << (bits - 1));
    return static_cast<std::int64_t>(value > max ? max : value < min ? min : value);
}

// The array members of one family, as a table.
std::vector<Member> addMembers();
std::vector<Member> subMembers();
std::vector<Member> mulMembers();

// The filler written into destinations before a call, to show what a member did not write.
constexpr std::int64_t kUntouched = 0x1234;

} // namespace dsptest
