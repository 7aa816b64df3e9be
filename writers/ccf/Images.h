// The pictures the generator codes: a bilevel bitmap (one byte per pixel, 1 = black, the JBIG2
// pixel value 1), an 8-bit grey plane and an RGB picture, all row by row without padding.
#pragma once

#include <cstdint>
#include <vector>

namespace ccfgen {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width × height values 0 or 1

    Bitmap() = default;
    Bitmap(int w, int h)
        : width(w)
        , height(h)
        , pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0)
    {
    }
    // Pixels outside the bitmap read as 0, as the coding templates need.
    int at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
    }
    void set(int x, int y, int value)
    {
        pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) = value ? 1 : 0;
    }
    bool operator==(const Bitmap& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width × height bytes

    GreyImage() = default;
    GreyImage(int w, int h)
        : width(w)
        , height(h)
        , pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0)
    {
    }
    uint8_t at(int x, int y) const { return pixels.at(static_cast<std::size_t>(y) * width + x); }
    bool operator==(const GreyImage& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

// An RGB picture, three samples per pixel in R, G, B order, rows without padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    RgbImage() = default;
    RgbImage(int w, int h)
        : width(w)
        , height(h)
        , pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0)
    {
    }
    bool operator==(const RgbImage& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
};

} // namespace ccfgen
