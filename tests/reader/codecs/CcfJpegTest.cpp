// The JPEG glue against a direct libjpeg decode of the same bytes, the JFIF density, streams cut
// short or empty, and the streams a caller's planes cannot take.
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfJpeg.h"
#include "reader/codecs/kip/KipResolution.h"
#include "tests/reader/codecs/CcfTestPictures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ccftest::Bytes;

// ccf_jpeg_decode hands out a plain pointer that the caller must free. Wrapping it right after the
// call keeps a failed ASSERT from leaking the picture.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

// Returns void because gtest's ASSERT macros need that. A failed ASSERT leaves only this helper,
// and the calling test goes on with its next case.
void expectEqualsDirectDecode(const Bytes& jpeg)
{
    const ccftest::DirectDecode direct = ccftest::decodeJpegDirectly(jpeg);
    PlanarImage* raw = nullptr;
    ASSERT_EQ(ccf_jpeg_decode(&raw, jpeg.size(), jpeg.data()), 0);
    ImagePtr image(raw);
    ASSERT_EQ(kp_width(image.get()), direct.width);
    ASSERT_EQ(kp_height(image.get()), direct.height);
    // Checked before the loop, which asks the image for as many planes as the direct decode
    // produced.
    ASSERT_EQ(kp_planes(image.get()), static_cast<int>(direct.planes.size()));
    for (std::size_t p = 0; p < direct.planes.size(); ++p) {
        const std::uint8_t* plane = kp_plane(image.get(), static_cast<int>(p));
        EXPECT_EQ(Bytes(plane, plane + direct.planes[p].size()), direct.planes[p]) << "plane " << p;
    }
}

TEST(CcfJpeg, PlanesEqualADirectDecodeOfTheSameBytes)
{
    struct Case {
        const char* what;
        int width, height, components;
        ccftest::JpegOptions options;
        std::size_t keep; // bytes kept of the stream, 0 for all
    };
    // Sizes that are no multiple of 8 or 16 make the decoder drop padding columns and rows. The
    // two cut streams must still succeed: libjpeg ends a short stream by itself, and the result
    // has to equal what it makes of the same cut bytes.
    const Case cases[] = {
        { "grey 17 x 9", 17, 9, 1, {}, 0 },
        { "RGB 16 x 16", 16, 16, 3, {}, 0 },
        { "RGB 61 x 43, odd sizes", 61, 43, 3, {}, 0 },
        { "progressive grey", 40, 24, 1, { true }, 0 },
        { "progressive RGB", 33, 20, 3, { true }, 0 },
        { "restart markers every row", 64, 48, 3, { false, 1 }, 0 },
        { "grey cut in its data", 64, 64, 1, {}, 400 },
        { "progressive cut after the first scans", 64, 64, 3, { true }, 900 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Bytes> planes;
        for (int k = 0; k < c.components; ++k)
            planes.push_back(ccftest::gradient(c.width, c.height, k));
        Bytes jpeg = ccftest::encodeJpeg(c.width, c.height, planes, c.options);
        if (c.keep != 0) {
            // If the stream were shorter than keep, resize would append zeros instead of cutting.
            ASSERT_LT(c.keep, jpeg.size());
            jpeg.resize(c.keep);
        }
        expectEqualsDirectDecode(jpeg);
    }
}

TEST(CcfJpeg, DensityBecomesPixelsPerMetre)
{
    struct Case {
        int unit, x, y;
        std::int32_t xres, yres;
    };
    // Unit 1 is dots per inch: 72 / 0.0254 = 2834.6 rounds to 2835, and 150 gives 5905.5 and so
    // 5906. Unit 2 is dots per centimetre, times 100. Unit 0 states only an aspect ratio and unit
    // 3 is not defined, so both leave the resolution at 0.
    const Case cases[] = {
        { 1, 72, 72, 2835, 2835 },
        { 1, 300, 150, 11811, 5906 },
        { 2, 40, 40, 4000, 4000 },
        { 0, 1, 1, 0, 0 },
        { 3, 72, 72, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        ccftest::JpegOptions options;
        options.densityUnit = c.unit;
        options.xDensity = c.x;
        options.yDensity = c.y;
        const Bytes jpeg = ccftest::encodeJpeg(8, 8, { ccftest::gradient(8, 8, 0) }, options);
        PlanarImage* raw = nullptr;
        ASSERT_EQ(ccf_jpeg_decode(&raw, jpeg.size(), jpeg.data()), 0);
        ImagePtr image(raw);
        EXPECT_EQ(image->header[kKipXResolution], c.xres);
        EXPECT_EQ(image->header[kKipYResolution], c.yres);
    }
    EXPECT_EQ(kp_dpiToPpm(72), 2835);
    // Rounding both ways brings the value back: 2835 × 0.0254 is 72.009, which gives 72.
    EXPECT_EQ(kp_ppmToDpi(2835), 72);
    EXPECT_EQ(kp_dpiToPpm(0), 0);
}

TEST(CcfJpeg, EmptyAndBrokenStreamsFailAndEveryPrefixIsSafe)
{
    const Bytes jpeg = ccftest::encodeJpeg(
        24, 16, { ccftest::gradient(24, 16, 1), ccftest::gradient(24, 16, 2), ccftest::gradient(24, 16, 3) });
    PlanarImage* raw = nullptr;
    // A length of 0 is refused although the pointer is valid, and raw stays null.
    EXPECT_EQ(ccf_jpeg_decode(&raw, 0, jpeg.data()), 1);
    EXPECT_EQ(raw, nullptr);
    const Bytes notJpeg = { 0x00, 0x01, 0x02, 0x03 };
    EXPECT_EQ(ccf_jpeg_decode(&raw, notJpeg.size(), notJpeg.data()), 1);
    kp_free(raw);
    for (std::size_t n = 0; n < jpeg.size(); ++n) {
        // The pointer was freed at the end of the last round, so it is reset before the next call.
        raw = nullptr;
        const int result = ccf_jpeg_decode(&raw, n, jpeg.data());
        EXPECT_TRUE(result == 0 || result == 1) << n;
        // A prefix may decode or fail, but a result of 0 promises a picture. Many prefixes do
        // succeed, since a JPEG cut in its data is still decoded.
        EXPECT_TRUE(result != 0 || raw != nullptr) << n;
        kp_free(raw);
    }
}

TEST(CcfJpeg, DecodeIntoRefusesWhatThePlanesCannotTake)
{
    const Bytes grey20 = ccftest::encodeJpeg(20, 20, { ccftest::gradient(20, 20, 0) });
    const Bytes rgb8 = ccftest::encodeJpeg(
        8, 8, { ccftest::gradient(8, 8, 0), ccftest::gradient(8, 8, 1), ccftest::gradient(8, 8, 2) });
    struct Case {
        const char* what;
        const Bytes* jpeg;
        std::int32_t width, height;
        int planes;
        int result;
    };
    // What counts is the number of samples a plane can take: 20 × 20 = 400 does not fit in 256 but
    // does fit in 1600. The number of components must not exceed the number of planes either.
    const Case cases[] = {
        { "20 x 20 into 16 x 16", &grey20, 16, 16, 1, 1 },
        { "20 x 20 into 20 x 20", &grey20, 20, 20, 1, 0 },
        { "20 x 20 into a larger area", &grey20, 40, 40, 1, 0 },
        { "three components into one plane", &rgb8, 8, 8, 1, 1 },
        { "three components into three planes", &rgb8, 8, 8, 3, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ccf_clear_error_status();
        // Sixteen bytes more than the decoder is told about, all set to 0xEE. Three planes are
        // made in each case so that every target pointer is valid even when only one is offered.
        std::vector<Bytes> planes(3, Bytes(static_cast<std::size_t>(c.width) * c.height + 16, 0xEE));
        std::uint8_t* targets[3] = { planes[0].data(), planes[1].data(), planes[2].data() };
        std::int32_t w = 0, h = 0;
        EXPECT_EQ(ccf_jpeg_decode_into(
                      c.width, c.height, &w, &h, c.planes, targets, c.jpeg->size(), c.jpeg->data()),
            c.result);
        if (c.result == 1) {
            EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
            // A refusal must come before the first sample is written, so the first plane still
            // holds its fill.
            EXPECT_EQ(planes[0], Bytes(planes[0].size(), 0xEE));
            continue;
        }
        const ccftest::DirectDecode direct = ccftest::decodeJpegDirectly(*c.jpeg);
        // The size reported is that of the JPEG and not of the area offered. In the 40 × 40 case
        // the rows are packed 20 bytes apart at the start of the plane, which is why the
        // comparison below reads one unbroken run.
        EXPECT_EQ(w, direct.width);
        EXPECT_EQ(h, direct.height);
        for (std::size_t p = 0; p < direct.planes.size(); ++p)
            EXPECT_EQ(
                Bytes(planes[p].begin(), planes[p].begin() + direct.planes[p].size()), direct.planes[p]);
        // Nothing is written behind the decoded area.
        EXPECT_EQ(planes[0].back(), 0xEE);
    }
}

} // namespace
