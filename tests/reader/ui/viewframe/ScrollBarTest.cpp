// The position bar: its range, placement and value mapping, and on a real book: it follows the
// page, a drag jumps, the end goes through command 2, an arrow steps one line.
#include "FrameFixture.h"

#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/state/ReaderEngine.h"

namespace frame_test {
namespace {

TEST(ScrollRange, PageStepIsTwoPagesOrATenthOfTheBook)
{
    struct Case {
        std::int64_t total;
        int lines;
        int chars;
        bool valid;
        int pageStep;
        int maximum;
    };
    const Case cases[] = {
        { 1000, 20, 20, true, 800, 600 },
        { 100000, 20, 20, true, 10000, 99600 },
        { 8000, 20, 20, true, 800, 7600 }, // exactly a tenth: the tenth
        { 1000, 0, 20, true, 120, 940 }, // no cells yet: 120, half of it off the end
        { 0, 20, 20, false, 0, 0 },
        { -5, 20, 20, false, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const ScrollRange range = scrollRangeFor(c.total, c.lines, c.chars);
        EXPECT_EQ(range.valid, c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(range.minimum, 0);
        EXPECT_EQ(range.pageStep, c.pageStep);
        EXPECT_EQ(range.maximum, c.maximum);
    }
}

TEST(ScrollRange, TargetOfADrag)
{
    ScrollRange range;
    range.minimum = 0;
    range.maximum = 600;
    struct Case {
        int value;
        bool backwards;
        bool toEnd;
        double fraction;
    };
    const Case cases[] = {
        { 600, false, true, 0 },
        { 700, false, true, 0 },
        { 250, false, false, 0.25 },
        { 0, true, true, 0 },
        { 250, true, false, 0.75 },
    };
    for (const Case& c : cases) {
        const ScrollTarget target = scrollTargetFor(c.value, range, 1000, c.backwards);
        EXPECT_EQ(target.toEnd, c.toEnd) << c.value;
        if (!c.toEnd) {
            EXPECT_DOUBLE_EQ(target.fraction, c.fraction) << c.value;
        }
    }
}

TEST(ScrollRange, PlacementFollowsTheShownLines)
{
    const QSize frame(480, 640);
    EXPECT_EQ(scrollBarGeometry(0, frame, 26), QRect(454, 0, 26, 640));
    EXPECT_EQ(scrollBarGeometry(2, frame, 26), QRect(454, 0, 26, 640));
    EXPECT_EQ(scrollBarGeometry(1, frame, 26), QRect(0, 614, 480, 26));
    EXPECT_EQ(scrollBarGeometry(3, frame, 26), QRect(0, 614, 480, 26));
}

TEST_F(FrameTest, ScrollBarFollowsThePageAndADragJumps)
{
    configure({ 480, 640, 0, 1 });
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    MyScrollBar* bar = frame->scrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry(), QRect(480 - scrollBarWidth(), 0, scrollBarWidth(), 640));
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    const std::int64_t total = engine().theSettings->bookSize - engine().theSettings->textStart;
    EXPECT_EQ(bar->total(), total);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(rangeSetUpPending, 0);

    sendKey(Qt::Key_Down); // a cursor key: one line on by default
    sendKey(Qt::Key_PageDown);
    ASSERT_GT(currentPageOffset(), 0);
    EXPECT_EQ(bar->value(), currentPageOffset());

    // A drag to a value below the maximum jumps to that fraction, on the start of the line that
    // holds it or (as the line alignment rounds today) of the line after it.
    const int target = bar->maximum() / 2;
    std::int64_t holding = 0;
    std::int64_t after = 0;
    for (const std::uint8_t* p = engine().textBlockBuffer; *p;) {
        const std::uint8_t* next = measureLine(p);
        if (next <= p || blockOffsetOf(next) > target) {
            holding = blockOffsetOf(p);
            after = blockOffsetOf(next);
            break;
        }
        p = next;
    }
    ASSERT_GT(after, holding);
    bar->setValue(target);
    settle();
    const std::int64_t landed = currentPageOffset();
    EXPECT_TRUE(landed == holding || landed == after) << landed << " " << holding << " " << after;
    EXPECT_EQ(bar->value(), landed);

    // A drag to the maximum goes to the end of the book (command 2), not to a fraction.
    goTop();
    bar->setValue(bar->maximum());
    settle();
    EXPECT_GT(currentPageOffset(), bar->maximum() / 2);
    const std::int64_t endPage = currentPageOffset();
    goEnd();
    EXPECT_EQ(currentPageOffset(), endPage);
}

TEST_F(FrameTest, ArrowStepsOneLineAndDoesNotJump)
{
    configure({ 480, 640, 0, 1 });
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    MyScrollBar* bar = frame->scrollBar();
    const std::int64_t nextLine = blockOffsetOf(measureLine(engine().pageStartPtr));
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    settle();
    EXPECT_EQ(currentPageOffset(), nextLine);
    EXPECT_FALSE(bar->isLineStepPending());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    settle();
    EXPECT_EQ(currentPageOffset(), 0);

    // At the start the back arrow moves nothing: the next drag is still taken.
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    settle();
    EXPECT_FALSE(bar->isLineStepPending());
    const int target = bar->maximum() / 2;
    bar->setValue(target);
    settle();
    EXPECT_GT(currentPageOffset(), 0);
}

TEST_F(FrameTest, FirstPositionOfANewBookIsReadAgainstItsOwnLength)
{
    configure({ 480, 640, 0, 1 });
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    sendKey(Qt::Key_PageDown);
    ASSERT_TRUE(open(sampleBook("KOTOBA.TLK")));
    MyScrollBar* bar = frame->scrollBar();
    EXPECT_EQ(bar->total(), engine().theSettings->bookSize - engine().theSettings->textStart);
    EXPECT_EQ(bar->value(), currentPageOffset());
    EXPECT_LE(bar->maximum(), bar->total());
}

TEST_F(FrameTest, BarInTurnedModeLiesAlongTheBottom)
{
    configure({ 640, 480, 1, 1 });
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    MyScrollBar* bar = frame->scrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    EXPECT_EQ(bar->geometry(), QRect(0, 480 - scrollBarWidth(), 640, scrollBarWidth()));
    engine().theSettings->scrollBarShown = 0;
    bar->refresh();
    EXPECT_FALSE(bar->isVisible());
}

} // namespace
} // namespace frame_test
