// The bytes the JBIG2 writer lays out, checked by hand against the file format: the file header,
// the segment headers in their short and long forms, the page information and region headers;
// and the context numbering the coder shares with every decoder through typical prediction.
#include "writers/ccf/GenericRegionEncoder.h"
#include "writers/ccf/Jbig2Writer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes slice(const Bytes& bytes, std::size_t from, std::size_t count)
{
    return Bytes(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
}

TEST(Jbig2Writer, LaysOutAOnePixelFile)
{
    const ccfgen::Bitmap page(1, 1);
    const Bytes file = ccfgen::writeJbig2File(page, {});
    const Bytes code = ccfgen::encodeGenericRegion(page, {});
    const Bytes head = {
        0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A, // file ID
        0x00, 0x00, 0x00, 0x00, 0x01, // random access, page count given: 1
        0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x01, 0x00, 0x00, 0x00, 0x13, // #0 page information, 19 bytes
        0x00, 0x00, 0x00, 0x01, 0x26, 0x00, 0x01, 0x00, 0x00, 0x00,
        static_cast<uint8_t>(20 + code.size()), // #1
        0x00, 0x00, 0x00, 0x02, 0x31, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, // #2 end of page
        0x00, 0x00, 0x00, 0x03, 0x33, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // #3 end of file, page 0
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, // page 1 × 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // resolutions, flags, striping
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, // region 1 × 1
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // at (0, 0), combination OR
        0x04, 0x02, 0xFF, // template 2, no TPGDON; A1 at (2, -1)
    };
    ASSERT_EQ(file.size(), head.size() + code.size());
    EXPECT_EQ(slice(file, 0, head.size()), head);
    EXPECT_EQ(slice(file, head.size(), code.size()), code);
}

struct CommentForm {
    const char* name;
    uint32_t firstSegmentNumber;
    bool longReferredCount;
    bool longPageAssociation;
    Bytes commentHeader; // without its data length
};

class CommentHeader : public testing::TestWithParam<CommentForm> { };

// The comment refers to the page information segment, the one before it.
TEST_P(CommentHeader, TakesItsForm)
{
    const CommentForm& form = GetParam();
    ccfgen::Jbig2FileOptions options;
    options.commentSegment = true;
    options.endOfPage = false;
    options.firstSegmentNumber = form.firstSegmentNumber;
    options.longReferredCount = form.longReferredCount;
    options.longPageAssociation = form.longPageAssociation;
    const Bytes file = ccfgen::writeJbig2File(ccfgen::Bitmap(3, 3), options);
    const std::size_t pageHeader = form.longPageAssociation ? 14 : 11;
    EXPECT_EQ(slice(file, 13 + pageHeader, form.commentHeader.size()), form.commentHeader);
    EXPECT_EQ(slice(file, 13 + pageHeader + form.commentHeader.size(), 4), (Bytes { 0, 0, 0, 25 }));
}

INSTANTIATE_TEST_SUITE_P(Forms, CommentHeader,
    testing::Values(
        CommentForm { "short_count_1_byte_refs", 0, false, false, { 0, 0, 0, 1, 0x3E, 0x20, 0x00, 0x01 } },
        CommentForm { "long_count", 0, true, false,
            { 0, 0, 0, 1, 0x3E, 0xE0, 0, 0, 7, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x01 } },
        CommentForm {
            "two_byte_refs", 300, false, false, { 0, 0, 0x01, 0x2D, 0x3E, 0x20, 0x01, 0x2C, 0x01 } },
        CommentForm { "four_byte_refs_long_page", 70000, false, true,
            { 0, 0x01, 0x11, 0x71, 0x7E, 0x20, 0, 0x01, 0x11, 0x70, 0, 0, 0, 0x01 } }),
    [](const testing::TestParamInfo<CommentForm>& info) { return std::string(info.param.name); });

// The typical-prediction bit is coded in the context of one fixed pixel pattern (1 at (-2,-2),
// (1,-2), (2,-2), (-2,-1), (-1,-1), (2,-1), (-3,0), (-1,0)), read through each template: the
// writer's numbering must give that pattern the context it codes the bit in.
TEST(GenericRegionEncoder, TypicalPredictionContextIsThePatternsContext)
{
    ccfgen::Bitmap pattern(8, 3);
    const int x = 4;
    const int y = 2;
    for (const ccfgen::AtPixel& p : { ccfgen::AtPixel { -2, -2 }, ccfgen::AtPixel { 1, -2 },
             ccfgen::AtPixel { 2, -2 }, ccfgen::AtPixel { -2, -1 }, ccfgen::AtPixel { -1, -1 },
             ccfgen::AtPixel { 2, -1 }, ccfgen::AtPixel { -3, 0 }, ccfgen::AtPixel { -1, 0 } })
        pattern.set(x + p.dx, y + p.dy, 1);
    const uint32_t expected[4] = { 0x9B25, 0x0795, 0x00E5, 0x0195 };
    for (int templateId = 0; templateId < 4; ++templateId) {
        EXPECT_EQ(ccfgen::genericContext(pattern, templateId, ccfgen::nominalAtPixels(templateId), x, y),
            expected[templateId])
            << "template " << templateId;
        EXPECT_EQ(ccfgen::typicalPredictionContext(templateId), expected[templateId]);
    }
}

} // namespace
