// The enlarged-image view opened from a picture of an open book: from the picture's place on the
// page, switching to full screen without the scroll bar and back, and keeping its picture when
// the page-image cache lets go of it.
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
    theSettings->scrollBarShown = 1;
    theSettings->fullScreen = 0;
    ASSERT_TRUE(openBook(path));
    services.renderStructuredPage();
    ASSERT_EQ(pageLinks().areas.size(), 1u);
    const LinkArea area = pageLinks().areas.front();
    const QImage picture = page.copy(area.x, area.y, area.width, area.height);
    frontEndFake->calls.clear();

    EXPECT_FALSE(services.openImageViewAtPointer(area.x - 1, area.y - 1));
    ASSERT_TRUE(services.openImageViewAtPointer(area.x + 5, area.y + 5));
    EXPECT_EQ(theViewState->imageViewMode, 1);
    EXPECT_EQ(theSettings->scrollBarShown, 0);
    EXPECT_EQ(frontEndFake->countCalls("toggleFullScreen"), 1);
    // It starts from the picture's place on the page, kept within the view's margins.
    const ImageViewState* view = imageView();
    int x = area.x;
    int y = area.y;
    clampImageOrigin(&x, &y, area.width, area.height, viewWidth, viewHeight);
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
    clampImageOrigin(&x, &y, area.width, area.height, viewWidth, viewHeight);
    EXPECT_EQ(view->originX, x);
    EXPECT_EQ(page.copy(x, y, area.width, area.height), picture);

    services.execStructuredCommand(88, 0);
    EXPECT_EQ(imageView(), nullptr);
    EXPECT_EQ(theViewState->imageViewMode, 0);
    EXPECT_EQ(theSettings->scrollBarShown, 1);
    EXPECT_EQ(frontEndFake->countCalls("toggleFullScreen"), 2);
    // The page is back where the picture was.
    EXPECT_EQ(page.copy(area.x, area.y, area.width, area.height), picture);

    // The page's first picture is its current object, which opens centred.
    ASSERT_TRUE(services.hasCurrentObject());
    services.openImageViewForCurrentObject();
    ASSERT_NE(imageView(), nullptr);
    EXPECT_EQ(imageView()->originX, (viewWidth - 300) / 2);
    EXPECT_EQ(imageView()->originY, (viewHeight - 200) / 2);
    EXPECT_EQ(frontEndFake->countCalls("toggleFullScreen"), 3);
}

} // namespace
