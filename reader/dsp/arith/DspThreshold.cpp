/*
 * Replaces 16-bit elements that lie beyond a level and copies the rest. The clipping and in-place
 * functions are thin wrappers over three workers, dspReplaceAbove_16s, dspReplaceBelow_16s and
 * dspReplaceOutside_16s, which hold the comparisons. A change to a comparison in a worker
 * therefore reaches its wrappers as well.
 */
#include "reader/dsp/arith/DspThreshold.h"

#include "reader/dsp/arith/ElementWise.h"

namespace dsp {

int dspClipAbove_16s_InPlace(std::int16_t* sourceDestination, int length, std::int16_t level) noexcept
{
    // Clipping is replacement in which the level also serves as the new value.
    return dspReplaceAbove_16s(sourceDestination, sourceDestination, length, level, level);
}

int dspClipAbove_16s(
    const std::int16_t* source, std::int16_t* destination, int length, std::int16_t level) noexcept
{
    return dspReplaceAbove_16s(source, destination, length, level, level);
}

int dspReplaceAbove_16s_InPlace(
    std::int16_t* sourceDestination, int length, std::int16_t level, std::int16_t value) noexcept
{
    return dspReplaceAbove_16s(sourceDestination, sourceDestination, length, level, value);
}

int dspReplaceAbove_16s(const std::int16_t* source, std::int16_t* destination, int length, std::int16_t level,
    std::int16_t value) noexcept
{
    // The comparison is strict, so an element equal to the level is kept. With level 100 and value
    // 0, the inputs 99, 100 and 101 become 99, 100 and 0.
    return detail::mapElements(
        source, destination, length, [=](std::int16_t x) { return x > level ? value : x; });
}

int dspClipBelow_16s_InPlace(std::int16_t* sourceDestination, int length, std::int16_t level) noexcept
{
    return dspReplaceBelow_16s(sourceDestination, sourceDestination, length, level, level);
}

int dspClipBelow_16s(
    const std::int16_t* source, std::int16_t* destination, int length, std::int16_t level) noexcept
{
    return dspReplaceBelow_16s(source, destination, length, level, level);
}

int dspReplaceBelow_16s_InPlace(
    std::int16_t* sourceDestination, int length, std::int16_t level, std::int16_t value) noexcept
{
    return dspReplaceBelow_16s(sourceDestination, sourceDestination, length, level, value);
}

int dspReplaceBelow_16s(const std::int16_t* source, std::int16_t* destination, int length, std::int16_t level,
    std::int16_t value) noexcept
{
    // Strict as well: an element equal to the level passes through unchanged.
    return detail::mapElements(
        source, destination, length, [=](std::int16_t x) { return x < level ? value : x; });
}

int dspReplaceOutside_16s_InPlace(std::int16_t* sourceDestination, int length, std::int16_t highLevel,
    std::int16_t highValue, std::int16_t lowLevel, std::int16_t lowValue) noexcept
{
    return dspReplaceOutside_16s(
        sourceDestination, sourceDestination, length, highLevel, highValue, lowLevel, lowValue);
}

int dspReplaceOutside_16s(const std::int16_t* source, std::int16_t* destination, int length,
    std::int16_t highLevel, std::int16_t highValue, std::int16_t lowLevel, std::int16_t lowValue) noexcept
{
    return detail::mapElements(source, destination, length, [=](std::int16_t x) {
        // The high test comes first, so if lowLevel is above highLevel, an element between them
        // takes highValue. A replacement is not tested again, so highValue may itself lie below
        // lowLevel.
        return x > highLevel ? highValue : x < lowLevel ? lowValue : x;
    });
}

} // namespace dsp
