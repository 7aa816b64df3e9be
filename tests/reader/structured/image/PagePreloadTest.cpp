// The next page's first picture: found when a page is drawn, decoded into the page-image cache by
// the page-forward step before the page that shows it is drawn, and never looked for past the
// entry's end.
#include "tests/reader/structured/StructuredBookFixture.h"

#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/PagePreload.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "writers/pictures/BookPictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

struct PictureCanvas : PageCanvas {
    std::vector<QImage> pictures;
    void clear(int, int) override { }
    void glyph(int, int, int, std::uint16_t, std::uint32_t, bool) override { }
    void box(int, int, int, int, std::uint32_t) override { }
    void picture(int, int, int, int, const QImage& image) override { pictures.push_back(image); }
};

QByteArray entryWith(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>" + body
        + "</text_body></text_data>";
}

class PagePreloadTest : public StructuredBookTest {
protected:
    void open(const QByteArray& body)
    {
        MainDocumentPlan doc = documentOf(1);
        doc.entries[0].text = entryWith(body);
        const std::string path = writeBook(doc,
            { { "p/here.png", makePicture({ "png", 30, 20, 1 }, nullptr), 0 },
                { "p/next.png", makePicture({ "png", 40, 30, 2 }, nullptr), 0 },
                { "p/later.png", makePicture({ "png", 20, 20, 3 }, nullptr), 0 } });
        configure(engine_test::PageSetup {});
        ASSERT_TRUE(openBook(path));
        ASSERT_EQ(gotoFirstEntry(), 1);
    }

    static const PageImageCacheEntry* cached(const char* name)
    {
        return pageImageCache().lookup(name, -1, -1, currentImageContext());
    }
};

TEST_F(PagePreloadTest, TheNextPagesFirstPictureIsDecodedBeforeThatPageIsDrawn)
{
    open("<p>一</p><object type=\"image/png\" src=\"p/here.png\"/>"
         "<page_break turnning_page_control=\"off\"/><p>二</p>"
         "<object type=\"image/png\" src=\"p/next.png\"/><object type=\"image/png\" src=\"p/later.png\"/>");
    EXPECT_EQ(pendingPageImage().name, "p/next.png");
    EXPECT_EQ(pendingPageImage().type, 1);
    // Only its size is known yet: the picture itself is not decoded.
    const PageImageCacheEntry* before = cached("p/next.png");
    EXPECT_TRUE(!before || !before->image);

    ASSERT_TRUE(loadPendingPageImage());
    EXPECT_TRUE(pendingPageImage().name.empty());
    const PageImageCacheEntry* loaded = cached("p/next.png");
    ASSERT_TRUE(loaded && loaded->image);
    const qint64 key = loaded->image->image.cacheKey();

    // The page forward draws that very picture; its own page is the entry's last: nothing pends.
    ASSERT_EQ(structuredPageForward(0), 1);
    EXPECT_TRUE(pendingPageImage().name.empty());
    PictureCanvas canvas;
    drawPageOn(*pagingState(), canvas);
    ASSERT_EQ(canvas.pictures.size(), 2u);
    EXPECT_EQ(canvas.pictures[0].cacheKey(), key);
    closeStructuredBook();
}

TEST_F(PagePreloadTest, NothingIsLookedForAtTheEntrysEndOrOnTheShownPage)
{
    open("<p>一</p><object type=\"image/png\" src=\"p/here.png\"/>");
    EXPECT_TRUE(pendingPageImage().name.empty());
    EXPECT_FALSE(loadPendingPageImage());
    closeStructuredBook();
}

} // namespace
