// Pictures for the CCF decoder tests, built field by field from the layout: JPEG streams made and
// decoded directly with libjpeg, plane streams from the fixture generator's library, region layers
// of version 101, layer blocks and whole pictures with their header.
#pragma once

#include "writers/ccf/PlaneStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace ccftest {

using Bytes = std::vector<std::uint8_t>;

struct JpegOptions {
    bool progressive = false;
    int restartRows = 0; // restart interval in MCU rows, 0 for none
    int quality = 90;
    int densityUnit = 0;
    int xDensity = 1;
    int yDensity = 1;
};

// Planes of width × height bytes: one (grey) or three (R, G, B).
inline Bytes encodeJpeg(
    int width, int height, const std::vector<Bytes>& planes, const JpegOptions& options = {})
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    const int components = static_cast<int>(planes.size());
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.restart_in_rows = options.restartRows;
    cinfo.density_unit = static_cast<UINT8>(options.densityUnit);
    cinfo.X_density = static_cast<UINT16>(options.xDensity);
    cinfo.Y_density = static_cast<UINT16>(options.yDensity);
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(static_cast<std::size_t>(width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::size_t y = cinfo.next_scanline;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < components; ++c)
                row[static_cast<std::size_t>(x) * components + c] = planes[c][y * width + x];
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

struct DirectDecode {
    int width = 0;
    int height = 0;
    std::vector<Bytes> planes; // grey: one, else R, G, B
};

// The oracle: libjpeg's own memory source, grey out for grey streams and RGB for the others.
inline DirectDecode decodeJpegDirectly(const Bytes& jpeg)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    cinfo.out_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&cinfo);
    DirectDecode out;
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    const int components = grey ? 1 : 3;
    out.planes.assign(components, Bytes(static_cast<std::size_t>(out.width) * out.height));
    Bytes row(static_cast<std::size_t>(out.width) * components);
    while (cinfo.output_scanline < cinfo.output_height) {
        const std::size_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = { row.data() };
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < components; ++c)
                out.planes[c][y * out.width + x] = row[static_cast<std::size_t>(x) * components + c];
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// A smooth test plane with some detail, values over the whole range.
inline Bytes gradient(int width, int height, int seed)
{
    Bytes plane(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            plane[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(
                (x * 255 / (width > 1 ? width - 1 : 1) + y * 7 + seed * 31) % 256);
    }
    return plane;
}

inline void putBe(Bytes& out, std::uint64_t value, int n)
{
    for (int i = n - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A plane stream of `bits` bit planes of a plane of samples below 2^bits.
inline Bytes planeStream(int width, int height, const Bytes& samples, int bits)
{
    ccfgen::GreyImage image(width, height);
    image.pixels = samples;
    return ccfgen::writePlaneStream(image, bits);
}

struct Region101 {
    int k = 0;
    std::uint8_t base = 0;
    Bytes levelStream;
    int p = 0;
    int q = 0;
    Bytes mainStream;
    Bytes refinementStream;
};

inline Bytes region101(const Region101& r)
{
    Bytes second;
    putBe(second, r.mainStream.size(), 4);
    putBe(second, r.refinementStream.size(), 4);
    second.push_back(static_cast<std::uint8_t>(r.p));
    second.push_back(static_cast<std::uint8_t>(r.q));
    second.insert(second.end(), r.mainStream.begin(), r.mainStream.end());
    second.insert(second.end(), r.refinementStream.begin(), r.refinementStream.end());
    Bytes out;
    putBe(out, r.levelStream.size(), 4);
    putBe(out, second.size(), 4);
    out.push_back(static_cast<std::uint8_t>(r.k));
    out.push_back(r.base);
    out.insert(out.end(), r.levelStream.begin(), r.levelStream.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

// A layer block: L in three bytes least significant first and a high byte (0 here), the type.
inline Bytes layerBlock(std::uint8_t type, const Bytes& stream)
{
    Bytes out;
    const std::uint64_t l = stream.size();
    out.push_back(static_cast<std::uint8_t>(l));
    out.push_back(static_cast<std::uint8_t>(l >> 8));
    out.push_back(static_cast<std::uint8_t>(l >> 16));
    out.push_back(0);
    out.push_back(type);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

struct Picture {
    const char* version = "1.00";
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t xres = 2835;
    std::uint32_t yres = 2835;
    std::uint8_t levelBits[3] = { 1, 0, 0 };
    std::uint8_t colourMode = 0;
    std::uint8_t layerTypes[2] = { 0, 0 };
    Bytes parts[5]; // part 0, 1, 2, 3, 4
    std::uint16_t tone = 1000;
    Bytes layers; // the layer blocks behind the frame
};

// Offsets of the header fields that hold lengths from the file.
constexpr std::size_t kFrameSizeOffset = 10;
constexpr std::size_t kPartLengthOffset = 45;

inline Bytes build(const Picture& p)
{
    Bytes out = { 'D', 'M', 0, 0, 0, 0 };
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(p.version[i]));
    std::uint64_t frame = 65 + 2;
    for (const Bytes& part : p.parts)
        frame += part.size();
    putBe(out, frame, 4);
    out.push_back(0);
    putBe(out, p.width, 4);
    putBe(out, p.height, 4);
    putBe(out, p.xres, 4);
    putBe(out, p.yres, 4);
    out.insert(out.end(), p.levelBits, p.levelBits + 3);
    putBe(out, 0x12345678, 4);
    out.push_back(p.colourMode);
    out.push_back(p.layerTypes[0]);
    out.push_back(p.layerTypes[1]);
    putBe(out, 0, 4);
    for (const Bytes& part : p.parts)
        putBe(out, part.size(), 4);
    out.insert(out.end(), p.parts[0].begin(), p.parts[0].end());
    for (int i = 1; i <= 3; ++i)
        out.insert(out.end(), p.parts[i].begin(), p.parts[i].end());
    putBe(out, p.tone, 2);
    out.insert(out.end(), p.parts[4].begin(), p.parts[4].end());
    out.insert(out.end(), p.layers.begin(), p.layers.end());
    return out;
}

} // namespace ccftest
