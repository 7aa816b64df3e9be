// The JBIG2 subset carried by bit-plane layers: a file in random-access organisation with at most
// four segment headers (the end-of-file header included), one page information segment and
// immediate generic regions coded with the MQ coder: templates 0 to 3 with their adaptive pixels
// where the region puts them, with or without typical prediction, placed on the page with their
// combination operator. Numbers in the file are big-endian. Calling order: jbig2_open,
// jbig2_alloc_bitmap at the page's size, jbig2_decode_page, read the page bitmap,
// jbig2_free_bitmap, jbig2_close. What the decoder cannot do makes jbig2_decode_page fail: it never
// hands back a page that lacks part of its content.
#pragma once

#include "reader/codecs/jbig2/Jbig2BitReader.h"
#include "reader/codecs/jbig2/MqDecoder.h"

#include <cstdint>
#include <vector>

enum : std::uint8_t {
    kJbig2SymbolDictionary = 0,
    kJbig2PatternDictionary = 16,
    kJbig2ImmediateGenericRegion = 38,
    kJbig2ImmediateLosslessGenericRegion = 39,
    kJbig2PageInformation = 48,
    kJbig2EndOfPage = 49,
    kJbig2EndOfStripe = 50,
    kJbig2EndOfFile = 51,
    kJbig2Profiles = 52,
    kJbig2Tables = 53,
    kJbig2Extension = 62,
};
constexpr int kJbig2MaxSegments = 4;
// One entry per context of the largest template (16 pixels).
constexpr std::size_t kJbig2ContextTableBytes = 65536;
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

struct Jbig2Page;

struct Jbig2Segment {
    std::uint32_t number = 0;
    std::uint8_t type = 0;
    std::uint32_t pageAssociation = 0;
    Jbig2Page* page = nullptr;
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
    std::uint8_t flags = 0; // page information flags; bit 2 the default pixel value
    bool painted = false; // a region has been placed on the bitmap since it was set up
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
// Sets the page bitmap to the page's default pixel and decodes every segment of the page into it,
// in order; 0, or non-zero at the first segment that cannot be decoded (the bitmap then holds
// what came before it). Passed over: dictionaries (only the refused text and halftone regions use
// them), end of page, end of stripe, end of file, profiles, tables, and extensions not marked as
// necessary. Every other segment type is refused.
int jbig2_decode_page(Jbig2Page* page) noexcept;
// One segment of its page: an immediate generic region (lossless or not) is decoded and placed,
// a type passed over gives 0, anything else non-zero.
int jbig2_generic_region(Jbig2Segment* segment) noexcept;
// Decodes an immediate generic region and combines it into the page bitmap at its place with its
// operator; non-zero, with the bitmap unchanged, for a region the decoder cannot take: MMR coding,
// unknown flag bits, an adaptive pixel outside the decoded area (on a later row, or at or right of
// the pixel on its own row), an unknown combination operator, a size of 0, a region that does not
// lie within the page, or data shorter than the region's header.
int jbig2_generic_region_body(Jbig2Segment* segment) noexcept;
void jbig2_free_bitmap(Jbig2Bitmap* bitmap) noexcept;
void jbig2_close(Jbig2Decoder* decoder) noexcept;
