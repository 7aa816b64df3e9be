// The front end's bridge functions: the rows a popup offers, the notice label's box, the book
// folders, the quiet warning mode.
#include "FrameFixture.h"

#include "reader/engine/state/ReaderEngine.h"
#include "reader/ui/dialogs/FontFamilyList.h"

#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/text/TextConversion.h"

#include <QFontDatabase>

#include <pwd.h>
#include <unistd.h>

namespace frame_test {
namespace {

// The tests check what the front end's bridge functions hand to the engine and the popups: rows
// and their enabled state, label geometry, folder paths, warnings and font family choice. Pure
// tables and calculations are tested alone, while anything that reads settings, view state or the
// page runs in the FrameTest fixture, with a started engine and a hook that collects message
// texts. Popup rows are computed anew from the engine's state on each request, so a test changes
// the state first and then asks.
QStringList labels(const std::vector<OfferedRow>& rows)
{
    QStringList out;
    for (const OfferedRow& row : rows)
        out << row.label;
    return out;
}

// The result points into the caller's vector and is valid only as long as that is. Null means the
// command is not offered; the callers here dereference without a check because the row count was
// asserted first.
const OfferedRow* rowFor(const std::vector<OfferedRow>& rows, int command)
{
    for (const OfferedRow& row : rows)
        if (row.command == command)
            return &row;
    return nullptr;
}

TEST(PopupTables, RowsAndCommands)
{
    struct Case {
        PopupTable table;
        std::vector<int> commands;
    };
    // Row order is part of the check, since a choice is dispatched by its row index. The
    // structured table is the plain one with 94 and 86 put in after 72, which shifts every later
    // index by two.
    const Case cases[] = {
        { PopupTable::PlainText, { 76, 113, 72, 23, 1, 2, 80, 24, 85, 114, 115, 116 } },
        { PopupTable::Structured, { 76, 113, 72, 94, 86, 23, 1, 2, 80, 24, 85, 114, 115, 116 } },
        { PopupTable::ImageView, { 88, 90, 89, 91, 92 } },
        { PopupTable::ImageZoom, { 88, 117, 118, 119, 92, 121, 122, 91 } },
        { PopupTable::BookInfo, { 95 } },
    };
    for (const Case& c : cases) {
        std::vector<int> commands;
        for (const PopupRow& row : popupRows(c.table))
            commands.push_back(row.command);
        EXPECT_EQ(commands, c.commands);
    }
    EXPECT_STREQ(popupRows(PopupTable::PlainText)[0].label, "閉じる");
    EXPECT_STREQ(popupRows(PopupTable::ImageZoom)[1].label, "300％");
}

TEST_F(FrameTest, PopupRowsFollowHistoryFontSizeAndBookInformation)
{
    configure({});
    ASSERT_TRUE(open(sampleBook("HOSHIZORA.TXT")));
    const std::uint16_t* sizes = fontSizeTable();
    // The cases below depend on these two being the smallest and largest size, so a different font
    // set ends the test here.
    ASSERT_EQ(sizes[0], 16);
    ASSERT_EQ(sizes[1], 24);

    struct Case {
        int fontSize;
        bool history;
        bool backEnabled;
        bool smallerEnabled;
        bool largerEnabled;
    };
    // At 16 nothing smaller exists and at 24 nothing larger. 20 is not in the table, but lies
    // between the two and can go both ways.
    const Case cases[] = {
        { 16, false, false, false, true },
        { 24, true, true, true, false },
        { 20, false, false, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        engine().theSettings->fontSize = c.fontSize;
        // Offset 0, the start of the book, is a valid place to go back to; -1 marks an empty slot.
        engine().theViewState->positionHistory[0].offset = c.history ? 0 : -1;
        const std::vector<OfferedRow> rows = popupRowsFor(0);
        ASSERT_EQ(rows.size(), 12U);
        EXPECT_EQ(rowFor(rows, cmdGoBack)->enabled, c.backEnabled);
        EXPECT_EQ(rowFor(rows, cmdFontSmaller)->enabled, c.smallerEnabled);
        EXPECT_EQ(rowFor(rows, cmdFontLarger)->enabled, c.largerEnabled);
        EXPECT_TRUE(rowFor(rows, cmdGoTop)->enabled);
    }

    // Book information mode overrides the requested kind: all four kinds give the same single row.
    engine().theViewState->bookInfoMode = 1;
    for (int kind : { 0, 1, kPopupKindImageView, kPopupKindImageZoom }) {
        const std::vector<OfferedRow> rows = popupRowsFor(kind);
        EXPECT_EQ(labels(rows), QStringList { QStringLiteral("戻る") }) << kind;
        EXPECT_EQ(rows.at(0).command, cmdLeaveBookInfo);
    }
    EXPECT_EQ(popupMenuKind(), 1);
    engine().theViewState->bookInfoMode = 0;
    EXPECT_EQ(popupMenuKind(), 0);
    // A row index the table does not have does nothing.
    dispatchPopupChoice(-1);
    dispatchPopupChoice(400);
}

// The image view's two popups grey each row the structured-book engine says cannot be carried
// out, asked by the row's place in its popup.
TEST_F(FrameTest, ImagePopupRowsAreGreyedByTheEngine)
{
    struct GreyingServices : StructuredServices {
        bool imageMenuItemDisabled(int item) override { return item == 4; }
        // Places count from 0 and belong to one popup: 1 and 7 here are the rows with commands 117
        // and 91, while place 4 in the other popup is command 92.
        bool zoomMenuItemDisabled(int item) override { return item == 1 || item == 7; }
    } services;
    // The engine keeps a pointer to this local object, so it is reset to null before the test
    // returns.
    setStructuredServices(&services);
    std::vector<bool> enabled;
    for (const OfferedRow& row : popupRowsFor(kPopupKindImageView))
        enabled.push_back(row.enabled);
    EXPECT_EQ(enabled, (std::vector<bool> { true, true, true, true, false }));
    enabled.clear();
    for (const OfferedRow& row : popupRowsFor(kPopupKindImageZoom))
        enabled.push_back(row.enabled);
    EXPECT_EQ(enabled, (std::vector<bool> { true, false, true, true, true, true, true, false }));
    setStructuredServices(nullptr);
}

TEST(NoticeLabel, BoxIsCentredAndExchangedWhenTurned)
{
    // The width is 10 per character plus 30, so 5 give 80 and 15 give 180. The box then sits 16
    // left of and 21 above the exact middle: (480 - 80) / 2 - 16 = 184 and (640 - 68) / 2 - 21 =
    // 265.
    EXPECT_EQ(noticeLabelRect(480, 640, 5, false), QRect(184, 265, 80, 68));
    EXPECT_EQ(noticeLabelRect(480, 640, 15, false), QRect(134, 265, 180, 68));
    // Turned: computed on the exchanged view, then x/y and width/height exchanged.
    EXPECT_EQ(noticeLabelRect(480, 640, 5, true), QRect(185, 264, 68, 80));
}

TEST(BookFolders, FollowHomeOrTheAccountsHome)
{
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", "/tmp/some home");
    // This call reads HOME again and refills the stored paths; the other getters return what it
    // stored last. Changing HOME alone therefore has no effect on them.
    EXPECT_STREQ(initBookPaths(), "/tmp/some home/Documents/Book_Files");
    EXPECT_STREQ(homePath(), "/tmp/some home");
    EXPECT_STREQ(documentsPath(), "/tmp/some home/Documents");

    // A path of over 200 characters must come through uncut.
    const std::string longHome = "/tmp/" + std::string(200, 'h');
    qputenv("HOME", QByteArray::fromStdString(longHome));
    EXPECT_EQ(std::string(bookFilesPath()), "/tmp/some home/Documents/Book_Files"); // filled once per call
    EXPECT_EQ(std::string(initBookPaths()), longHome + "/Documents/Book_Files");

    qunsetenv("HOME");
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(std::string(initBookPaths()), std::string(account->pw_dir) + "/Documents/Book_Files");
    // The environment belongs to the whole process, so later tests would otherwise run without a
    // home.
    qputenv("HOME", saved);
}

TEST_F(FrameTest, WarningsGoThroughTheMessageBoxesAndModeTwoIsSilent)
{
    configure({});
    // Configuring the frame may already have reported something; only the texts from here on
    // count.
    messages.clear();
    EXPECT_EQ(showWarningUnlessSilent(QStringLiteral("一"), 0), 0);
    // Mode 2 returns the same 0 as a warning that was shown, so the caller cannot tell them apart.
    // Only the recorded texts prove the silence.
    EXPECT_EQ(showWarningUnlessSilent(QStringLiteral("二"), 2), 0);
    frontEnd().showWarning(QStringLiteral("三"));
    EXPECT_EQ(messages, (std::vector<QString> { QStringLiteral("一"), QStringLiteral("三") }));
    // Dialogs not built yet answer "cancelled".
    EXPECT_FALSE(frontEnd().runDialog(EngineDialog::Percent));
}

TEST_F(FrameTest, NoticeLabelIsDrawnOnThePage)
{
    configure({});
    // A deep copy, so that drawing on the page cannot change the picture it is compared with.
    const QImage before = frame->pageImage().copy();
    frontEnd().drawLabelText("\xA4\xAA\xC2\xD4\xA4\xC1"); // "お待ち" in EUC-JP
    // The length counts bytes, not characters: three characters of two bytes each make 6, and a
    // box 90 wide.
    EXPECT_EQ(markedRect, noticeLabelRect(480, 640, 6, false));
    EXPECT_NE(frame->pageImage(), before);
    clearMarkedRect();
}

} // namespace
} // namespace frame_test

namespace frame_test {
namespace {

TEST(FontFamilyList, NamesInOrderWithoutBlanksOrEmptyEntries)
{
    ensureApplication();
    // The names arrive in Shift JIS, so the codecs must exist before any list is split.
    ASSERT_TRUE(createTextCodecs());
    struct Case {
        const char* sjis;
        QStringList expected;
    };
    // Blanks around a name and the gaps between commas are dropped, and the order is kept. Whether
    // a family is installed plays no part yet: Nope stays in the list.
    const Case cases[] = {
        { nullptr, {} },
        { "", {} },
        { "lcfont", { "lcfont" } },
        { " Nope , IPAGothic,,", { "Nope", "IPAGothic" } },
        { "\x96\xbe\x92\xa9,x", { QStringLiteral("明朝"), "x" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fontFamilyCandidates(c.sjis), c.expected) << (c.sjis ? c.sjis : "null");
}

TEST_F(FrameTest, BookFontListSelectsTheFirstInstalledFamily)
{
    configure({});
    // No registered display font chosen: the book's list decides the family.
    engine().theSettings->fontChoice = 0;
    const QString before = engine().fontFamilyName;
    // When no family matches, the result is 0 and the current family stays as it was.
    EXPECT_EQ(selectInstalledFontFamily("Nope,Neither", 16), 0);
    EXPECT_EQ(engine().fontFamilyName, before);
    EXPECT_EQ(selectInstalledFontFamily("", 16), 1);
    EXPECT_EQ(engine().fontFamilyName, QStringLiteral("lcfont"));
    EXPECT_EQ(selectInstalledFontFamily("lcfont", 16), 1);
    EXPECT_EQ(engine().fontFamilyName, QStringLiteral("lcfont"));
    // Checked only where the system has this font. The missing first name is passed over and the
    // second one is taken.
    if (QFontDatabase::families().contains(QStringLiteral("IPAGothic"))) {
        EXPECT_EQ(selectInstalledFontFamily("Nope,IPAGothic", 16), 1);
        EXPECT_EQ(engine().fontFamilyName, QStringLiteral("IPAGothic"));
    }
}

} // namespace
} // namespace frame_test
