// Thresholds on 16-bit arrays: clamp or replace the elements strictly above a level, strictly
// below a level, or outside a pair of levels (the high test first). Elements equal to a level stay.
#pragma once

#include <cstdint>

namespace dsp {

// Each returns 0; a length below 1 writes nothing.
int dspClipAbove_16s_InPlace(std::int16_t* sourceDestination, int length, std::int16_t level) noexcept;
int dspClipAbove_16s(
    const std::int16_t* source, std::int16_t* destination, int length, std::int16_t level) noexcept;
int dspReplaceAbove_16s_InPlace(
    std::int16_t* sourceDestination, int length, std::int16_t level, std::int16_t value) noexcept;
int dspReplaceAbove_16s(const std::int16_t* source, std::int16_t* destination, int length, std::int16_t level,
    std::int16_t value) noexcept;
int dspClipBelow_16s_InPlace(std::int16_t* sourceDestination, int length, std::int16_t level) noexcept;
int dspClipBelow_16s(
    const std::int16_t* source, std::int16_t* destination, int length, std::int16_t level) noexcept;
int dspReplaceBelow_16s_InPlace(
    std::int16_t* sourceDestination, int length, std::int16_t level, std::int16_t value) noexcept;
int dspReplaceBelow_16s(const std::int16_t* source, std::int16_t* destination, int length, std::int16_t level,
    std::int16_t value) noexcept;
int dspReplaceOutside_16s_InPlace(std::int16_t* sourceDestination, int length, std::int16_t highLevel,
    std::int16_t highValue, std::int16_t lowLevel, std::int16_t lowValue) noexcept;
int dspReplaceOutside_16s(const std::int16_t* source, std::int16_t* destination, int length,
    std::int16_t highLevel, std::int16_t highValue, std::int16_t lowLevel, std::int16_t lowValue) noexcept;

} // namespace dsp
