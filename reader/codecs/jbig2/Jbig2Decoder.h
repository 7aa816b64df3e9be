// The JBIG2 subset carried by bit-plane layers: a file in random-access organisation with at most
// four segment headers (the end-of-file header included), one page information segment and
// immediate generic regions of template 2 coded with the MQ coder, with or without typical
// prediction. Numbers in the file are big-endian. Calling order: jbig2_open, jbig2_alloc_bitmap at
// the page's size, jbig2_decode_page, read the page bitmap, jbig2_free_bitmap, jbig2_close.
#pragma once

#include "reader/codecs/jbig2/Jbig2BitReader.h"
#include "reader/codecs/jbig2/MqDecoder.h"

#include <cstdint>
#include <vector>

enum : std::uint8_t {
    kJbig2ImmediateGenericRegion = 38,
    kJbig2PageInformation = 48,
    kJbig2EndOfFile = 51,
};
constexpr int kJbig2MaxSegments = 4;
constexpr std::size_t kJbig2ContextTableBytes = 4096;
// Page bitmaps beyond these are refused before allocation (a 2480 × 3508 page takes 1.1 MB).
constexpr std::uint32_t kJbig2MaxSide = 65535;
constexpr std::uint64_t kJbig2MaxBitmapBytes = 64u << 20;

// Rows of ceil(width / 8) bytes, raised to an even stride; pixel (x, y) is bit 7 − x mod 8 of byte
// y × stride + x / 8, and a set bit is a pixel of value 1. Bits beyond the width stay 0.
struct Jbig2Bitmap {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rowBytes = 0;
    std::uint32_t stride = 0;
    std::vector<std::uint8_t> data;
};

struct Jbig2Segment {
    std::uint32_t number = 0;
    std::uint8_t type = 0;
    std::uint32_t pageAssociation = 0;
    Jbig2Bitmap* page = nullptr;
    std::uint32_t dataLength = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t regionWidth = 0;
    std::uint32_t regionHeight = 0;
    BitReader* reader = nullptr;
    MqDecoder* mq = nullptr;
};

struct Jbig2Page {
    std::uint32_t number = 0;
    std::vector<Jbig2Segment*> segments; // every segment of the file, in header order
    Jbig2Bitmap bitmap;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Open segments point into their decoder (reader, arithmetic decoder, page), so it stays put.
struct Jbig2Decoder {
    Jbig2Decoder() = default;
    Jbig2Decoder(const Jbig2Decoder&) = delete;
    Jbig2Decoder& operator=(const Jbig2Decoder&) = delete;

    const std::uint8_t* data = nullptr; // set by the caller with length
    std::uint64_t length = 0;
    int segmentCount = 0;
    std::vector<Jbig2Segment> segments;
    int pageCount = 0;
    std::vector<Jbig2Page> pages;
    BitReader reader;
    MqDecoder mq;
    std::vector<std::uint8_t> mpsTable; // the more probable symbol of each context
    std::vector<std::uint8_t> stateTable; // 4 × each context's row of the probability table
};

// The context tables of the region being decoded (the decoder's own, set per region and cleared
// by jbig2_close); one per thread.
struct Jbig2Tables {
    std::uint8_t* mps = nullptr;
    std::uint8_t* state = nullptr;
};
Jbig2Tables& jbig2_tables() noexcept;

// Reads the file header and all segment headers and sets up the page and the context tables; 0,
// or non-zero with everything released. Refused: a wrong ID, sequential organisation, headers cut
// short, more than four headers or none of type 51, a data length of 0xFFFFFFFF or one that runs
// past the file, no page information segment or more than one, page information shorter than
// 19 bytes.
int jbig2_open(Jbig2Decoder* decoder) noexcept;
// The zeroed page bitmap; non-zero when a side is 0 or above kJbig2MaxSide, the bitmap would pass
// kJbig2MaxBitmapBytes, or memory runs out.
int jbig2_alloc_bitmap(std::uint32_t width, std::uint32_t height, Jbig2Bitmap* bitmap) noexcept;
void jbig2_decode_page(Jbig2Page* page) noexcept;
void jbig2_generic_region(Jbig2Segment* segment) noexcept;
// Decodes a region of the page's size, template 2, without MMR, into the page bitmap; any other
// region is passed over and leaves the bitmap as it was.
void jbig2_generic_region_body(Jbig2Segment* segment) noexcept;
void jbig2_free_bitmap(Jbig2Bitmap* bitmap) noexcept;
void jbig2_close(Jbig2Decoder* decoder) noexcept;
