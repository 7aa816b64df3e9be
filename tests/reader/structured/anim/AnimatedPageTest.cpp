// Animations on the page of an open book: laid out and drawn with their first frame, advanced by
// the engine timer the test fires, their pictures kept while the page-image cache lets them go,
// started and stopped by a tap on their char_id, and forgotten with the page.
#include "reader/engine/state/ReaderEngine.h"
#include "tests/reader/structured/StructuredBookFixture.h"

#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/state/EngineState.h"
#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/image/PageObjects.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/CharIdActions.h"
#include "writers/container/FlipAnimationWriter.h"
#include "writers/pictures/BookPictures.h"

#include <gtest/gtest.h>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

// Keeps the rectangle of each picture drawn, in drawing order, and drops text and boxes, so a test
// can count the pictures on a page whatever words stand around them.
struct PictureCanvas : PageCanvas {
    std::vector<QRect> pictures;
    void clear(int, int) override { }
    void glyph(int, int, int, std::uint16_t, std::uint32_t, bool) override { }
    void box(int, int, int, int, std::uint32_t) override { }
    void picture(int x, int y, int w, int h, const QImage&) override
    {
        pictures.push_back(QRect(x, y, w, h));
    }
};

// The same id must stand in the page's markup, in the tap area and in the action, or a tap finds
// nothing to start.
constexpr char kEventId[] = "ANIM01";

DocActionPlan eventObject()
{
    DocActionPlan event;
    event.kind = DocActionPlan::Kind::Object;
    event.text = "event";
    event.objectType = 0;
    event.id = kEventId;
    return event;
}

// Ties a tap on charId to one action: the link condition carries the id in secondId and leaves
// anchorId as six blanks, and the then-list holds the action. runCharIdAction reaches the
// animation through an object built here, so the entry must own it before the book is written.
DocObjectPlan tapOn(const char* charId, const DocActionPlan& action)
{
    DocTestPlan area;
    area.kind = DocTestPlan::Kind::Link;
    area.linkType = 2;
    area.anchorId = "      ";
    area.secondId = charId;
    DocObjectPlan object;
    object.block.condition.context = 2;
    object.block.condition.test = area;
    object.block.thenList.mode = 3;
    object.block.thenList.items = { action };
    return object;
}

class AnimatedPageTest : public StructuredBookTest {
protected:
    // Puts the body into the first entry of a fresh book and stops at that entry. ASSERT_TRUE
    // returns from the function it stands in, which is why this helper is void.
    void openWith(const QByteArray& body)
    {
        // The second entry keeps the content documentOf gave it and serves as the page to go to
        // when a test leaves the first.
        MainDocumentPlan doc = documentOf(2);
        doc.entries[0].text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>" + body
            + "</text_body></text_data>";
        doc.entries[0].objects.push_back(tapOn(kEventId, eventObject()));
        FlipAnimationPlan plan;
        plan.frames = { { "image/png", "f/1.png", 100 }, { "image/png", "f/2.png", 200 },
            { "image/png", "f/3.png", 300 } };
        // bad.anim breaks off after two bytes, so it cannot be read as an animation although the
        // book does hold an entry of that name.
        std::vector<ContainerEntryPlan> extra
            = { { "a.anim", makeFlipAnimation(plan), 0 }, { "bad.anim", QByteArray("\x04\x21", 2), 0 } };
        for (int i = 1; i <= 3; ++i)
            extra.push_back(
                { "f/" + QByteArray::number(i) + ".png", makePicture({ "png", 40, 30, i }, nullptr), 0 });
        ASSERT_TRUE(openBook(writeBook(doc, extra)));
        ASSERT_EQ(gotoFirstEntry(), 1);
    }

    // A new canvas for each call, so the result holds the pictures of this draw alone.
    PictureCanvas draw()
    {
        PictureCanvas canvas;
        drawPageOn(*pagingState(), canvas);
        return canvas;
    }

    // Slot numbers count from one and the array from zero. The reference stays live: a callback
    // cleared during a tick is seen at the next look.
    const EngineTimerSlot& timerSlot() const
    {
        return engine().theViewState->timerSlots[kAnimationTimerSlot - 1];
    }

    // Fires the frame timer until the animation shows another frame or stops; the frame shown.
    std::string nextFrame()
    {
        // The slot is held by reference and changes under the loop, while the name before the
        // first tick is a copy to compare with.
        const AnimationSlot& slot = pageAnimations().slot(0);
        const std::string before = slot.frameOnDisplay;
        // A stopped animation clears its timer callback, which ends the loop early; the limit of
        // 20 firings keeps an animation that is stuck on one frame from hanging the test.
        for (int i = 0; i < 20 && slot.frameOnDisplay == before && timerSlot().callback; ++i)
            EXPECT_TRUE(frontEndFake->fireTimer());
        return slot.frameOnDisplay;
    }
};

TEST_F(AnimatedPageTest, AnimationPlaysItsLoopsOnTheTimerAndKeepsItsPicturesThroughEviction)
{
    openWith("<object type=\"application/x-bvf-flip-animation\" src=\"a.anim\" loop=\"2\"/><p>動く絵</p>");
    const PictureCanvas canvas = draw();
    ASSERT_EQ(canvas.pictures.size(), 1u);
    EXPECT_EQ(canvas.pictures[0].size(), QSize(40, 30));
    const AnimationSlot& slot = pageAnimations().slot(0);
    EXPECT_EQ(slot.frameOnDisplay, "f/1.png");
    // The slot remembers where the page walk placed the picture, as later frames are drawn by the
    // timer without another walk.
    EXPECT_EQ(QRect(slot.x, slot.y, 40, 30), canvas.pictures[0]);
    EXPECT_EQ(timerSlot().interval, kAnimationTimerInterval);
    std::vector<std::string> shown { slot.frameOnDisplay };
    // Three frames played twice make six; draw() showed the first, so five changes are left.
    for (int i = 0; i < 5; ++i) {
        // The cache lets every picture go; the frame about to show is still held.
        const std::weak_ptr<PageImage> next = slot.nextImage;
        // A weak_ptr owns nothing, so if it has not expired after the release, the slot's own
        // reference is what keeps the picture alive.
        releasePageImages();
        ASSERT_FALSE(next.expired());
        shown.push_back(nextFrame());
        // Comparing pointers shows that the picture held in advance is the one displayed, not a
        // second copy loaded after the cache let go.
        EXPECT_EQ(slot.shownImage, next.lock());
    }
    EXPECT_EQ(shown,
        (std::vector<std::string> { "f/1.png", "f/2.png", "f/3.png", "f/1.png", "f/2.png", "f/3.png" }));
    // The animation stops as its last frame appears, without waiting for that frame's 300 ms to
    // run out.
    EXPECT_FALSE(slot.running);
    EXPECT_EQ(timerSlot().callback, nullptr);
    // A redraw shows the last frame and does not start it again.
    draw();
    EXPECT_EQ(slot.frameOnDisplay, "f/3.png");
    EXPECT_EQ(timerSlot().callback, nullptr);
    EXPECT_TRUE(frontEndFake->warnings.empty());
}

TEST_F(AnimatedPageTest, TapOnItsCharIdStartsAndStopsAnEventAnimation)
{
    // The id stands twice in the markup: on the char_id element around the object, and on the
    // object itself, where start="event" keeps it from running by itself.
    openWith(QByteArray("<p><char_id char_id=\"") + kEventId
        + "\"><object type=\"application/x-bvf-flip-animation\" src=\"a.anim\" start=\"event\" char_id=\""
        + kEventId + "\"/></char_id></p>");
    draw();
    const AnimationSlot& slot = pageAnimations().slot(0);
    // Waiting for its tap, the animation already has a slot and shows its first frame, but it
    // needs no timer.
    ASSERT_TRUE(slot.used);
    EXPECT_FALSE(slot.running);
    EXPECT_EQ(timerSlot().callback, nullptr);
    runCharIdAction(kEventId, -1, -1);
    EXPECT_TRUE(slot.running);
    EXPECT_NE(timerSlot().callback, nullptr);
    EXPECT_EQ(nextFrame(), "f/2.png");
    // The second tap rewinds instead of pausing: the display goes from f/2.png back to f/1.png.
    runCharIdAction(kEventId, -1, -1);
    EXPECT_FALSE(slot.running);
    EXPECT_EQ(slot.frameOnDisplay, "f/1.png");
    EXPECT_EQ(timerSlot().callback, nullptr);
}

// A frame never reaches past the box its object was laid out in, so the text beside stays: the
// box is the first frame that can be read (a frame that is not a picture, or is missing, gives it
// no size), and a later frame larger than the box shows only inside it.
TEST_F(AnimatedPageTest, FramesStayInsideTheBoxTheirObjectWasLaidOutIn)
{
    const struct {
        const char* name;
        std::vector<FlipFramePlan> frames;
        QSize box;
    } cases[] = {
        { "frames that cannot be shown first",
            { { "text/plain", "f/t.txt", 100 }, { "image/png", "f/none.png", 100 },
                { "image/png", "f/big.png", 100 } },
            QSize(60, 40) },
        { "a larger frame after a small one",
            { { "image/png", "f/small.png", 100 }, { "image/png", "f/big.png", 100 } }, QSize(20, 20) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainDocumentPlan doc = documentOf(1);
        // Text stands on both sides of the object in one paragraph, so a frame reaching out of its
        // box would paint over characters.
        doc.entries[0].text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body><p>前の文"
                              "<object type=\"application/x-bvf-flip-animation\" src=\"a.anim\"/>"
                              "後の文字が続く</p></text_body></text_data>";
        FlipAnimationPlan plan;
        plan.frames = c.frames;
        const std::string path = writeBook(doc,
            { { "a.anim", makeFlipAnimation(plan), 0 }, { "f/t.txt", "not a picture", 0 },
                { "f/small.png", makePicture({ "png", 20, 20, 1 }, nullptr), 0 },
                { "f/big.png", makePicture({ "png", 60, 40, 2 }, nullptr), 0 } });
        // Mode 3 writes horizontally. Each case needs a book of its own because the animation is
        // an entry inside it.
        openInMode(path, 3);
        ASSERT_TRUE(renderStructuredPage());
        ASSERT_EQ(pageObjects().size(), 1u);
        const PageObjectRecord& object = pageObjects().front();
        const QRect box(object.x, object.y, object.width, object.height);
        EXPECT_EQ(box.size(), c.box);
        // copy() takes the pixels themselves, so what the timer paints into page later does not
        // reach this reference.
        const QImage before = page.copy();
        // A timer that no longer fires fails the assertion and leaves the test, so the wait cannot
        // go on forever.
        while (pageAnimations().slot(0).frameOnDisplay != "f/big.png")
            ASSERT_TRUE(frontEndFake->fireTimer());
        // The large frame shows from the box's corner; nothing outside the box changed.
        const QImage big = picturePattern(60, 40, 2);
        // Both corners are compared with the unscaled picture. For the 20x20 box the lower right
        // pixel must be pixel (19, 19) of the 60x40 picture, which shows that the frame is cut to
        // the box and not shrunk into it.
        EXPECT_EQ(page.pixel(box.topLeft()), big.pixel(0, 0));
        EXPECT_EQ(page.pixel(box.bottomRight()), big.pixel(box.width() - 1, box.height() - 1));
        // Counting gives one failure with the number of changed pixels instead of a message for
        // each of them.
        int changedOutside = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                changedOutside += !box.contains(x, y) && page.pixel(x, y) != before.pixel(x, y);
        EXPECT_EQ(changedOutside, 0);
        // The next case opens another book, so this one has to be closed first.
        closeStructuredBook();
    }
}

TEST_F(AnimatedPageTest, LeavingThePageOrABadEntryLeavesNoAnimation)
{
    openWith("<object type=\"application/x-bvf-flip-animation\" src=\"a.anim\"/>"
             "<object type=\"application/x-bvf-flip-animation\" src=\"bad.anim\"/>");
    const PictureCanvas canvas = draw();
    // Two objects, one picture: the entry that cannot be read adds nothing to the page and does
    // not keep the other from playing.
    EXPECT_EQ(canvas.pictures.size(), 1u);
    EXPECT_TRUE(pageAnimations().anyRunning());
    EXPECT_EQ(pageAnimations().slotOf("bad.anim"), -1);
    // Entries count from zero here, so this is the second one. The checks come after its page is
    // drawn, when the walk has met no animation.
    ASSERT_TRUE(showEntryStart(1));
    draw();
    EXPECT_FALSE(pageAnimations().anyRunning());
    EXPECT_FALSE(pageAnimations().slot(0).used);
    EXPECT_EQ(timerSlot().callback, nullptr);
}

} // namespace
