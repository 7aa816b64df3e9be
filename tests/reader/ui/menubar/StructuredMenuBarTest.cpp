// The structured-book menu bar without an engine: its entries in order, the enable rules that
// follow the open book (links, objects, fixed writing direction or holding), the commands its
// entries post, and book-information mode. Commands are recorded instead of run.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/ReaderApplication.h"
#include "reader/ui/ViewFrame.h"
#include "reader/ui/menus/tlfmenubar.h"

#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/state/EngineState.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The fixture tests build a menu bar over plain settings and view objects and a fake book, so what
// the bar shows and sends follows from values the test has set. The bar asks the fake through the
// registered structured services, and its commands end as numbers in a vector because the
// recording subclass overrides post. Settings, view, book and host are reached through
// process-wide pointers, so they are set before a bar is used and cleared before their objects
// die. The table of writing directions needs none of this and calls its functions directly.
void ensureApplication()
{
    // The fixture calls this before each test, but a process may hold only one application object,
    // so later calls find the first one and do nothing.
    if (!QCoreApplication::instance()) {
        // Qt keeps references to argc and argv for as long as the application lives, so they are
        // static and not locals of this call.
        static int argc = 1;
        static char name[] = "ui_menubar_test";
        static char* argv[] = { name, nullptr };
        new ReaderApplication(argc, argv);
    }
}

// What the open book answers; counts the contents-page openings.
struct FakeBook : StructuredServices {
    bool writingFixed = false;
    bool holdingFixed = false;
    bool linkReturn = false;
    bool link = false;
    bool object = false;
    bool tocList = false;
    bool tocEntry = false;
    // Counts calls, not successes: it goes up even when tocEntry makes the answer false.
    int tocEntryOpens = 0;
    bool structuredWritingFixed() const override { return writingFixed; }
    bool structuredHoldingFixed() const override { return holdingFixed; }
    bool hasLinkReturn() const override { return linkReturn; }
    bool hasCurrentLink() const override { return link; }
    bool hasCurrentObject() const override { return object; }
    bool hasTableOfContents() override { return tocList; }
    bool openTocEntry() override
    {
        ++tocEntryOpens;
        return tocEntry;
    }
    // The reader stands at the start of entry 3.
    JumpSlot bookmarkPositionHere() override { return JumpSlot { 3, 0, 0 }; }
};

// Overriding post cuts the bar off from whatever would run the command. Codes are kept in the
// order sent, repeats included.
class RecordingBar : public tlfmenubar {
public:
    std::vector<int> posted;
    void post(int code) override { posted.push_back(code); }
};

QStringList labels(const QMenu* menu)
{
    QStringList out;
    // Separators become "-", so a separator that is not in an expected list fails the comparison
    // just as a wrong label does.
    for (const QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

QStringList barTitles(const QMenuBar& bar)
{
    QStringList out;
    for (const QAction* action : bar.actions())
        out << action->text();
    return out;
}

// Looks at the menu's own entries, not into submenus, and compares the whole text, including the
// leading space most labels carry. The first match wins; null when there is none.
QAction* find(const QMenu* menu, const char* label)
{
    for (QAction* action : menu->actions())
        if (action->text() == QString::fromUtf8(label))
            return action;
    return nullptr;
}

class StructuredBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        connectEngineLayers();
        engine().theSettings = &settings;
        engine().theViewState = &view;
        setStructuredServices(&book);
        chooseBook(BookKind::Structured);
    }
    // settings, view and book are members of the fixture and die with it after this. The engine
    // pointers and the services pointer are cleared here so that nothing reaches the dead objects
    // between tests.
    void TearDown() override
    {
        chooseBook(BookKind::PlainText);
        setStructuredServices(nullptr);
        engine().theSettings = nullptr;
        engine().theViewState = nullptr;
    }
    ViewerSettings settings;
    ViewState view;
    FakeBook book;
};

TEST_F(StructuredBar, EntriesInOrderAndSixButtons)
{
    RecordingBar bar;
    EXPECT_EQ(barTitles(bar), QStringList({ "移動", "設定" }));
    EXPECT_EQ(labels(bar.moveMenu),
        QStringList({ " 閉じる", " 全画面表示", " 自動再生", " リンクへ", " リンクを戻る", " １つ戻る",
            " しおり", " 先頭へ", " 最後へ", " ％指定移動", " 目次", " 検索" }));
    EXPECT_EQ(labels(bar.settingsMenu),
        QStringList({ " お気に入り", " 縦書／横書", " 文字", " 行間隔", " 文字間隔", " 余白", " なぞると",
            " 動作色設定", " スクロール", " 表示" }));
    EXPECT_EQ(labels(bar.displayMenu), QStringList({ " 画像表示", " 書誌情報" }));
    EXPECT_EQ(labels(bar.backMenu), QStringList({ "戻る" }));
    // No ruby or line-feed entries, and no bookmark submenu: しおり is a plain entry.
    EXPECT_EQ(find(bar.settingsMenu, " ルビ表示"), nullptr);
    EXPECT_EQ(find(bar.settingsMenu, " 改行調整"), nullptr);
    EXPECT_EQ(find(bar.moveMenu, " しおり")->menu(), nullptr);
    // Same order as the buttons array. Index 1 is the writing-direction switch, which is why other
    // tests read buttons[1].
    const QStringList tips = { "全画面表示", "縦書／横書", "文字", "しおり", "検索", "閉じる" };
    for (int i = 0; i < 6; ++i) {
        // Stops the test here when a button is absent, since the following lines dereference it.
        ASSERT_NE(bar.buttons[i], nullptr);
        EXPECT_EQ(bar.buttons[i]->toolTip(), tips[i]);
        EXPECT_EQ(bar.buttons[i]->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(bar.buttons[i]->size(), QSize(30, 28));
    }
}

// Four layout modes, each unrotated and rotated, give the eight rows. The functions take all they
// need as arguments, so no fixture or application is set up.
TEST(TateYokoEnable, EightRowsUnderBothFixedFlags)
{
    // Entries: 0 縦持ち縦書き, 1 横持ち縦書き, 2 縦持ち横書き, 3 横持ち横書き.
    struct Case {
        int layoutMode;
        bool rotated;
        // Depends on the mode's parity alone: even modes keep entries 0 and 1 (vertical writing),
        // odd modes keep 2 and 3 (horizontal), rotated or not.
        std::array<bool, 4> writingFixed;
        // Keeps the two entries of one holding, 0 and 2 or 1 and 3. Rotation swaps the pair: mode
        // 0 keeps 0 and 2 unrotated, but 1 and 3 rotated.
        std::array<bool, 4> holdingFixed;
    };
    const Case cases[] = {
        { 0, false, { true, true, false, false }, { true, false, true, false } },
        { 1, false, { false, false, true, true }, { false, true, false, true } },
        { 2, false, { true, true, false, false }, { false, true, false, true } },
        { 3, false, { false, false, true, true }, { true, false, true, false } },
        { 0, true, { true, true, false, false }, { false, true, false, true } },
        { 1, true, { false, false, true, true }, { true, false, true, false } },
        { 2, true, { true, true, false, false }, { true, false, true, false } },
        { 3, true, { false, false, true, true }, { false, true, false, true } },
    };
    const std::array<bool, 4> all = { true, true, true, true };
    for (const Case& c : cases) {
        EXPECT_EQ(enabledTateYokoEntries(c.layoutMode, c.rotated, false, false), all)
            << c.layoutMode << c.rotated;
        EXPECT_EQ(enabledTateYokoEntries(c.layoutMode, c.rotated, true, false), c.writingFixed)
            << c.layoutMode << c.rotated;
        EXPECT_EQ(enabledTateYokoEntries(c.layoutMode, c.rotated, false, true), c.holdingFixed)
            << c.layoutMode << c.rotated;
        // Both fixed: only the current entry stays.
        std::array<bool, 4> both {};
        // The two masks share exactly one entry in every row. Mode 1 unrotated: entries 2 and 3
        // for writing, 1 and 3 for holding, so entry 3 alone is left.
        for (int i = 0; i < 4; ++i)
            both[i] = c.writingFixed[i] && c.holdingFixed[i];
        EXPECT_EQ(enabledTateYokoEntries(c.layoutMode, c.rotated, true, true), both)
            << c.layoutMode << c.rotated;
        // Ties the two functions together: the entry that carries the check mark must be the one
        // that is still enabled.
        EXPECT_TRUE(both[checkedTateYokoEntry(c.layoutMode, c.rotated)]);
    }
    // Mode 7 lies outside 0 to 3. No entry is disabled then, even with both flags set.
    EXPECT_EQ(enabledTateYokoEntries(7, false, true, true), all);
}

TEST_F(StructuredBar, EnabledStatesFollowTheOpenBook)
{
    struct Case {
        bool linkReturn, link, object, history, writingFixed, holdingFixed;
    };
    // The two middle rows are exact opposites of each other, so an entry wired to its neighbour's
    // flag, such as link for link return, shows up as a failure.
    const Case cases[] = {
        { false, false, false, false, false, false },
        { true, false, true, false, true, false },
        { false, true, false, true, false, true },
        { true, true, true, true, true, true },
    };
    for (const Case& c : cases) {
        book.linkReturn = c.linkReturn;
        book.link = c.link;
        book.object = c.object;
        book.writingFixed = c.writingFixed;
        book.holdingFixed = c.holdingFixed;
        // An offset of -1 marks an empty slot, while 0 is a real position. Slot 0 alone decides
        // here whether going back is possible.
        view.positionHistory[0].offset = c.history ? 0 : -1;
        settings.layoutMode = 1;
        view.rotated = 0;
        // Built after the book's fields are set, because the next line reads the switch button's
        // state straight from construction, before any menucheck.
        RecordingBar bar;
        EXPECT_EQ(bar.buttons[1]->isEnabled(), !c.writingFixed);
        // The menu entries take their enabled and checked states from this call, so it has to come
        // before the checks on them.
        bar.menucheck();
        EXPECT_EQ(bar.linkBack->isEnabled(), c.linkReturn);
        EXPECT_EQ(bar.linkGo->isEnabled(), c.link);
        EXPECT_EQ(bar.objectShow->isEnabled(), c.object);
        EXPECT_EQ(bar.goBack->isEnabled(), c.history);
        EXPECT_TRUE(bar.tateYoko[3]->isChecked()); // 横持ち横書き
        // Taken from the function that the table test pins down row by row; what is tested here is
        // that the bar hands it the right mode, rotation and flags.
        const std::array<bool, 4> expected = enabledTateYokoEntries(1, false, c.writingFixed, c.holdingFixed);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bar.tateYoko[i]->isEnabled(), expected[i]) << i;
        // The button follows the book when the engine says its state changed.
        book.writingFixed = !c.writingFixed;
        // The fake's flag was just inverted, so the button must now equal the old value. With
        // c.writingFixed false the book becomes fixed and the button goes off.
        bar.enableChangeCrossButton();
        EXPECT_EQ(bar.buttons[1]->isEnabled(), c.writingFixed);
    }
}

TEST_F(StructuredBar, EntriesPostTheirCommands)
{
    struct Case {
        const char* menu; // "move", "display", "settings" or a submenu label of 設定
        const char* label;
        std::vector<int> posted;
    };
    const Case cases[] = {
        { "move", " 閉じる", { 76 } },
        { "move", " 自動再生", { 72 } },
        { "move", " リンクへ", { 94 } },
        { "move", " リンクを戻る", { 86 } },
        { "move", " １つ戻る", { 23 } },
        { "move", " 先頭へ", { 1 } },
        { "move", " 最後へ", { 2 } },
        { "display", " 画像表示", { 87 } },
        { "settings", " スクロール", { 47 } },
        { " 縦書／横書", " 縦持ち横書き", { 43 } },
        { " 行間隔", " 行間・大", { 34 } },
        { " 文字間隔", " 文字間・最小", { 36 } },
        { " 余白", " 大", { 79 } },
        { " なぞると", " 検索", { 44 } },
        { " お気に入り", " 横書き１", { 49 } },
        { " お気に入り", " 縦書き３へ保存", { 58 } },
    };
    for (const Case& c : cases) {
        // A new bar for each row keeps earlier codes out of posted. menucheck is not called, so
        // the link entries stay as built although the fake book has no link.
        RecordingBar bar;
        const QMenu* menu = nullptr;
        // Wrapped in QByteArray to compare the characters; a plain == on two const char* would
        // compare addresses.
        if (QByteArray(c.menu) == "move")
            menu = bar.moveMenu;
        else if (QByteArray(c.menu) == "display")
            menu = bar.displayMenu;
        else if (QByteArray(c.menu) == "settings")
            menu = bar.settingsMenu;
        else
            menu = find(bar.settingsMenu, c.menu)->menu();
        ASSERT_NE(menu, nullptr) << c.menu;
        QAction* action = find(menu, c.label);
        ASSERT_NE(action, nullptr) << c.label;
        action->trigger();
        // Compares the whole vector, so an entry that posts its code twice, or another code
        // besides, fails too.
        EXPECT_EQ(bar.posted, c.posted) << c.label;
    }
    RecordingBar bar;
    // Called directly because this bar's settings menu has no ruby entry to trigger.
    bar.RubiOff();
    bar.Rubi1();
    bar.Rubi2();
    EXPECT_EQ(bar.posted, (std::vector<int> { 45, 14, 46 }));
}

TEST_F(StructuredBar, ContentsPostsOrNothing)
{
    struct Case {
        // False selects a plain-text book. The fake stays registered, but it must not be asked to
        // open its contents page then.
        bool open;
        bool tocList;
        bool tocEntry;
        std::vector<int> posted;
        int tocEntryOpens;
        // Also true in the row where openTocEntry answers false: the position is recorded whether
        // or not a contents page opens.
        bool historyPushed;
    };
    const Case cases[] = {
        // The book's own list: the engine's dialog shows it (and records the position).
        { true, true, false, { 24 }, 0, false },
        // A contents page: opened once, the position it left recorded once.
        { true, false, true, {}, 1, true },
        // Neither: nothing is sent.
        { true, false, false, {}, 1, true },
        { false, false, false, { 24 }, 0, false },
    };
    for (const Case& c : cases) {
        chooseBook(c.open ? BookKind::Structured : BookKind::PlainText);
        book.tocList = c.tocList;
        book.tocEntry = c.tocEntry;
        book.tocEntryOpens = 0;
        // The view is shared by all rows of the loop, so a position recorded by one row would
        // otherwise count for the next.
        for (JumpSlot& slot : view.positionHistory)
            slot.offset = -1;
        RecordingBar bar;
        find(bar.moveMenu, " 目次")->trigger();
        EXPECT_EQ(bar.posted, c.posted) << c.tocList << c.tocEntry;
        EXPECT_EQ(book.tocEntryOpens, c.tocEntryOpens);
        EXPECT_EQ(view.positionHistory[0].offset != -1, c.historyPushed);
        if (c.historyPushed) {
            // The fake's slot holds entry 3 and zeros elsewhere, so its offset of 0 tells it from
            // an empty slot at -1.
            EXPECT_EQ(view.positionHistory[0].entry, 3);
        }
    }
}

TEST_F(StructuredBar, BookInformationModeReducesTheBarAndLeavesIt)
{
    RecordingBar bar;
    bar.show();
    find(bar.displayMenu, " 書誌情報")->trigger();
    EXPECT_EQ(bar.posted, (std::vector<int> { 93 }));
    EXPECT_EQ(bookInfoMenuBar, &bar);
    EXPECT_EQ(barTitles(bar), QStringList({ "移動" }));
    // front() on an empty list is undefined, so the count is asserted first.
    ASSERT_EQ(bar.actions().size(), 1);
    // The title reads 移動 in both modes; only the menu behind it shows that the back menu has taken
    // the place of the move menu.
    EXPECT_EQ(bar.actions().front()->menu(), bar.backMenu);
    for (QPushButton* button : bar.buttons)
        EXPECT_TRUE(button->isHidden());

    // Checks and the writing-direction switch do nothing meanwhile.
    book.link = true;
    bar.menucheck();
    EXPECT_TRUE(bar.linkGo->isEnabled()); // untouched: enabled as built
    // Drops the 93 posted on entering the mode, so that an empty vector below means ChangeCross
    // sent nothing.
    bar.posted.clear();
    bar.ChangeCross();
    EXPECT_TRUE(bar.posted.empty());
    find(bar.backMenu, "戻る")->trigger();
    EXPECT_EQ(bar.posted, (std::vector<int> { 95 }));

    bar.leaveBookInfo();
    EXPECT_EQ(bookInfoMenuBar, nullptr);
    EXPECT_EQ(barTitles(bar), QStringList({ "移動", "設定" }));
    EXPECT_EQ(bar.actions().front()->menu(), bar.moveMenu);
    for (QPushButton* button : bar.buttons)
        EXPECT_FALSE(button->isHidden());
    // A second call without the mode changes nothing.
    bar.leaveBookInfo();
    // Two titles, as before: a repeated leave must not add the menus again.
    EXPECT_EQ(bar.actions().size(), 2);
}

TEST_F(StructuredBar, DeletedInBookInformationModeLeavesNoDanglingBar)
{
    {
        // The inner block ends the bar's life while the mode is still on, so its destruction has
        // to clear the global pointer.
        RecordingBar bar;
        bar.BookInfo();
        EXPECT_EQ(bookInfoMenuBar, &bar);
    }
    EXPECT_EQ(bookInfoMenuBar, nullptr);
}

// The structured-book engine reaches the bar through the front end: the switch button follows
// the book, and leaving the book information restores the bar.
TEST_F(StructuredBar, FrontEndCallsReachTheBar)
{
    struct Host : ViewerHost {
        tlfmenubar* bar = nullptr;
        tlfmenubar* structuredBar() const override { return bar; }
    } host;
    RecordingBar bar;
    host.bar = &bar;
    // The front end finds the bar through the host, so both calls below depend on this
    // registration.
    setViewerHost(&host);
    book.writingFixed = true;
    frontEndBridgeImpl().updateButtonState();
    EXPECT_FALSE(bar.buttons[1]->isEnabled());
    book.writingFixed = false;
    frontEndBridgeImpl().updateButtonState();
    EXPECT_TRUE(bar.buttons[1]->isEnabled());

    bar.BookInfo();
    frontEndBridgeImpl().leaveBookInfo();
    EXPECT_EQ(bookInfoMenuBar, nullptr);
    EXPECT_EQ(barTitles(bar), QStringList({ "移動", "設定" }));
    // The host is a local of this test and must be unregistered before it goes out of scope. This
    // also sets up the case without a bar.
    setViewerHost(nullptr);
    // Without a bar the calls do nothing.
    frontEndBridgeImpl().updateButtonState();
    frontEndBridgeImpl().leaveBookInfo();
}

} // namespace
