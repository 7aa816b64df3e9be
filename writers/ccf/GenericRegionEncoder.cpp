/*
 * Codes a bitmap row by row with an adaptive arithmetic coder, choosing the statistics for each
 * pixel by the pixels around it. templatePixels gives the neighbours in bit order, placedPixels
 * fills in the adaptive ones, and contextOf packs their values into an index. encodeGenericRegion
 * places the pixels once for the whole region and then feeds each decision to one MqEncoder with
 * one set of contexts. A decoder must form the same indices in the same order, so the order of the
 * lists and of the encode calls is part of the format.
 */
#include "writers/ccf/GenericRegionEncoder.h"

#include "writers/ccf/MqEncoder.h"

#include <stdexcept>

namespace ccfgen {
namespace {

// The fixed template pixels in reading order; an entry with isAt marks the slot of adaptive pixel
// number `dx` (0 for A1), whose place comes from the segment.
struct TemplatePixel {
    int dx;
    int dy;
    bool isAt;
};

// The lists hold 16, 13, 10 and 10 entries for templates 0 to 3, and the length sets the number of
// context bits. Moving an entry changes the context numbers and so the coded bytes.
std::vector<TemplatePixel> templatePixels(int templateId)
{
    switch (templateId) {
    case 0:
        return { { 3, 0, true }, { -1, -2, false }, { 0, -2, false }, { 1, -2, false }, { 2, 0, true },
            { 1, 0, true }, { -2, -1, false }, { -1, -1, false }, { 0, -1, false }, { 1, -1, false },
            { 2, -1, false }, { 0, 0, true }, { -4, 0, false }, { -3, 0, false }, { -2, 0, false },
            { -1, 0, false } };
    case 1:
        return { { -1, -2, false }, { 0, -2, false }, { 1, -2, false }, { 2, -2, false }, { -2, -1, false },
            { -1, -1, false }, { 0, -1, false }, { 1, -1, false }, { 2, -1, false }, { 0, 0, true },
            { -3, 0, false }, { -2, 0, false }, { -1, 0, false } };
    case 2:
        return { { -1, -2, false }, { 0, -2, false }, { 1, -2, false }, { -2, -1, false }, { -1, -1, false },
            { 0, -1, false }, { 1, -1, false }, { 0, 0, true }, { -2, 0, false }, { -1, 0, false } };
    case 3:
        return { { -3, -1, false }, { -2, -1, false }, { -1, -1, false }, { 0, -1, false }, { 1, -1, false },
            { 0, 0, true }, { -4, 0, false }, { -3, 0, false }, { -2, 0, false }, { -1, 0, false } };
    default:
        throw std::invalid_argument("template must be 0 to 3");
    }
}

// The template's pixels with the adaptive ones put at their places, in context bit order.
std::vector<AtPixel> placedPixels(int templateId, const std::vector<AtPixel>& at)
{
    std::vector<AtPixel> placed;
    for (const TemplatePixel& pixel : templatePixels(templateId)) {
        // For an adaptive slot dx is an index into the list, not an offset. A list too short for
        // the template makes at() throw std::out_of_range.
        if (pixel.isAt)
            placed.push_back(at.at(static_cast<std::size_t>(pixel.dx)));
        else
            placed.push_back({ pixel.dx, pixel.dy });
    }
    return placed;
}

uint32_t contextOf(const Bitmap& bitmap, const std::vector<AtPixel>& placed, int x, int y)
{
    uint32_t context = 0;
    // The first pixel ends up in the highest bit. Under template 2, if only the left neighbour is
    // black the context is 1; if only (−1, −2) is black it is 0x200. Near the edges the
    // coordinates leave the page, so Bitmap::at has to answer for them.
    for (const AtPixel& pixel : placed)
        context = (context << 1) | static_cast<uint32_t>(bitmap.at(x + pixel.dx, y + pixel.dy));
    return context;
}

} // namespace

// The position in the list is the adaptive pixel's number, which the isAt slots refer to.
std::vector<AtPixel> nominalAtPixels(int templateId)
{
    switch (templateId) {
    case 0:
        return { { 3, -1 }, { -3, -1 }, { 2, -2 }, { -2, -2 } };
    case 1:
        return { { 3, -1 } };
    case 2:
    case 3:
        return { { 2, -1 } };
    default:
        throw std::invalid_argument("template must be 0 to 3");
    }
}

uint32_t genericContext(const Bitmap& bitmap, int templateId, const std::vector<AtPixel>& at, int x, int y)
{
    return contextOf(bitmap, placedPixels(templateId, at), x, y);
}

uint32_t typicalPredictionContext(int templateId)
{
    // These index the same context array as the pixels, so the typical bit shares its statistics
    // with pixels that meet that context.
    static const uint32_t contexts[4] = { 0x9B25, 0x0795, 0x00E5, 0x0195 };
    if (templateId < 0 || templateId > 3)
        throw std::invalid_argument("template must be 0 to 3");
    return contexts[templateId];
}

std::vector<uint8_t> encodeGenericRegion(const Bitmap& bitmap, const GenericRegionCoding& coding)
{
    const std::vector<AtPixel> at
        = coding.atPixels.empty() ? nominalAtPixels(coding.templateId) : coding.atPixels;
    if (at.size() != nominalAtPixels(coding.templateId).size())
        throw std::invalid_argument("wrong number of adaptive pixels for the template");
    const std::vector<AtPixel> placed = placedPixels(coding.templateId, at);
    // One context for each combination of neighbours: 65536 for template 0 and 1024 for template
    // 2. They keep adapting over the whole region and are not reset between rows.
    MqContexts contexts(std::size_t { 1 } << placed.size());
    MqEncoder encoder;
    const std::size_t width = static_cast<std::size_t>(bitmap.width);
    bool previousTypical = false; // LTP
    for (int y = 0; y < bitmap.height; ++y) {
        if (coding.typicalPrediction) {
            // A row is typical when it equals the row above; above row 0 lies a white row.
            bool typical = true;
            for (int x = 0; x < bitmap.width && typical; ++x)
                typical = bitmap.pixels[y * width + x] == bitmap.at(x, y - 1);
            // The coded bit says whether the typical state changed, not the state itself. Two
            // blank rows and then an inked one code 1, 0, 1, and pixels follow only for the third.
            encoder.encode(contexts, typicalPredictionContext(coding.templateId), typical != previousTypical);
            previousTypical = typical;
            // The row's pixels are left out since the decoder copies the row above;
            // previousTypical must be updated before this skip.
            if (typical)
                continue;
        }
        // The contexts read the finished bitmap, while a decoder has only the pixels before this
        // one, so adaptive pixels must point to places already coded.
        for (int x = 0; x < bitmap.width; ++x)
            encoder.encode(contexts, contextOf(bitmap, placed, x, y), bitmap.pixels[y * width + x]);
    }
    return encoder.finish();
}

} // namespace ccfgen
