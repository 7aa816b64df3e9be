// Preparing a plane of small level values for coding. Masked-area filling gives each connected
// area of masked pixels the level that dominates the regions around it, so the plane holds no
// holes where the mask is; small-region merging gives the smallest regions the level of a large
// neighbouring region of a near level, so the plane holds fewer, larger regions. Levels run from
// 0 to M − 1; the marker M (1 to 255) stands on masked pixels. Regions are connected areas of one
// value (8 neighbours). Results are 0 or 1; a failure sets the error status: 2 when memory runs
// out, else 1 unless a status was already set.
#pragma once

#include <cstdint>
#include <vector>

// What the filling works with besides the source plane.
struct CcfFillParams {
    std::uint8_t* output = nullptr; // width × height bytes, written whole
    const std::uint8_t* mask = nullptr; // width × height bytes, not 0 where masked
    int levelsIn = 2; // n and m of ccf_expand_levels: samples of n levels are mapped to 0 .. m − 1
    int levelsOut = 2;
    int marker = 2; // M
};

// Fills the masked areas of the rectangle of a width × height plane: the plane's levels are
// expanded into a work plane, masked pixels set to M, the rectangle labelled, each region of
// value M given the value 0 .. M − 1 of largest neighbour weight (the neighbours' pixel counts
// summed per value; the lowest value on a tie, 0 with no neighbour), and the work plane copied
// to the output.
int ccf_fill_masked(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t width,
    std::int32_t height, const std::uint8_t* plane, const CcfFillParams& params) noexcept;

// The filling step over a rectangle of a plane (rows stride bytes apart) whose W × H label map
// holds labels 0 .. R − 1 with their pixel counts. Choices read the values from before the step.
int ccf_fill_marked_regions(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, std::uint8_t* plane, const std::uint32_t* labels, std::uint32_t labelCount,
    const std::uint32_t* counts, int marker) noexcept;

// Small-region merging of a whole width × height plane: its samples of n levels are expanded in
// place to 0 .. m − 1, then merged as ccf_merge_small_regions_rect does.
int ccf_simplify_levels(std::int32_t width, std::int32_t height, std::uint8_t* plane, int levelsIn,
    int levelsOut, const std::uint8_t* mask, int marker, std::int32_t keptNum, std::int32_t keptDen) noexcept;

// Over a rectangle of a width × height plane: with a mask, a work copy of the plane with masked
// pixels set to M is merged and copied back whole (masked pixels then hold M); without one the
// plane itself is merged.
int ccf_merge_small_regions_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t width, std::int32_t height, std::uint8_t* plane, const std::uint8_t* mask, int marker,
    std::int32_t keptNum, std::int32_t keptDen) noexcept;

// The merging step over a labelled rectangle. Regions of value M are left alone; the others are
// visited smallest first while the running sum of their pixel counts stays below
// (den − num) × total div den (total: the pixels of all regions not of value M), and each is
// merged into its merge_target. A pixel of a merged region takes its target's value unless the
// target was merged itself. den must be above 0.
int ccf_merge_small_regions(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, std::uint8_t* plane, const std::uint32_t* labels, std::uint32_t labelCount,
    const std::uint32_t* counts, int marker, std::int32_t keptNum, std::int32_t keptDen) noexcept;

// Among a region's neighbour labels (its own included) the last of largest pixel count whose
// value is not M and lies within M div 8 of the region's value; the region itself when none
// beats it.
std::uint32_t merge_target(const std::vector<std::uint32_t>& neighbours, const std::uint32_t* counts,
    const std::uint8_t* values, std::uint32_t region, int marker) noexcept;
// The first neighbour label whose value differs from the region's, else the region itself.
std::uint32_t first_different_neighbour(
    const std::vector<std::uint32_t>& neighbours, const std::uint8_t* values, std::uint32_t region) noexcept;
// v of a range n onto three levels: 0 below n div 4, n div 2 − 1 below 3n div 4, else n − 1.
int three_level_value(int v, int n) noexcept;
