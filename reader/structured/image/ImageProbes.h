// Sizes of pictures read from their headers without decoding them, so that a page can be laid
// out before its pictures are decoded: PNG (the IHDR chunk, big-endian), JPEG (the first
// baseline or progressive frame header, found by a marker scan in 512-byte steps) and CCF (the
// 41-byte header). UI thread, or any thread with its own reader.
#pragma once

#include "reader/structured/image/PageImage.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Reads up to `length` bytes at `offset` of one picture entry into `buffer`: the count read (0
// at the end), or negative on failure.
using ImageEntryReader = std::function<int(std::uint32_t offset, std::uint32_t length, std::uint8_t* buffer)>;

// The named entry of the open book, through the reads that take turns with the sound thread.
ImageEntryReader containerEntryReader(const char* entryName);
// Bytes held by the caller (they must outlive the reader).
ImageEntryReader memoryEntryReader(const std::uint8_t* data, std::size_t size);

// Each fills `header` (bits per sample 16, planes 1; width and height from the file) and returns
// 0, or returns -1 when the header cannot be read or gives no usable size.
int probePngImage(const ImageEntryReader& read, ImageHeader* header);
int probeJpegImage(const ImageEntryReader& read, ImageHeader* header);
int probeCcfImage(const ImageEntryReader& read, ImageHeader* header);
int probeImage(int type, const ImageEntryReader& read, ImageHeader* header);

// The JPEG marker walk: refills a 512-byte buffer from the entry as it goes.
class JpegSizeProbe {
public:
    // Binds the reader and scans; always 1 (width and height stay 0 when no frame was found).
    int open(const ImageEntryReader& read);
    int width() const { return width_; }
    int height() const { return height_; }

    // The next byte, 0 once nothing more can be read.
    int readByte();
    // The big-endian 16-bit value of the next two bytes.
    int readWord();
    bool atEnd() const;

private:
    void scan();

    const ImageEntryReader* read_ = nullptr;
    std::uint8_t buffer_[512] = {};
    std::int32_t position_ = 0;
    std::uint32_t nextOffset_ = 0;
    std::int32_t count_ = -1;
    bool exhausted_ = false;
    int width_ = 0;
    int height_ = 0;
};
