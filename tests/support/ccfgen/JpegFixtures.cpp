/*
 * Builds the JPEG part of the fixture corpus in memory. Seeded pictures are encoded with chosen
 * options, some streams are then cut short, and each result goes through one helper that decodes
 * it and works out its resolution words. The decoded planes are taken from the final bytes, so
 * they show what a cut stream still gives. A stream that does not decode throws and no list is
 * returned.
 */
#include "tests/support/ccfgen/JpegFixtures.h"

#include "writers/ccf/FixturePatterns.h"

#include <stdexcept>

namespace ccfgen {
namespace {

// The planes take three neighbouring seeds, so seed 62 uses 62, 63 and 64 and the channels differ.
// A decoder that swaps channels then shows up.
RgbImage colourPicture(int width, int height, uint64_t seed)
{
    const GreyImage planes[3] = { greyPicture(width, height, 8, seed),
        greyPicture(width, height, 8, seed + 1), greyPicture(width, height, 8, seed + 2) };
    RgbImage image(width, height);
    for (std::size_t i = 0; i < planes[0].pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            image.pixels[i * 3 + c] = planes[c].pixels[i];
    return image;
}

// `options` must be those the bytes were encoded with: the resolution words come from them, not
// from the stream.
JpegFixture fixture(const std::string& name, std::vector<uint8_t> bytes, const JpegOptions& options)
{
    JpegFixture out;
    out.name = "jpeg/" + name;
    out.bytes = std::move(bytes);
    // Decodes `out.bytes`, as `bytes` has been moved from by now.
    out.decoded = decodeJpeg(out.bytes);
    if (!out.decoded.ok)
        throw std::runtime_error("a JPEG fixture does not decode: " + out.decoded.error);
    if (options.densityUnit == 1) {
        out.xResolution = dotsPerInchToPerMetre(options.xDensity);
        out.yResolution = dotsPerInchToPerMetre(options.yDensity);
    } else if (options.densityUnit == 2) {
        out.xResolution = 100L * options.xDensity;
        out.yResolution = 100L * options.yDensity;
    }
    return out;
}

} // namespace

long dotsPerInchToPerMetre(int dotsPerInch)
{
    // 72 gives 7200 / 2.54 = 2834.6, stored as 2835. Adding 0.5 before the cast rounds to nearest
    // only for values that are not negative.
    return static_cast<long>(dotsPerInch * 100L / 2.54 + 0.5);
}

std::vector<JpegFixture> jpegFixtures()
{
    std::vector<JpegFixture> out;
    JpegOptions plain;
    out.push_back(fixture("grey-17x9", encodeGreyJpeg(greyPicture(17, 9, 8, 61), plain), plain));
    out.push_back(fixture("rgb-16x16", encodeRgbJpeg(colourPicture(16, 16, 62), plain), plain));
    out.push_back(fixture("rgb-61x43", encodeRgbJpeg(colourPicture(61, 43, 63), plain), plain));
    JpegOptions progressive;
    progressive.progressive = true;
    out.push_back(fixture(
        "grey-progressive-61x43", encodeGreyJpeg(greyPicture(61, 43, 8, 64), progressive), progressive));
    out.push_back(fixture(
        "rgb-progressive-100x48", encodeRgbJpeg(colourPicture(100, 48, 65), progressive), progressive));
    JpegOptions restarts;
    restarts.restartRows = 1;
    out.push_back(
        fixture("grey-restarts-100x48", encodeGreyJpeg(greyPicture(100, 48, 8, 66), restarts), restarts));
    out.push_back(
        fixture("rgb-restarts-61x43", encodeRgbJpeg(colourPicture(61, 43, 67), restarts), restarts));
    // Cut after the first scan's data, and in the middle of the entropy-coded rows: libjpeg ends
    // the picture with the rows it has.
    {
        std::vector<uint8_t> whole = encodeGreyJpeg(greyPicture(100, 48, 8, 68), plain);
        whole.resize(whole.size() * 2 / 3);
        out.push_back(fixture("grey-cut-100x48", whole, plain));
        // A progressive stream cut inside a table does not decode: cut at the last place before
        // half its length where it still does.
        std::vector<uint8_t> layered = encodeGreyJpeg(greyPicture(61, 43, 8, 69), progressive);
        std::size_t cut = layered.size() / 2;
        // Testing `cut` first keeps the unsigned index from wrapping below zero.
        while (cut > 0
            && !decodeJpeg(std::vector<uint8_t>(layered.begin(), layered.begin() + static_cast<long>(cut)))
                    .ok)
            --cut;
        layered.resize(cut);
        out.push_back(fixture("grey-progressive-cut-61x43", layered, progressive));
    }
    struct Density {
        const char* name;
        int unit;
        int x;
        int y;
    };
    // The 300x150 row gives 11811 and 5906, so swapped axes are noticed; units 0 and 3 leave both
    // words at 0.
    const Density densities[] = {
        { "grey-72dpi-20x12", 1, 72, 72 },
        { "grey-300x150dpi-20x12", 1, 300, 150 },
        { "grey-40dpcm-20x12", 2, 40, 40 },
        { "grey-aspect-20x12", 0, 2, 1 },
        { "grey-unit3-20x12", 3, 72, 72 },
    };
    for (const Density& d : densities) {
        JpegOptions options;
        options.densityUnit = d.unit;
        options.xDensity = d.x;
        options.yDensity = d.y;
        out.push_back(fixture(d.name, encodeGreyJpeg(greyPicture(20, 12, 8, 70), options), options));
    }
    return out;
}

} // namespace ccfgen
