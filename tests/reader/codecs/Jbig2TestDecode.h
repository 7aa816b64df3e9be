// Decoding a JBIG2 file through the decoder's calling order into a page of one byte per pixel,
// for comparisons with the pages the test writer coded.
#pragma once

#include "reader/codecs/jbig2/Jbig2Decoder.h"
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/Jbig2Segments.h"
#include "writers/ccf/NetPbm.h"
#include "writers/ccf/PlaneStream.h"

#include <cstdint>
#include <string>
#include <vector>

// The decoded page, or width 0 when the file or one of its segments is refused.
inline ccfgen::Bitmap decodeJbig2(const std::uint8_t* data, std::size_t length)
{
    ccfgen::Bitmap page;
    Jbig2Decoder decoder;
    decoder.data = data;
    decoder.length = length;
    if (jbig2_open(&decoder) != 0)
        return page;
    Jbig2Page& jbig2Page = decoder.pages[0];
    if (jbig2_alloc_bitmap(jbig2Page.width, jbig2Page.height, &jbig2Page.bitmap) == 0
        && jbig2_decode_page(&jbig2Page) == 0) {
        const Jbig2Bitmap& bitmap = jbig2Page.bitmap;
        page = ccfgen::Bitmap(static_cast<int>(bitmap.width), static_cast<int>(bitmap.height));
        for (std::uint32_t y = 0; y < bitmap.height; ++y) {
            for (std::uint32_t x = 0; x < bitmap.width; ++x)
                page.pixels[std::size_t { y } * bitmap.width + x]
                    = (bitmap.data[std::size_t { y } * bitmap.stride + x / 8] >> (7 - x % 8)) & 1;
            // Bits beyond the width stay 0.
            for (std::uint32_t x = bitmap.width; x < bitmap.stride * 8; ++x) {
                if ((bitmap.data[std::size_t { y } * bitmap.stride + x / 8] >> (7 - x % 8)) & 1)
                    page.width = 0;
            }
        }
    }
    jbig2_free_bitmap(&jbig2Page.bitmap);
    jbig2_close(&decoder);
    return page;
}

inline ccfgen::Bitmap decodeJbig2(const std::vector<std::uint8_t>& file)
{
    return decodeJbig2(file.data(), file.size());
}

// A P4 file as a page; width 0 when it cannot be read.
inline ccfgen::Bitmap pbmPage(const std::vector<std::uint8_t>& bytes)
{
    ccfgen::Bitmap page;
    std::string error;
    if (!ccfgen::readPbm(bytes, page, error))
        return ccfgen::Bitmap();
    return page;
}
