// The enlarged-image view opened from a picture of an open book: from the picture's place on the
// page, switching to full screen without the scroll bar and back (settings saved meanwhile keep
// the reader's own), keeping its picture when the page-image cache lets go of it, and reaching
// every part of a picture larger than the view.
#include "reader/engine/state/ReaderEngine.h"
#include "tests/reader/structured/StructuredBookFixture.h"

#include "reader/engine/state/EngineState.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/links/PageLinks.h"
#include "reader/structured/zoom/ImageView.h"
#include "writers/pictures/BookPictures.h"

#include <gtest/gtest.h>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

class ImageViewBookTest : public StructuredBookTest {
protected:
    void TearDown() override
    {
        discardImageView();
        StructuredBookTest::TearDown();
    }
};

TEST_F(ImageViewBookTest, OpensFromThePicturesPlaceAndOutlivesTheCache)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>"
                          "<p>前</p><object type=\"image/png\" src=\"p/a.png\"/><p>後</p>"
                          "</text_body></text_data>";
    const std::string path
        = writeBook(doc, { { "p/a.png", makePicture({ "png", 300, 200, 3 }, nullptr), 0 } });
    configure(engine_test::PageSetup {});
    engine().theSettings->scrollBarShown = 1;
    engine().theSettings->fullScreen = 0;
    ASSERT_TRUE(openBook(path));
    services.renderStructuredPage();
    ASSERT_EQ(shownPageRegions().areas.size(), 1u);
    const LinkArea area = shownPageRegions().areas.front();
    const QImage picture = page.copy(area.x, area.y, area.width, area.height);
    frontEndFake->calls.clear();

    EXPECT_FALSE(services.openImageViewAtPointer(area.x - 1, area.y - 1));
    ASSERT_TRUE(services.openImageViewAtPointer(area.x + 5, area.y + 5));
    EXPECT_EQ(engine().theViewState->imageViewMode, 1);
    EXPECT_EQ(engine().theSettings->scrollBarShown, 0);
    EXPECT_EQ(frontEndFake->countCalls("toggleFullScreen"), 1);
    // It starts from the picture's place on the page, kept within the view's margins.
    const ImageViewState* view = imageView();
    int x = area.x;
    int y = area.y;
    clampImageOrigin(&x, &y, area.width, area.height, engine().viewWidth, engine().viewHeight);
    EXPECT_EQ(view->originX, x);
    EXPECT_EQ(view->originY, y);
    EXPECT_EQ(view->lastX, area.x + 5);
    EXPECT_EQ(page.copy(x, y, area.width, area.height), picture);

    // The cache lets go of every picture; the view still draws its own, moved by a drag.
    releasePageImages();
    page.fill(Qt::white);
    services.imageViewPointerEvent(160, 200, 300);
    services.imageViewPointerEvent(161, 190, 290);
    x -= 10;
    y -= 10;
    clampImageOrigin(&x, &y, area.width, area.height, engine().viewWidth, engine().viewHeight);
    EXPECT_EQ(view->originX, x);
    EXPECT_EQ(page.copy(x, y, area.width, area.height), picture);

    services.execStructuredCommand(88, 0);
    EXPECT_EQ(imageView(), nullptr);
    EXPECT_EQ(engine().theViewState->imageViewMode, 0);
    EXPECT_EQ(engine().theSettings->scrollBarShown, 1);
    EXPECT_EQ(frontEndFake->countCalls("toggleFullScreen"), 2);
    // The page is back where the picture was.
    EXPECT_EQ(page.copy(area.x, area.y, area.width, area.height), picture);

    // The page's first picture is its current object, which opens centred.
    ASSERT_TRUE(services.hasCurrentObject());
    services.openImageViewForCurrentObject();
    ASSERT_NE(imageView(), nullptr);
    EXPECT_EQ(imageView()->originX, (engine().viewWidth - 300) / 2);
    EXPECT_EQ(imageView()->originY, (engine().viewHeight - 200) / 2);
    EXPECT_EQ(frontEndFake->countCalls("toggleFullScreen"), 3);

    // Settings saved while the view holds the screen keep the reader's own scroll bar and
    // window state; the view keeps its own.
    frontEndFake->fullScreen = true;
    ASSERT_TRUE(saveSettings(true, true));
    ViewerSettings saved;
    decodeSettings(engine().theSettings->fileImage.data(), saved);
    EXPECT_EQ(saved.scrollBarShown, 1);
    EXPECT_EQ(saved.fullScreen, 0);
    EXPECT_EQ(engine().theSettings->scrollBarShown, 0);
    EXPECT_EQ(engine().theSettings->fullScreen, 1);
}

// A picture larger than the view shows a view of it at a time on the page, across the lines; the
// enlarged-image view opened from it, at any of those views and in any holding, reaches its every
// part: dragged one way its far corner stops at the margin, the other way its first corner does.
TEST_F(ImageViewBookTest, EveryPartOfAPictureLargerThanTheViewIsReachedInTheEnlargedView)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].type = 2;
    doc.entries[0].text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>"
                          "<p>前</p><object type=\"image/png\" src=\"p/big.png\"/><p>後</p>"
                          "</text_body></text_data>";
    const std::string path
        = writeBook(doc, { { "p/big.png", makePicture({ "png", 1200, 900, 5 }, nullptr), 0 } });
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        engine_test::PageSetup setup;
        setup.layoutMode = mode;
        configure(setup);
        ASSERT_TRUE(openBook(path));
        ASSERT_EQ(services.gotoFirstEntry(), 1);
        int views = 0;
        while (views < 20 && structuredPageForward(0) == 1) {
            services.renderStructuredPage();
            if (shownPageRegions().areas.empty())
                break; // the text after the picture
            ++views;
            // A press inside the part of the picture on the page.
            const LinkArea area = shownPageRegions().areas.front();
            const QRect shown = QRect(area.x, area.y, area.width, area.height).intersected(page.rect());
            ASSERT_FALSE(shown.isEmpty());
            ASSERT_TRUE(services.openImageViewAtPointer(shown.center().x(), shown.center().y()));
            const ImageViewState& view = *imageView();
            const QImage& picture = view.shown->image;
            const int m = kImageViewMargin;
            for (const int direction : { -1, 1 }) {
                // Drags across the page, clear of the close box in its corner.
                const QPoint near(40, 40);
                const QPoint far(engine().viewWidth - 60, engine().viewHeight - 60);
                for (int drag = 0; drag < 6; ++drag) {
                    const QPoint from = direction < 0 ? far : near;
                    const QPoint to = direction < 0 ? near : far;
                    services.imageViewPointerEvent(160, from.x(), from.y());
                    services.imageViewPointerEvent(161, to.x(), to.y());
                    services.imageViewPointerEvent(162, to.x(), to.y());
                }
                // The picture's corner in that direction sits at the margin, drawn there.
                const QPoint corner = direction < 0
                    ? QPoint(engine().viewWidth - m - 1, engine().viewHeight - m - 1)
                    : QPoint(m, m);
                EXPECT_EQ(QPoint(view.originX, view.originY),
                    direction < 0
                        ? QPoint(engine().viewWidth - m - view.width, engine().viewHeight - m - view.height)
                        : QPoint(m, m));
                const QPoint inPicture = corner - QPoint(view.originX, view.originY);
                EXPECT_EQ(page.pixel(corner), picture.pixel(inPicture));
                EXPECT_EQ(inPicture,
                    direction < 0 ? QPoint(picture.width() - 1, picture.height() - 1) : QPoint(0, 0));
            }
            services.execStructuredCommand(88, 0);
            ASSERT_EQ(imageView(), nullptr);
        }
        // Paged through across the page: 1200 or 900 pixels in views of the page's size.
        EXPECT_GE(views, 2);
        closeStructuredBook();
    }
}

} // namespace
