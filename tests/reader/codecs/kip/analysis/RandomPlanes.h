// Random planes of a few levels for the property tests, and a breadth-first flood fill that
// labels them the plain way: each pixel gets the index of the first pixel (in row order) of its
// connected region.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <random>
#include <vector>

namespace analysis_test {

// Builds the inputs and the expected answers for region labelling checks. randomPlanes fills a
// Planes from the caller's generator, pointers() exposes its buffers to functions that take raw
// pointers, and floodFillLabels reads a Planes directly to work out the reference labels. Samples
// lie row by row, stride apart, and the pointers stay valid only while the Planes and its vectors
// are left alone.
struct Planes {
    std::int32_t stride = 0;
    std::int32_t rows = 0;
    std::vector<std::vector<std::uint8_t>> planes; // stride × rows each
    std::vector<const std::uint8_t*> pointers() const
    {
        std::vector<const std::uint8_t*> p;
        for (const auto& plane : planes)
            p.push_back(plane.data());
        return p;
    }
};

// levels must lie in 1 to 256: the distribution includes both its ends, 0 and levels - 1, and the
// result is narrowed to a byte. The generator comes by reference, so successive calls carry its
// sequence on.
inline Planes randomPlanes(
    std::mt19937& random, int count, std::int32_t stride, std::int32_t rows, int levels)
{
    Planes result { stride, rows, {} };
    std::uniform_int_distribution<int> level(0, levels - 1);
    for (int p = 0; p < count; ++p) {
        std::vector<std::uint8_t> plane(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows));
        for (auto& sample : plane)
            sample = static_cast<std::uint8_t>(level(random));
        result.planes.push_back(plane);
    }
    return result;
}

// Region map of the rectangle by flood fill: two neighbours join when every plane differs by
// less than its threshold.
inline std::vector<std::uint32_t> floodFillLabels(const Planes& planes, std::int32_t x0, std::int32_t y0,
    std::int32_t x1, std::int32_t y1, const std::vector<int>& thresholds, bool eightNeighbours)
{
    const std::int32_t width = x1 - x0 + 1;
    const std::int32_t height = y1 - y0 + 1;
    const auto sample = [&](std::size_t p, std::int32_t x, std::int32_t y) {
        return static_cast<int>(
            planes.planes[p][static_cast<std::size_t>((y0 + y) * planes.stride + x0 + x)]);
    };
    const auto similar = [&](std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
        for (std::size_t p = 0; p < planes.planes.size(); ++p) {
            if (std::abs(sample(p, ax, ay) - sample(p, bx, by)) >= thresholds[p])
                return false;
        }
        return true;
    };
    constexpr std::uint32_t kUnset = UINT32_MAX;
    std::vector<std::uint32_t> labels(static_cast<std::size_t>(width * height), kUnset);
    // Starts are tried in row order, so the first unset pixel of a region is also its lowest
    // index, which is the label wanted.
    for (std::int32_t start = 0; start < width * height; ++start) {
        if (labels[static_cast<std::size_t>(start)] != kUnset)
            continue;
        labels[static_cast<std::size_t>(start)] = static_cast<std::uint32_t>(start);
        std::deque<std::int32_t> queue { start };
        while (!queue.empty()) {
            const std::int32_t i = queue.front();
            queue.pop_front();
            const std::int32_t x = i % width;
            const std::int32_t y = i / width;
            for (std::int32_t dy = -1; dy <= 1; ++dy) {
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const bool diagonal = dx != 0 && dy != 0;
                    const std::int32_t nx = x + dx;
                    const std::int32_t ny = y + dy;
                    // Bounds are checked before the index is formed: at width 4, stepping left
                    // from pixel 4 would otherwise give index 3, the end of the row above.
                    if ((dx == 0 && dy == 0) || (diagonal && !eightNeighbours) || nx < 0 || ny < 0
                        || nx >= width || ny >= height)
                        continue;
                    const std::size_t n = static_cast<std::size_t>(ny * width + nx);
                    if (labels[n] == kUnset && similar(x, y, nx, ny)) {
                        // Labelling on entry to the queue, not on leaving it, queues each pixel
                        // once.
                        labels[n] = static_cast<std::uint32_t>(start);
                        queue.push_back(ny * width + nx);
                    }
                }
            }
        }
    }
    return labels;
}

} // namespace analysis_test
