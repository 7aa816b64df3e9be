// The "Library limited" dialog, offscreen: rows set as the main window loads them or as a user
// types them, OK's checks by the numbered message a spy presenter receives, and the values read
// back into the library limit.
#include "player/ui/dialogs/DlgLimLibrary.h"

#include "player/core/DlgError.h"
#include "player/core/LibraryLimit.h"
#include "tests/support/player/TestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the number of each error box and answers false without opening a window, so accept()
// runs to its end with nobody there to close a box. Tests then compare the recorded numbers with
// the ones they expect.
class SpyPresenter : public DlgErrorPresenter {
public:
    bool present(const DlgError::Shown& box) override
    {
        shown.push_back(box.number);
        return false;
    }

    // Numbers stay in the order they were presented and pile up until cleared. A test that calls
    // accept() on several dialogs has to empty the list in between.
    std::vector<int> shown;
};

class DlgLimLibraryTest : public ::testing::Test {
protected:
    // Qt needs a QApplication before the first widget is built, so it is set up once, ahead of the
    // first test of the suite.
    static void SetUpTestSuite() { playertest::testApplication<QApplication>(); }
    void SetUp() override { DlgError::setPresenter(&spy); }
    // DlgError holds a pointer to a member of this fixture, and googletest destroys the fixture
    // after each test. Without the reset the pointer would outlive the spy.
    void TearDown() override { DlgError::setPresenter(nullptr); }

    // Keeps the combo's own order, so a comparison checks the order of the words as well as the
    // words. An empty combo gives an empty list.
    static QStringList comboTexts(const QComboBox* combo)
    {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // As a user picks an item: the combo changes and reports the activation.
    static void chooseItem(DlgLimLibrary& dialog, int row, int item)
    {
        // The item constants are passed here as combo indexes, which works because the combo lists
        // its items in the order of those constants. A reordered list would make the tests pick
        // the wrong item.
        QComboBox* combo = dialog.itemCombo(row);
        combo->setCurrentIndex(item);
        // Qt emits activated() when a user picks an item, not when code calls setCurrentIndex().
        // It is emitted by hand so that whatever listens for a user's pick runs here too.
        emit combo->activated(item);
    }

    SpyPresenter spy;
};

TEST_F(DlgLimLibraryTest, StartsWithTenItemsAndAnd)
{
    DlgLimLibrary dialog(1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Library limited"));
    EXPECT_TRUE(dialog.isModal());
    // The position in this list is the item's number: "nothing" is 0, and setRow() and getRow()
    // exchange items by that number.
    const QStringList items { "nothing", "filename", "title", "artist", "album", "comment", "genre", "repeat",
        "lastplay", "rate" };
    for (int row = 0; row < DlgLimLibrary::RowCount; ++row) {
        EXPECT_EQ(comboTexts(dialog.itemCombo(row)), items) << row;
        // A row that nobody has touched offers no match words, just as a row set to "nothing"
        // does.
        EXPECT_EQ(dialog.matchCombo(row)->count(), 0) << row;
        EXPECT_EQ(dialog.valueEdit(row)->maxLength(), 128) << row;
    }
    EXPECT_EQ(dialog.selectedId(), 0);
    EXPECT_EQ(dialog.joinGroup()->button(0)->text(), QStringLiteral("AND"));
    EXPECT_EQ(dialog.joinGroup()->button(1)->text(), QStringLiteral("OR"));
    dialog.setSelectedId(1);
    EXPECT_EQ(dialog.selectedId(), 1);
    // The group has the ids 0 and 1. An id without a button, such as 5, leaves the earlier choice
    // of 1 in place.
    dialog.setSelectedId(5);
    EXPECT_EQ(dialog.selectedId(), 1);
}

// Row 1 is taken through a date item, a number item, a text item and back to "nothing". Each pick
// replaces the whole word list, while the text typed before the first pick has to survive all four
// changes.
TEST_F(DlgLimLibraryTest, ChoosingAnItemOffersItsMatchWordsAndKeepsTheValue)
{
    DlgLimLibrary dialog(1);
    dialog.valueEdit(1)->setText(QStringLiteral("typed"));
    chooseItem(dialog, 1, LimitItemLastPlay);
    EXPECT_EQ(comboTexts(dialog.matchCombo(1)), (QStringList { "equal", "before", "after" }));
    chooseItem(dialog, 1, LimitItemRate);
    EXPECT_EQ(comboTexts(dialog.matchCombo(1)), (QStringList { "equal", "former", "follow" }));
    chooseItem(dialog, 1, LimitItemComment);
    EXPECT_EQ(comboTexts(dialog.matchCombo(1)), (QStringList { "contain", "equal", "begin", "out" }));
    chooseItem(dialog, 1, LimitItemNothing);
    EXPECT_EQ(dialog.matchCombo(1)->count(), 0);
    EXPECT_EQ(dialog.valueEdit(1)->text(), QStringLiteral("typed"));
    // The other rows are their own.
    chooseItem(dialog, 2, LimitItemPlayCount);
    // The play count offers the same words as the rate. Row 1 ended on "nothing" and row 0 was not
    // touched, so both stay empty while row 2 fills.
    EXPECT_EQ(comboTexts(dialog.matchCombo(2)), (QStringList { "equal", "former", "follow" }));
    EXPECT_EQ(dialog.matchCombo(0)->count(), 0);
    EXPECT_EQ(dialog.matchCombo(1)->count(), 0);
}

// Sets a row and reads it straight back without accept(). The match type that returns belongs to
// the word on show, so a stored type that the item cannot show is not preserved: a rate with
// LimitMatchBefore shows "equal" and returns LimitMatchEqual.
TEST_F(DlgLimLibraryTest, RowsReadBackByTheWordShown)
{
    // The first two fields go into setRow(). The others are what the row must show and what
    // getRow() must return for it.
    struct RowCase {
        int item;
        int matchType;
        const char* shownWord;
        int itemBack;
        int matchTypeBack;
    };
    // The same index means different types in different groups: index 2 is "after" for a date,
    // "follow" for a count and "begin" for text. "equal" is first for dates and numbers but second
    // for text. The combo index alone therefore does not give the type.
    const RowCase cases[] = {
        { LimitItemTitle, LimitMatchOut, "out", LimitItemTitle, LimitMatchOut },
        { LimitItemLastPlay, LimitMatchAfter, "after", LimitItemLastPlay, LimitMatchAfter },
        { LimitItemPlayCount, LimitMatchFollow, "follow", LimitItemPlayCount, LimitMatchFollow },
        { LimitItemLastPlay, LimitMatchEqual, "equal", LimitItemLastPlay, LimitMatchEqual },
        // A type the item does not offer shows the first word of its group.
        { LimitItemRate, LimitMatchBefore, "equal", LimitItemRate, LimitMatchEqual },
        { LimitItemArtist, LimitMatchFormer, "contain", LimitItemArtist, LimitMatchContain },
        // "nothing" offers no word: the type reads back as -1.
        { LimitItemNothing, LimitMatchContain, "", LimitItemNothing, -1 },
        // An item the dialog does not offer shows as "nothing".
        { 12, LimitMatchEqual, "", LimitItemNothing, -1 },
    };
    for (const RowCase& c : cases) {
        // Packs both inputs into one number for the failure output: item 12 with match type 1
        // would read 1201.
        SCOPED_TRACE(c.item * 100 + c.matchType);
        DlgLimLibrary dialog(1);
        dialog.setRow(2, c.item, QStringLiteral("v"), c.matchType);
        EXPECT_EQ(dialog.matchCombo(2)->currentText(), QString::fromUtf8(c.shownWord));
        // Starts from -2 because -1 is a real answer here. If getRow() left the type unwritten,
        // the "nothing" cases would otherwise pass by accident.
        int item = -2, matchType = -2;
        QString value;
        dialog.getRow(2, item, value, matchType);
        EXPECT_EQ(item, c.itemBack);
        // The text comes back even from a row that shows "nothing", so changing the item to
        // "nothing" does not lose it.
        EXPECT_EQ(value, QStringLiteral("v"));
        EXPECT_EQ(matchType, c.matchTypeBack);
    }
}

struct TypedRow {
    int item;
    const char* value;
};

// One press of OK: what the three rows hold before it, which message it raises and what the value
// edits hold after it. An empty list for the last field leaves three null pointers, meaning that
// no value may change.
struct AcceptCase {
    const char* name;
    TypedRow rows[3];
    int message; // 0: accepted
    const char* shown[3]; // the values after OK; null: as typed
};

// Fills a new dialog for each case, calls accept() and checks the result, the messages and the
// text left in the edits. Message 25 answers a missing value or a dialog with no item in use;
// message 15 answers a value that is present but wrong.
TEST_F(DlgLimLibraryTest, OkChecksTheRows)
{
    const TypedRow none { LimitItemNothing, "" };
    // Empty values are looked for in all used rows before any value is parsed: a wrong date in row
    // 0 with an empty title in row 1 gives 25, not 15. Length alone does not prove a date, since
    // "2004/5/001" has ten characters just like "2004/05/10". Padding is written into the edit as
    // each row passes, so it stays there even when a later row makes OK fail.
    const AcceptCase cases[] = {
        { "one title", { { LimitItemTitle, "Love" }, none, none }, 0, {} },
        { "a used item without a value", { none, { LimitItemArtist, "" }, none }, 25, {} },
        { "an empty value before a wrong date",
            { { LimitItemLastPlay, "2004/02/30" }, { LimitItemTitle, "" }, none }, 25, {} },
        { "nothing with a value is ignored",
            { { LimitItemNothing, "stray" }, { LimitItemGenre, "Pop" }, none }, 0, {} },
        { "every row nothing", { none, none, none }, 25, {} },
        { "every row nothing, with values", { { 0, "a" }, { 0, "b" }, { 0, "c" } }, 25, {} },
        // Last play dates: year/month/day from 1970/01/01, padded to yyyy/mm/dd.
        { "date padded", { { LimitItemLastPlay, "2004/5/1" }, none, none }, 0, { "2004/05/01" } },
        { "date padded day", { { LimitItemLastPlay, "2004/12/1" }, none, none }, 0, { "2004/12/01" } },
        { "date as stored", { { LimitItemLastPlay, "2004/05/10" }, none, none }, 0, { "2004/05/10" } },
        { "first day", { { LimitItemLastPlay, "1970/1/1" }, none, none }, 0, { "1970/01/01" } },
        { "last day", { { LimitItemLastPlay, "9999/12/31" }, none, none }, 0, {} },
        { "leap day", { { LimitItemLastPlay, "2000/2/29" }, none, none }, 0, { "2000/02/29" } },
        { "two-digit year", { { LimitItemLastPlay, "04/05/01" }, none, none }, 15, {} },
        { "no such day", { { LimitItemLastPlay, "2004/02/30" }, none, none }, 15, {} },
        { "no leap day in 2100", { { LimitItemLastPlay, "2100/02/29" }, none, none }, 15, {} },
        { "before 1970", { { LimitItemLastPlay, "1969/12/31" }, none, none }, 15, {} },
        { "no second slash", { { LimitItemLastPlay, "2004/05" }, none, none }, 15, {} },
        { "month 13", { { LimitItemLastPlay, "2004/13/01" }, none, none }, 15, {} },
        { "trailing letter", { { LimitItemLastPlay, "2004/05/1x" }, none, none }, 15, {} },
        { "trailing blank", { { LimitItemLastPlay, "2004/05/10 " }, none, none }, 15, {} },
        { "blank in the month", { { LimitItemLastPlay, "2004/ 5/1" }, none, none }, 15, {} },
        { "three slashes", { { LimitItemLastPlay, "2004/05/01/" }, none, none }, 15, {} },
        { "three-digit month shifting an early year", { { LimitItemLastPlay, "0778/012/4" }, none, none }, 15,
            {} },
        { "three-digit day", { { LimitItemLastPlay, "2004/5/001" }, none, none }, 15, {} },
        // Play counts and rates.
        { "repeat 0", { { LimitItemPlayCount, "0" }, none, none }, 0, {} },
        { "repeat 12", { { LimitItemPlayCount, "12" }, none, none }, 0, {} },
        { "repeat -1", { { LimitItemPlayCount, "-1" }, none, none }, 15, {} },
        { "repeat 3x", { { LimitItemPlayCount, "3x" }, none, none }, 15, {} },
        { "rate 0", { { LimitItemRate, "0" }, none, none }, 0, {} },
        { "rate 5", { { LimitItemRate, "5" }, none, none }, 0, {} },
        { "rate 6", { { LimitItemRate, "6" }, none, none }, 15, {} },
        { "rate -1", { { LimitItemRate, "-1" }, none, none }, 15, {} },
        // Rows are checked in order up to the first that fails.
        { "a date before a wrong rate is padded",
            { { LimitItemLastPlay, "2004/5/1" }, { LimitItemRate, "6" }, none }, 15, { "2004/05/01" } },
        { "a date after a wrong rate is not",
            { { LimitItemRate, "6" }, { LimitItemLastPlay, "2004/5/1" }, none }, 15,
            { nullptr, "2004/5/1" } },
        { "three rows",
            { { LimitItemArtist, "歌手" }, { LimitItemPlayCount, "3" }, { LimitItemLastPlay, "2010/1/31" } },
            0, { nullptr, nullptr, "2010/01/31" } },
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The spy is shared by all the cases of this test, so numbers from the case before would
        // otherwise be counted again.
        spy.shown.clear();
        DlgLimLibrary dialog(1);
        // Each row gets the same match type, because the expectations below concern the values and
        // the message, not the match word.
        for (int r = 0; r < 3; ++r)
            dialog.setRow(r, c.rows[r].item, QString::fromUtf8(c.rows[r].value), 1);
        dialog.accept();
        // A new QDialog already reports Rejected, so a refused accept() shows as a result that did
        // not change.
        EXPECT_EQ(dialog.result(), c.message ? QDialog::Rejected : QDialog::Accepted);
        // Compares the whole list, so a refusal must raise exactly one message even when more than
        // one row is wrong.
        EXPECT_EQ(spy.shown, c.message ? std::vector<int> { c.message } : std::vector<int> {});
        for (int r = 0; r < 3; ++r) {
            // A null entry falls back to the typed text, which also proves that a refused value
            // such as "2004/02/30" is left for the user to correct.
            const char* expected = c.shown[r] ? c.shown[r] : c.rows[r].value;
            EXPECT_EQ(dialog.valueEdit(r)->text(), QString::fromUtf8(expected)) << r;
        }
    }
}

// The limit of the edit applies to loaded values too: 200 characters go in and 128 remain. The cut
// raises no message, and the shortened value is accepted.
TEST_F(DlgLimLibraryTest, AValueIsHeldTo128Characters)
{
    DlgLimLibrary dialog(1);
    dialog.setRow(0, LimitItemTitle, QString(200, QLatin1Char('a')), LimitMatchContain);
    EXPECT_EQ(dialog.valueEdit(0)->text().size(), 128);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(spy.shown.empty());
}

// What the main window does: load the dialog from the limit, let the user edit, read it back.
TEST_F(DlgLimLibraryTest, RoundTripThroughTheLimit)
{
    // Conditions 0 and 1 are filled and condition 2 is left as the limit creates it, so that the
    // user has a free row to edit below.
    LibraryLimit limit;
    limit.setCondition(0, LimitItemPlayCount, QStringLiteral("12"), LimitMatchFormer);
    limit.setCondition(1, LimitItemTitle, QStringLiteral("Love"), LimitMatchContain);
    limit.setAndOr(true);

    DlgLimLibrary dialog(1);
    // The limit keeps the join as a bool and the dialog as a button id: true is 1, "OR", and false
    // is 0, "AND". The way back tests the id against 0.
    dialog.setSelectedId(limit.andOr() ? 1 : 0);
    for (int n = 0; n < LibraryLimit::ConditionCount; ++n) {
        const LibraryCondition slot = limit.condition(n);
        dialog.setRow(n, slot.item, slot.value, slot.matchType);
    }
    EXPECT_EQ(dialog.valueEdit(0)->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.matchCombo(0)->currentText(), QStringLiteral("former"));
    EXPECT_EQ(dialog.selectedId(), 1);

    // The item has to be picked before the match word, since the pick is what fills the match
    // combo with "equal", "before" and "after".
    chooseItem(dialog, 2, LimitItemLastPlay);
    dialog.valueEdit(2)->setText(QStringLiteral("2004/5/1"));
    dialog.matchCombo(2)->setCurrentIndex(1); // "before"
    dialog.joinGroup()->button(0)->click();
    dialog.accept();
    // Stops the test if OK was refused, because the read-back below relies on accept() having
    // checked and padded the rows.
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    for (int n = 0; n < LibraryLimit::ConditionCount; ++n) {
        int item = 0, matchType = 0;
        QString value;
        // Must follow accept(): the user typed "2004/5/1", and the padded "2004/05/01" is in the
        // edit only once OK has checked the row.
        dialog.getRow(n, item, value, matchType);
        limit.setCondition(n, item, value, matchType);
    }
    limit.setAndOr(dialog.selectedId() != 0);
    limit.setEnabled(true);

    // The limit began with "OR", so false shows that the click on "AND" made the whole trip.
    EXPECT_FALSE(limit.andOr());
    EXPECT_EQ(limit.condition(0).value, QStringLiteral("12"));
    EXPECT_EQ(limit.condition(1).matchType, LimitMatchContain);
    EXPECT_EQ(limit.condition(2).item, LimitItemLastPlay);
    EXPECT_EQ(limit.condition(2).value, QStringLiteral("2004/05/01"));
    EXPECT_EQ(limit.condition(2).matchType, LimitMatchBefore);
}

} // namespace
