// A decoded picture of a structured book with the header the image layer keeps beside it, and
// the transformations applied once at load time: smooth scaling, the quarter turn for the
// sideways-held device and recolouring of one-bit pictures in the page colours. UI thread.
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>

// Ten 32-bit words: the planar image header (two leading words, width, height, bits per sample,
// mode, planes, X and Y pels per metre) and the one-bit flag (draw in the page colours).
struct ImageHeader {
    std::int32_t word0 = 0;
    std::int32_t word1 = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t mode = 0;
    std::int32_t planes = 0;
    std::int32_t xPelsPerMetre = 0;
    std::int32_t yPelsPerMetre = 0;
    std::int32_t oneBit = 0;
};

// Image types as the book names them ("image/png", "image/jpeg", "image/x-ccf"); 0 for any
// other type, which is not an image.
enum ImageType : int { kImageNone = 0, kImagePng = 1, kImageJpeg = 2, kImageCcf = 3 };
int imageTypeOf(const char* mime);

struct PageImage {
    ImageHeader header;
    QImage image;
    bool magnified = false; // enlarged by the settings factor because it is small
    bool scaledCopy = false; // the header's size is the scaled size, not the natural one
};

// Shared: the cache, the enlarged view and animation frames may hold the same picture, and
// each keeps it alive for as long as it uses it.
using PageImagePtr = std::shared_ptr<PageImage>;

PageImagePtr newPageImage(const ImageHeader& header);
// A smoothly scaled copy: round(width x fx) by round(height x fy) (at least 1 each), marked a
// scaled copy carrying the source's magnified mark; null for an empty source or a size above
// the largest side the layer keeps.
PageImagePtr scalePageImage(const PageImage& source, double fx, double fy);
// A copy turned a quarter anticlockwise: the source pixel at column x, row y lands at column y,
// row width - 1 - x; the header's leading words, sides and resolutions exchanged. 32-bit pictures
// stay 32-bit (with their alpha), 16-bit ones 16-bit, the rest become 8-bit indexed with the
// colour table copied. Null for an empty source.
PageImagePtr rotatePageImage(const PageImage& source);
// Repaints a picture in the page colours: white becomes the background, black the text colour,
// other greys a blend; the result is 32-bit. Nothing for the default black on white.
void recolorImage(QImage* image, std::uint32_t text, std::uint32_t background);
