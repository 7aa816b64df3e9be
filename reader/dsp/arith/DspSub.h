// Saturating element-wise subtraction of 32-bit and 16-bit arrays. Out of place the second
// source is subtracted from the first; in place the source (or constant) is subtracted from the
// source-and-destination array; the SubFrom members subtract the other way round. 32-bit members
// round when scaling down; the scaled 16-bit members truncate. Every member returns 0; a length of
// 0 or below writes nothing.
#pragma once

#include <cstdint>

namespace dsp {

int dspSubConst_32s_InPlace_Scaled(
    std::int32_t constant, std::int32_t* sourceDestination, int length, int scale) noexcept;
int dspSubConst_32s_InPlace(std::int32_t constant, std::int32_t* sourceDestination, int length) noexcept;
int dspSub_32s_InPlace_Scaled(
    const std::int32_t* source, std::int32_t* sourceDestination, int length, int scale) noexcept;
int dspSub_32s_InPlace(const std::int32_t* source, std::int32_t* sourceDestination, int length) noexcept;
int dspSub_32s_Scaled(const std::int32_t* first, const std::int32_t* second, std::int32_t* destination,
    int length, int scale) noexcept;
int dspSub_32s(
    const std::int32_t* first, const std::int32_t* second, std::int32_t* destination, int length) noexcept;
int dspSubConst_32s_Scaled(std::int32_t constant, const std::int32_t* source, std::int32_t* destination,
    int length, int scale) noexcept;
int dspSubConst_32s(
    std::int32_t constant, const std::int32_t* source, std::int32_t* destination, int length) noexcept;
int dspSubFromConst_32s_InPlace_Scaled(
    std::int32_t constant, std::int32_t* sourceDestination, int length, int scale) noexcept;
int dspSubFromConst_32s_InPlace(std::int32_t constant, std::int32_t* sourceDestination, int length) noexcept;
int dspSubFrom_32s_InPlace_Scaled(
    const std::int32_t* source, std::int32_t* sourceDestination, int length, int scale) noexcept;
int dspSubFrom_32s_InPlace(const std::int32_t* source, std::int32_t* sourceDestination, int length) noexcept;

int dspSubConst_16s_InPlace_Scaled(
    std::int16_t constant, std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspSubConst_16s_InPlace(std::int16_t constant, std::int16_t* sourceDestination, int length) noexcept;
int dspSub_16s_InPlace_Scaled(
    const std::int16_t* source, std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspSub_16s_InPlace(const std::int16_t* source, std::int16_t* sourceDestination, int length) noexcept;
int dspSub_16s_Scaled(const std::int16_t* first, const std::int16_t* second, std::int16_t* destination,
    int length, int scale) noexcept;
int dspSub_16s(
    const std::int16_t* first, const std::int16_t* second, std::int16_t* destination, int length) noexcept;
int dspSubConst_16s_Scaled(std::int16_t constant, const std::int16_t* source, std::int16_t* destination,
    int length, int scale) noexcept;
int dspSubConst_16s(
    std::int16_t constant, const std::int16_t* source, std::int16_t* destination, int length) noexcept;
int dspSubFromConst_16s_InPlace_Scaled(
    std::int16_t constant, std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspSubFromConst_16s_InPlace(std::int16_t constant, std::int16_t* sourceDestination, int length) noexcept;
int dspSubFrom_16s_InPlace_Scaled(
    const std::int16_t* source, std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspSubFrom_16s_InPlace(const std::int16_t* source, std::int16_t* sourceDestination, int length) noexcept;

} // namespace dsp
