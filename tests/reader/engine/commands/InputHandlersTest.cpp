// Keys and taps to commands: the Qt key translation, the key table by layout mode, the tap grid
// of each layout mode, and the handlers' guards (image view, book information, automatic play,
// a book that failed to load).
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/commands/UiBridge.h"
#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/KeyCodes.h"
#include "reader/engine/commands/Search.h"

#include "CommandFixture.h"
#include "RecordingStructured.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QFileInfo>

#include <string>
#include <vector>

namespace commands_test {
namespace {

TEST(KeyCodesTest, QtKeysBecomeEngineCodes)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int engineKey;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        { Qt::Key_Escape, none, kKeyEscape },
        { Qt::Key_Backspace, none, kKeyBackspace },
        { Qt::Key_Return, none, kKeyReturn },
        { Qt::Key_Enter, Qt::KeypadModifier, kKeyEnter },
        { Qt::Key_Left, none, kKeyLeft },
        { Qt::Key_Up, none, kKeyUp },
        { Qt::Key_Right, none, kKeyRight },
        { Qt::Key_Down, none, kKeyDown },
        { Qt::Key_PageUp, none, kKeyPageUp },
        { Qt::Key_PageDown, none, kKeyPageDown },
        { Qt::Key_Space, none, kKeySpace },
        { Qt::Key_Minus, none, kKeyMinus },
        { Qt::Key_1, none, kKeyDigit1 },
        { Qt::Key_2, Qt::KeypadModifier, kKeyDigit2 },
        { Qt::Key_Q, none, kKeyQ },
        { Qt::Key_Q, Qt::ShiftModifier, kKeyQ },
        { Qt::Key_V, none, kKeyV },
        { Qt::Key_F11, none, 0x103A },
        // Desktop bindings of the device keys.
        { Qt::Key_S, Qt::ControlModifier, kKeySaveSettings },
        { Qt::Key_Minus, Qt::ControlModifier, kKeyFontSmaller },
        { Qt::Key_Plus, Qt::ControlModifier, kKeyFontLarger },
        { Qt::Key_Equal, Qt::ControlModifier, kKeyFontLarger },
        { Qt::Key_Select, none, kKeyDeviceAction },
        { Qt::Key_Menu, none, kKeyMenu },
        { Qt::Key_F10, none, kKeyMenu },
        // Desktop shortcuts never reach the engine as page keys.
        { Qt::Key_Q, Qt::ControlModifier, 0 },
        { Qt::Key_Left, Qt::AltModifier, 0 },
        { Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, 0 },
        { Qt::Key_Kanji, none, 0 },
        { Qt::Key_unknown, none, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(engineKeyFromQt(c.qtKey, c.modifiers), c.engineKey) << std::hex << c.qtKey;
}

class InputHandlersTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // Distinct cursor assignments show which of the four a key takes.
        for (int i = 0; i < 4; ++i)
            engine().theSettings->cursorKeyCommands[i] = static_cast<std::uint16_t>(100 + i);
    }

    void setLayoutMode(int mode)
    {
        engine().theSettings->layoutMode = mode;
        recomputeLayoutMetrics();
    }

    void tapAt(int x, int y)
    {
        enginePointerEvent(x, y, 0);
        enginePointerEvent(x, y, 2);
    }
};

TEST_F(InputHandlersTest, KeyTableByLayoutMode)
{
    struct Row {
        int key;
        KeyAction action;
        int command[4]; // by layout mode
    };
    using A = KeyAction;
    const Row rows[] = {
        { kKeySpace, A::Command, { 15, 15, 15, 15 } },
        { kKeyMinus, A::Command, { 5, 5, 5, 5 } },
        { kKeyDigit1, A::Command, { 5, 5, 5, 5 } },
        { kKeyDigit2, A::Command, { 6, 6, 6, 6 } },
        { kKeyBackspace, A::Command, { 6, 6, 6, 6 } },
        { kKeyQ, A::Forward, { 4, 4, 4, 4 } },
        { kKeyPageDown, A::Forward, { 4, 4, 4, 4 } },
        { kKeyV, A::Backward, { 3, 3, 3, 3 } },
        { kKeyW, A::Backward, { 3, 3, 3, 3 } },
        { kKeyPageUp, A::Backward, { 3, 3, 3, 3 } },
        { kKeyEscape, A::Escape, { 7, 7, 7, 7 } },
        { kKeyReturn, A::Enter, { 15, 15, 15, 15 } },
        { kKeyEnter, A::Enter, { 15, 15, 15, 15 } },
        { kKeyDeviceAction, A::Enter, { 15, 15, 15, 15 } },
        { kKeySaveSettings, A::SaveSettings, { 0, 0, 0, 0 } },
        { kKeyMenu, A::Command, { 15, 15, 15, 15 } },
        // Cursor keys: c0..c3 are 100..103.
        { kKeyLeft, A::Command, { 102, 100, 100, 103 } },
        { kKeyUp, A::Command, { 100, 102, 103, 100 } },
        { kKeyRight, A::Command, { 103, 101, 101, 102 } },
        { kKeyDown, A::Command, { 101, 103, 102, 101 } },
        { 0x41, A::Ignored, { 0, 0, 0, 0 } },
        { kKeyTab, A::Ignored, { 0, 0, 0, 0 } },
        { kKeyFontSmaller, A::Ignored, { 0, 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        for (int mode = 0; mode < 4; ++mode) {
            const KeyMapping m = keyMapping(row.key, mode);
            EXPECT_EQ(m.action, row.action) << std::hex << row.key << " mode " << mode;
            if (row.action != A::Ignored && row.action != A::SaveSettings) {
                EXPECT_EQ(m.command, row.command[mode]) << std::hex << row.key << " mode " << mode;
            }
        }
    }
    // The assignments of the settings, not fixed commands.
    engine().theSettings->spaceKeyCommand = 47;
    engine().theSettings->escapeKeyCommand = 77;
    EXPECT_EQ(keyMapping(kKeySpace, 0).command, 47);
    EXPECT_EQ(keyMapping(kKeyEscape, 0).command, 77);
}

TEST_F(InputHandlersTest, KeysThroughTheHandler)
{
    engineKeyEvent(kKeyMenu);
    EXPECT_EQ(frontEndFake->calls, std::vector<std::string>({ "popup" }));

    // A cursor key is carried out, then pending events are processed once.
    engine().theSettings->cursorKeyCommands[2] = cmdHideWindow;
    frontEndFake->clear();
    engineKeyEvent(kKeyLeft);
    EXPECT_EQ(frontEndFake->calls, std::vector<std::string>({ "hideWindow", "events" }));

    // Escape leaves book information instead of the book.
    RecordingStructured book;
    chooseBook(BookKind::Structured);
    engine().theViewState->bookInfoMode = 1;
    frontEndFake->clear();
    engineKeyEvent(kKeyEscape);
    EXPECT_EQ(book.calls, std::vector<std::string>({ "exitBookInfo:0" }));
    EXPECT_TRUE(frontEndFake->calls.empty());
    // ... and the settings are not saved from there.
    engineKeyEvent(kKeySaveSettings);
    EXPECT_FALSE(QFileInfo::exists(home->settingsFile()));
    engine().theViewState->bookInfoMode = 0;
    chooseBook(BookKind::PlainText);
    engineKeyEvent(kKeySaveSettings);
    EXPECT_TRUE(QFileInfo::exists(home->settingsFile()));

    // In the enlarged-image view every key belongs to the view.
    engine().theViewState->imageViewMode = 1;
    book.calls.clear();
    frontEndFake->clear();
    engineKeyEvent(kKeyEscape);
    engineKeyEvent(kKeyMenu);
    EXPECT_EQ(book.calls, std::vector<std::string>({ "imageKey:4096", "imageKey:4181" }));
    EXPECT_TRUE(frontEndFake->calls.empty());
    engine().theViewState->imageViewMode = 0;

    // Escape without book information: the Escape assignment (7 leaves the book).
    frontEndFake->clear();
    engineKeyEvent(kKeyEscape);
    EXPECT_EQ(frontEndFake->calls, std::vector<std::string>({ "returnToList" }));
}

TEST_F(InputHandlersTest, KeysDuringAutomaticPlay)
{
    engine().theSettings->autoPlayInterval = 1000;
    dispatchCommand(cmdAutoScroll, 0);
    ASSERT_TRUE(isAutoPlayRunning());
    engineKeyEvent(kKeyPageDown); // faster
    EXPECT_EQ(engine().theSettings->autoPlayInterval, 900);
    engineKeyEvent(kKeyPageUp); // slower
    engineKeyEvent(kKeyPageUp);
    EXPECT_EQ(engine().theSettings->autoPlayInterval, 1100);
    frontEndFake->clear();
    engineKeyEvent(kKeyReturn); // stops the play, does not open the popup
    EXPECT_FALSE(isAutoPlayRunning());
    for (const std::string& c : frontEndFake->calls)
        EXPECT_NE(c, "popup");
    engineKeyEvent(kKeyReturn);
    EXPECT_EQ(frontEndFake->calls.back(), "popup");
}

TEST_F(InputHandlersTest, TapGridByLayoutMode)
{
    // Eight points of a 480 x 640 view that fall in areas 0..7 in layout mode 0.
    const int points[8][2] = { { 100, 50 }, { 100, 200 }, { 100, 400 }, { 100, 600 }, { 400, 50 },
        { 400, 200 }, { 400, 400 }, { 400, 600 } };
    const int expected[4][8] = {
        { 0, 1, 2, 3, 4, 5, 6, 7 }, { 0, 0, 4, 4, 3, 3, 7, 7 }, // the coordinates exchanged over 640 x 480
        { 4, 4, 0, 0, 7, 7, 3, 3 }, // (640 - y, x)
        { 4, 5, 6, 7, 0, 1, 2, 3 }, // (480 - x, y)
    };
    for (int mode = 0; mode < 4; ++mode) {
        setLayoutMode(mode);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(tapAreaAt(points[i][0], points[i][1], mode), expected[mode][i])
                << "mode " << mode << " point " << i;
    }
    // A tap runs the command of its area.
    setLayoutMode(0);
    engine().theSettings->touchCommands[6] = cmdHideWindow;
    frontEndFake->clear();
    tapAt(400, 400);
    EXPECT_EQ(frontEndFake->calls, std::vector<std::string>({ "hideWindow" }));
}

TEST_F(InputHandlersTest, ATapThatStopsAutoPlayDoesNotRestartIt)
{
    setLayoutMode(0);
    engine().theSettings->touchCommands[0] = cmdAutoPlayLines;
    engine().theSettings->touchCommands[4] = cmdPopup;
    tapAt(100, 50);
    ASSERT_TRUE(isAutoPlayRunning());
    tapAt(100, 50);
    EXPECT_FALSE(isAutoPlayRunning());
    // Other commands still run after the press stopped the play.
    tapAt(100, 50);
    ASSERT_TRUE(isAutoPlayRunning());
    frontEndFake->clear();
    tapAt(400, 50);
    EXPECT_FALSE(isAutoPlayRunning());
    EXPECT_EQ(frontEndFake->calls.back(), "popup");
}

TEST_F(InputHandlersTest, PointerGuards)
{
    engine().theSettings->touchCommands[0] = cmdPopup;
    engine().bookLoadError = 1;
    EXPECT_EQ(enginePointerEvent(100, 50, 0), 0);
    EXPECT_EQ(enginePointerEvent(100, 50, 2), 0);
    EXPECT_TRUE(frontEndFake->calls.empty());
    engine().bookLoadError = 0;

    RecordingStructured book;
    engine().theViewState->imageViewMode = 1;
    EXPECT_EQ(enginePointerEvent(-5, 70000, 0), 1);
    EXPECT_EQ(book.calls, std::vector<std::string>({ "imagePointer:160,0,65535" }));
    engine().theViewState->imageViewMode = 0;

    // A short move is still a tap; a long one over no text starts no selection and no tap.
    enginePointerEvent(100, 50, 0);
    enginePointerEvent(110, 60, 1);
    enginePointerEvent(110, 60, 2);
    EXPECT_EQ(frontEndFake->calls, std::vector<std::string>({ "popup" }));
    EXPECT_EQ(engine().selectionState, selectionNone);
}

TEST_F(InputHandlersTest, PointerLinesStayInsideTheLineTable)
{
    engine().pageMetrics.linesPerPage = 200; // more lines than the table holds
    EXPECT_EQ(selectionLineAt(-100000), engine().lineTableCapacity - 1);
    EXPECT_EQ(selectionLineAt(100000), 0);
    engine().pageMetrics.linesPerPage = 10;
    EXPECT_EQ(selectionLineAt(-100000), 9);
    engine().pageMetrics.lineStep = 0;
    EXPECT_GE(selectionLineAt(0), 0);
    recomputeLayoutMetrics();
}

TEST_F(InputHandlersTest, TouchToLayoutByMode)
{
    struct Case {
        int mode;
        int x, y;
        int lx, ly;
    };
    const Case cases[] = {
        { 0, 10, 20, 10, 20 },
        { 1, 0, 0, 479, 639 }, // turned by 180 degrees
        { 1, 479, 639, 0, 0 },
        { 2, 10, 20, 619, 10 }, // (H - y - 1, x)
        { 3, 0, 639, 0, 0 },
    };
    for (const Case& c : cases) {
        PagePoint p;
        p.x = static_cast<std::int16_t>(c.x);
        p.y = static_cast<std::int16_t>(c.y);
        touchToLayout(p, c.mode);
        EXPECT_EQ(p.x, c.lx) << c.mode;
        EXPECT_EQ(p.y, c.ly) << c.mode;
    }
}

TEST_F(InputHandlersTest, ClipboardTakesTwentyCharacters)
{
    // 30 full-width characters in Shift_JIS: "あ" is 0x82 0xA0.
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "\x82\xa0";
    copyToClipboard(text.c_str());
    EXPECT_EQ(frontEndFake->clipboardText, QString(20, QChar(0x3042)));
    copyToClipboard("short");
    EXPECT_EQ(frontEndFake->clipboardText, QStringLiteral("short"));
}

} // namespace
} // namespace commands_test
