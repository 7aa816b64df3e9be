// The enlarged-image view on a started engine: the zoom commands, clamping of a dragged picture,
// taps against drags and the close box in both holdings, the keys, and the rows its popups grey
// out when memory is short.
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/engine/EngineFixture.h"

#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/KeyCodes.h"
#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/zoom/ImageMenuChecks.h"
#include "reader/structured/zoom/ImageView.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A picture whose every pixel tells where it came from: red = column, green = row (mod 256).
PageImagePtr picture(int w, int h)
{
    ImageHeader header;
    header.width = w;
    header.height = h;
    PageImagePtr image = newPageImage(header);
    image->image = QImage(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->image.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0x80));
    return image;
}

class ImageViewTest : public engine_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        structuredEngine.install();
        chooseBook(BookKind::Structured);
    }

    void TearDown() override
    {
        discardImageView();
        unsetenv("PLATFORM_MEMAVAILABLE_KB");
        EngineTest::TearDown();
    }

    void open(int w, int h, int layoutMode = 0)
    {
        engine_test::PageSetup setup;
        setup.layoutMode = layoutMode;
        configure(setup);
        ASSERT_TRUE(createImageView(picture(w, h), nullptr));
        drawImageView(0, 0);
    }

    void pen(int code, int x, int y) { imageViewPointerEvent(code, x, y); }
    void tapMoving(int x, int y, int dx, int dy)
    {
        pen(kEventPress, x, y);
        pen(kEventRelease, x + dx, y + dy);
    }
    int popups(const std::string& which) const { return frontEndFake->countCalls("popup:" + which); }

    StructuredBookEngine structuredEngine;
};

struct ZoomCase {
    std::vector<int> codes;
    double scale;
    int width;
    int height;
    int x;
    int y;
};

TEST_F(ImageViewTest, CommandsSetScaleAndOrigin)
{
    // A 200 x 100 picture on a 480 x 640 page opens centred at (140, 270).
    const ZoomCase cases[] = {
        { {}, 1.0, 200, 100, 140, 270 },
        { { 118 }, 2.0, 400, 200, 40, 220 },
        { { 89 }, 1.25, 250, 125, 140, 270 }, // relative, origin kept
        { { 90 }, 0.75, 150, 75, 165, 282 }, // relative, centred
        { { 90, 89 }, 1.0, 200, 100, 165, 282 }, // 0.9375 is near enough to show the full size
        { { 91 }, 2.4, 480, 240, 0, 16 }, // fitted at (0, 0), then kept within the margin
        { { 118, 92 }, 1.0, 200, 100, 40, 220 },
        { { 117 }, 3.0, 600, 300, -60, 170 },
        { { 119 }, 1.5, 300, 150, 90, 245 },
        { { 121 }, 0.75, 150, 75, 165, 282 },
        { { 122 }, 0.5, 100, 50, 190, 295 },
        { { 118, 120 }, 2.0, 400, 200, 40, 220 }, // 120 and unknown codes leave the view alone
        { { 118, 7777 }, 2.0, 400, 200, 40, 220 },
    };
    for (const ZoomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "codes " << ::testing::PrintToString(c.codes));
        open(200, 100);
        for (int code : c.codes)
            EXPECT_EQ(execImageViewCommand(code), 0);
        const ImageViewState* view = imageView();
        ASSERT_NE(view, nullptr);
        EXPECT_DOUBLE_EQ(view->scale, c.scale);
        EXPECT_EQ(view->shown->image.width(), c.width);
        EXPECT_EQ(view->shown->image.height(), c.height);
        EXPECT_EQ(view->shown == view->full, c.scale == 1.0);
        EXPECT_EQ(view->originX, c.x);
        EXPECT_EQ(view->originY, c.y);
        discardImageView();
    }
}

TEST_F(ImageViewTest, CommandsWithoutViewAndCloseAnswerOne)
{
    EXPECT_EQ(execImageViewCommand(118), 1);
    open(200, 100);
    EXPECT_EQ(execImageViewCommand(88), 1);
    EXPECT_EQ(imageView(), nullptr);
    EXPECT_EQ(engine().theViewState->imageViewMode, 0);
}

TEST_F(ImageViewTest, ZoomedThenIgnoredCodeThenDraggedDrawsTheCopy)
{
    open(200, 100);
    execImageViewCommand(118);
    frontEndFake->labelTexts.clear();
    execImageViewCommand(120);
    EXPECT_TRUE(frontEndFake->labelTexts.empty()); // not even the wait notice
    pen(kEventPress, 100, 300);
    pen(kEventMove, 90, 310);
    pen(kEventRelease, 90, 310);
    const ImageViewState* view = imageView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->originX, 30);
    EXPECT_EQ(view->originY, 230);
    // Page pixel (30 + 2c, 230 + 2r) shows picture pixel (c, r) of the doubled copy.
    const QRgb drawn = page.pixel(30 + 2 * 50, 230 + 2 * 20);
    EXPECT_NEAR(qRed(drawn), 50, 2);
    EXPECT_NEAR(qGreen(drawn), 20, 2);
    EXPECT_EQ(page.pixel(10, 10), qRgb(255, 255, 255)); // the band left of the picture
}

struct ClampCase {
    int x, y, w, h;
    int wantX, wantY;
};

TEST_F(ImageViewTest, DraggedOriginStaysWithinTheMargins)
{
    const ClampCase cases[] = {
        { 140, 270, 200, 100, 140, 270 }, // inside: unchanged
        { -50, -30, 100, 50, 16, 16 }, // a small picture stops at the margin
        { 400, 600, 100, 50, 364, 574 },
        { 1000, 0, 1000, 1000, 16, 0 }, // a large one: its left edge no further than the margin
        { -2000, -2000, 1000, 1000, -536, -376 }, // its right and bottom edges at W - 16, H - 16
        { -100, 0, 1000, 1000, -100, 0 }, // overlapping both margins: left where it is
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        int x = c.x;
        int y = c.y;
        clampImageOrigin(&x, &y, c.w, c.h, 480, 640);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

TEST_F(ImageViewTest, SevenPixelsIsATapEightADrag)
{
    open(200, 100);
    tapMoving(200, 300, 7, -7);
    EXPECT_EQ(popups("18,0"), 1);
    tapMoving(200, 300, 8, 0);
    tapMoving(200, 300, 0, -8);
    EXPECT_EQ(popups("18,0"), 1);
    ASSERT_NE(imageView(), nullptr);
}

struct TapCase {
    int layoutMode;
    int x, y;
    const char* outcome; // "close", or the popup expected
};

TEST_F(ImageViewTest, TapsCloseOrOpenTheirPopupInBothHoldings)
{
    // Portrait 480 x 640: close box at the bottom right, label along the bottom edge. Landscape
    // (the page image held sideways): close box at the top right, label along the right edge.
    const TapCase cases[] = {
        { 0, 479, 639, "close" },
        { 0, 454, 614, "close" },
        { 0, 453, 639, "19,1" },
        { 0, 240, 616, "19,1" },
        { 0, 240, 615, "18,0" },
        { 0, 479, 10, "18,0" },
        { 1, 479, 0, "close" },
        { 1, 454, 26, "close" },
        { 1, 454, 27, "18,0" },
        { 1, 456, 27, "19,1" }, // right of the label's left edge
        { 1, 479, 639, "19,1" },
        { 1, 455, 300, "18,0" },
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.layoutMode << " at " << c.x << "," << c.y);
        open(200, 100, c.layoutMode);
        frontEndFake->calls.clear();
        tapMoving(c.x, c.y, 0, 0);
        if (std::string(c.outcome) == "close") {
            EXPECT_EQ(imageView(), nullptr);
        } else {
            ASSERT_NE(imageView(), nullptr);
            EXPECT_EQ(popups(c.outcome), 1);
        }
        discardImageView();
    }
}

TEST_F(ImageViewTest, DragIntoTheCloseBoxLeavesThePicture)
{
    open(200, 100);
    pen(kEventPress, 300, 500);
    pen(kEventMove, 470, 630);
    EXPECT_EQ(imageView()->originX, 140);
    EXPECT_EQ(imageView()->originY, 270);
}

TEST_F(ImageViewTest, KeysCloseOrOpenTheMenu)
{
    const struct {
        int key;
        bool closes;
        int menus;
    } cases[] = {
        { kKeyEscape, true, 0 },
        { kKeyLeft, true, 0 },
        { kKeyDown, true, 0 },
        { kKeyReturn, false, 1 },
        { kKeyMenu, false, 1 },
        { kKeyPageDown, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key);
        open(200, 100);
        frontEndFake->calls.clear();
        imageViewKeyEvent(c.key);
        EXPECT_EQ(imageView() == nullptr, c.closes);
        EXPECT_EQ(popups("18,0"), c.menus);
        discardImageView();
    }
}

struct MenuCase {
    int w, h;
    std::vector<int> codes;
    long long freeKb;
    std::vector<bool> image; // rows 1..4 of the image menu
    std::vector<bool> zoom; // rows 0..7 of the percentages
};

TEST_F(ImageViewTest, PopupRowsGreyedByPictureAndMemory)
{
    // Strict requests ask for 4 MiB beyond the picture's own need.
    const MenuCase cases[] = {
        { 200, 100, {}, 1 << 22 /* 4 GiB */, { false, false, false, true },
            { false, false, false, false, false, false, false, false } },
        { 63, 63, {}, 1 << 22, { true, false, false, true }, {} },
        { 64, 63, { 118 }, 1 << 22, { false, false, false, false }, {} },
        { 961, 10, {}, 1 << 22, { false, true, false, true }, {} },
        // 5566 KiB: 200% of 200 x 100 fits (5514304 bytes), 300% does not (5914304), nor
        // filling the page (6343104).
        { 200, 100, {}, 5566, { false, false, true, true },
            { false, true, false, false, false, false, false, true } },
        // Nothing fits in 1 MiB: everything but "戻る" is greyed.
        { 200, 100, {}, 1024, { true, true, true, true },
            { false, true, true, true, true, true, true, true } },
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " with " << c.freeKb << " KiB");
        setenv("PLATFORM_MEMAVAILABLE_KB", "4194304", 1);
        open(c.w, c.h);
        for (int code : c.codes)
            execImageViewCommand(code);
        setenv("PLATFORM_MEMAVAILABLE_KB", std::to_string(c.freeKb).c_str(), 1);
        for (std::size_t i = 0; i < c.image.size(); ++i)
            EXPECT_EQ(imageMenuItemDisabled(int(i) + 1), c.image[i]) << "image row " << i + 1;
        for (std::size_t i = 0; i < c.zoom.size(); ++i)
            EXPECT_EQ(zoomMenuItemDisabled(int(i)), c.zoom[i]) << "zoom row " << i;
        discardImageView();
    }
}

TEST_F(ImageViewTest, FailedScalingShowsTheFullSizeWithAWarning)
{
    open(200, 100);
    setenv("PLATFORM_MEMAVAILABLE_KB", "1024", 1);
    execImageViewCommand(118);
    const ImageViewState* view = imageView();
    EXPECT_DOUBLE_EQ(view->scale, 1.0);
    EXPECT_EQ(view->shown, view->full);
    EXPECT_TRUE(frontEndFake->sawWarning(QStringLiteral("動作メモリが足りません")));
}

} // namespace
