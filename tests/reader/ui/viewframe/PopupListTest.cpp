// The popup list on its own: geometry, keys, taps and what a choice posts to the viewer frame.
#include "FrameFixture.h"

namespace frame_test {
namespace {

// Tests the popup list first as a pure geometry calculation, then as a live widget on the frame.
// The fixture puts an event filter on the frame, so a chosen row ends up in a vector instead of
// running a command. Keys and taps are sent straight to the list, and activePopup tells whether it
// is still open. Choices reach the frame as events, so the tests settle before they read the
// vector.
TEST(PopupGeometry, KeepsTheWholeListInsideWithAMargin)
{
    struct Case {
        const char* name;
        bool sideways;
        int n;
        int widest;
        QPoint at;
        bool byPress;
        QRect expected;
    };
    const QSize parent(480, 640);
    // Rows 26 high (20-pixel font + 6); the list is widest + 16 across and n x 26 + 4 along.
    const Case cases[] = {
        { "fits", false, 5, 100, { 10, 10 }, false, { 10, 10, 116, 134 } },
        { "top clamp", false, 5, 100, { 0, 0 }, false, { 4, 4, 116, 134 } },
        { "bottom", false, 5, 100, { 10, 600 }, false, { 10, 502, 116, 134 } },
        { "right", false, 5, 100, { 400, 10 }, false, { 360, 10, 116, 134 } },
        { "taller than parent", false, 30, 100, { 10, 10 }, false, { 10, 4, 116, 784 } },
        { "sideways above press", true, 5, 100, { 10, 300 }, true, { 10, 200, 134, 116 } },
        { "sideways right", true, 5, 100, { 400, 300 }, false, { 342, 300, 134, 116 } },
    };
    for (const Case& c : cases) {
        // For "bottom", five rows give 5 x 26 + 4 = 134, and 640 - 134 - 4 = 502 is the lowest top
        // edge that keeps the margin. Thirty rows need 784, more than the parent has, so the top
        // margin of 4 wins and the end runs off. Sideways swaps the two sizes; by press, the top
        // is 300 - 100 = 200, which subtracts the widest text without its padding of 16.
        EXPECT_EQ(
            popupGeometry(c.sideways, c.n, 26, c.widest, c.at.x(), c.at.y(), parent, c.byPress), c.expected)
            << c.name;
    }
}

class PopupListTest : public FrameTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the filter needs a frame to sit on.
        FrameTest::SetUp();
        configure({});
        frame->installEventFilter(&choices);
    }
    void TearDown() override
    {
        // A test may have given up its frame, and the filter has to come off before the base
        // tear-down.
        if (frame)
            frame->removeEventFilter(&choices);
        FrameTest::TearDown();
    }

    // Counts the choices posted to the frame (and swallows them: no command runs).
    struct ChoiceCounter : QObject {
        std::vector<int> posted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Other events return false and go on to the frame, so it still paints and handles
            // input as usual.
            if (e->type() != static_cast<QEvent::Type>(kPopupChoiceEventType))
                return false;
            posted.push_back(static_cast<PopupChoiceEvent*>(e)->index());
            return true;
        }
    } choices;

    // The default of -1 matches no row, which leaves them all enabled.
    PopupList* makeList(int rows, int disabledRow = -1)
    {
        auto* list = new PopupList(frame.get(), false);
        // The list is built directly here, so the pointer that the tests check for closing is
        // recorded by hand.
        activePopup = list;
        for (int i = 0; i < rows; ++i)
            list->insertItem(QStringLiteral("項目%1").arg(i), i != disabledRow);
        list->popup(0, 0);
        settle();
        return list;
    }
};

TEST_F(PopupListTest, ArrowsAndTabsWrapAround)
{
    struct Step {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int current;
    };
    // From no current row: Down goes to the first, five more come back to it; Up from the
    // first goes to the last.
    const Step steps[] = {
        { Qt::Key_Down, Qt::NoModifier, 0 },
        { Qt::Key_Down, Qt::NoModifier, 1 },
        { Qt::Key_Right, Qt::NoModifier, 2 },
        { Qt::Key_Tab, Qt::NoModifier, 3 },
        { Qt::Key_Down, Qt::NoModifier, 4 },
        { Qt::Key_Down, Qt::NoModifier, 0 },
        { Qt::Key_Up, Qt::NoModifier, 4 },
        { Qt::Key_Left, Qt::NoModifier, 3 },
        { Qt::Key_Backtab, Qt::ShiftModifier, 2 },
        { Qt::Key_A, Qt::NoModifier, 2 },
    };
    PopupList* list = makeList(5);
    // One list takes all the steps, so each expected row builds on the one before: a wrong move
    // also fails the steps after it.
    for (const Step& s : steps) {
        sendKey(s.qtKey, s.modifiers, list);
        EXPECT_EQ(list->current(), s.current) << s.qtKey;
    }
    EXPECT_TRUE(choices.posted.empty());
    list->closePopup();
}

TEST_F(PopupListTest, ReturnWithoutACurrentRowClosesWithoutAChoice)
{
    PopupList* list = makeList(5);
    sendKey(Qt::Key_Return, Qt::NoModifier, list);
    EXPECT_EQ(activePopup, nullptr);
    EXPECT_TRUE(list->isClosing());
    settle();
    // Read only after settling, since a choice posted by mistake would still be waiting in the
    // event queue.
    EXPECT_TRUE(choices.posted.empty());
}

TEST_F(PopupListTest, DisabledRowPostsNothingByKeyOrTap)
{
    PopupList* list = makeList(5, 2);
    // From no current row, three Downs pass 0 and 1 and stop on 2: a disabled row is not skipped,
    // only refused when chosen.
    for (int i = 0; i < 3; ++i)
        sendKey(Qt::Key_Down, Qt::NoModifier, list);
    ASSERT_EQ(list->current(), 2);
    sendKey(Qt::Key_Return, Qt::NoModifier, list);
    const QPoint onRow = list->item(2).area.center();
    sendMouse(QEvent::MouseButtonPress, onRow, list);
    sendMouse(QEvent::MouseButtonRelease, onRow, list);
    settle();
    EXPECT_TRUE(choices.posted.empty());
    // A refused choice also leaves the list open, which lets the tap below use the same one.
    EXPECT_EQ(activePopup, list);

    // An enabled row chosen by a tap posts its index, and the list closes.
    const QPoint onThird = list->item(3).area.center();
    sendMouse(QEvent::MouseButtonPress, onThird, list);
    sendMouse(QEvent::MouseButtonRelease, onThird, list);
    settle();
    // Exactly one entry also shows that the key and the tap on row 2 left nothing behind.
    EXPECT_EQ(choices.posted, (std::vector<int> { 3 }));
    EXPECT_EQ(activePopup, nullptr);
}

TEST_F(PopupListTest, EscapeClosesAndTapOutsideCloses)
{
    PopupList* list = makeList(3);
    sendKey(Qt::Key_Escape, Qt::NoModifier, list);
    EXPECT_EQ(activePopup, nullptr);
    settle();
    list = makeList(3);
    sendMouse(QEvent::MouseButtonPress, { 400, 600 });
    sendMouse(QEvent::MouseButtonRelease, { 400, 600 });
    EXPECT_EQ(activePopup, nullptr);
    settle();
    EXPECT_TRUE(choices.posted.empty());
}

TEST_F(PopupListTest, WidestTextSetsTheWidth)
{
    PopupList* list = makeList(2);
    list->closePopup();
    settle();
    // Built by hand and not through makeList, because the width must be read between the two
    // insertions, before the list is shown.
    auto* wide = new PopupList(frame.get(), false);
    activePopup = wide;
    wide->insertItem(QStringLiteral("短い"), true);
    const int before = wide->widest();
    wide->insertItem(QStringLiteral("とても長い項目の名前です"), true);
    EXPECT_GT(wide->widest(), before);
    wide->popup(10, 10);
    // The same padding as in the geometry cases: 16 across, and 4 along on top of the two rows.
    EXPECT_EQ(wide->width(), wide->widest() + 16);
    EXPECT_EQ(wide->height(), 2 * wide->itemHeight() + 4);
    wide->closePopup();
}

} // namespace
} // namespace frame_test
