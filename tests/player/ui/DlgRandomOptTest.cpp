// The "Random option" dialog, offscreen: its widgets are set as a user would and the values it
// accepts or refuses are checked.
#include "player/ui/dialogs/DlgRandomOpt.h"

#include "player/core/DlgError.h"
#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"

#include "platform/widgets/ScreenFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>

namespace {

// Gives each test its own home, global state and selected tune, and an empty message log. Where a
// dialog refuses or warns, the tests read the numbers back from DlgError's log.
class DlgRandomOptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { playertest::testApplication<QApplication>(); }
    void SetUp() override
    {
        // The log belongs to DlgError and not to the fixture, so messages from an earlier test
        // would still be in it.
        DlgError::clearShownLog();
        selected.title = QStringLiteral("Chosen tune");
        selected.fileInfo = QFileInfo(QStringLiteral("/m/chosen.mp3"));
    }
    // Reduces the log to its numbers, oldest first, so that one comparison checks both which
    // messages came and how many.
    QList<int> shownNumbers() const
    {
        QList<int> numbers;
        for (const DlgError::Shown& shown : DlgError::shownLog())
            numbers << shown.number;
        return numbers;
    }
    // Returns a reference to the live state. A dialog takes its starting values from it when
    // built, so tests change it before they construct one.
    SmartPlayState& smart() { return scope.global->smartPlay; }

    // Declared before the global scope, so it is built first and destroyed last, and the home
    // exists for as long as the global state does.
    TempHome home;
    GlobalScope scope;
    MediaInfo selected;
};

TEST_F(DlgRandomOptTest, ATitleTooLongForTheScreenIsCutAndTheDialogFits)
{
    // Set before the dialog is built, so that the title is cut for this screen size.
    qputenv("PLATFORM_SCREEN_SIZE", "480x640");
    // Six copies of 34 characters make 204, too wide for a screen 480 wide.
    const QString title = QStringLiteral("A tune whose title goes on and on ").repeated(6);
    selected.title = title;
    DlgRandomOpt dialog(*scope.global, &selected);
    const QString shown = dialog.lastFileGroup()->button(2)->text();
    EXPECT_LT(shown.size(), title.size());
    // U+2026 is the single ellipsis character that marks the cut; the tooltip still carries the
    // full title.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_EQ(dialog.lastFileGroup()->button(2)->toolTip(), title);
    EXPECT_LE(dialog.minimumSizeHint().width(), platform::windowRoom().width());
    // The checks above are EXPECTs, which carry on after a failure, so this line is reached and
    // later tests do not inherit the small screen. An ASSERT would return before it.
    qunsetenv("PLATFORM_SCREEN_SIZE");
}

TEST_F(DlgRandomOptTest, StartsFromTheStoredState)
{
    smart().setLimitType(SmartplayLimitTimeOfDay);
    // A time of day is stored as seconds since midnight: 79200 + 2100 = 81300, which the dialog
    // splits back into hour 22 and minute 35.
    smart().setLimitNum(22 * 3600 + 35 * 60);
    smart().setLastFile(QStringLiteral("/m/final.mp3"), QStringLiteral("Final"), 200);
    DlgRandomOpt dialog(*scope.global, &selected);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("RandomOption"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Random option"));
    EXPECT_EQ(dialog.limitGroup()->checkedId(), 3);
    EXPECT_EQ(dialog.hourEdit()->text(), QStringLiteral("22"));
    EXPECT_EQ(dialog.hourMinutesEdit()->text(), QStringLiteral("35"));
    // A stored last file makes choice 1 the checked one, although a selected tune is there to be
    // offered as choice 2.
    EXPECT_EQ(dialog.lastFileGroup()->checkedId(), 1);
    EXPECT_EQ(dialog.lastFileGroup()->button(0)->text(), QStringLiteral("Not specified"));
    EXPECT_EQ(dialog.lastFileGroup()->button(1)->text(), QStringLiteral("Final"));
    EXPECT_EQ(dialog.lastFileGroup()->button(2)->text(), QStringLiteral("Chosen tune"));
    EXPECT_TRUE(dialog.lastFileGroup()->button(1)->isEnabled());

    smart().setLimitType(SmartplayLimitMinutes);
    // Minutes are stored as seconds too, so 5400 has to show as 90.
    smart().setLimitNum(90 * 60);
    smart().setLastFile(QString(), QString(), 0);
    // Built after the state has changed, with null for the selected tune. With neither a stored
    // nor a selected tune, choice 0 is the only last-file button that is not disabled.
    DlgRandomOpt second(*scope.global, nullptr);
    EXPECT_EQ(second.minutesEdit()->text(), QStringLiteral("90"));
    EXPECT_EQ(second.lastFileGroup()->checkedId(), 0);
    EXPECT_FALSE(second.lastFileGroup()->button(1)->isEnabled()); // no stored title
    EXPECT_FALSE(second.lastFileGroup()->button(2)->isEnabled()); // no selected tune
}

TEST_F(DlgRandomOptTest, LimitOffDisablesTheLastFileChoices)
{
    DlgRandomOpt dialog(*scope.global, &selected);
    dialog.limitGroup()->button(0)->click();
    for (int id = 0; id < 3; ++id)
        EXPECT_FALSE(dialog.lastFileGroup()->button(id)->isEnabled()) << id;
    // Turning a limit on again does not enable all three choices. No last file is stored in this
    // test, so button 1 stays off while "Not specified" and the selected tune return.
    dialog.limitGroup()->button(1)->click();
    EXPECT_TRUE(dialog.lastFileGroup()->button(0)->isEnabled());
    EXPECT_FALSE(dialog.lastFileGroup()->button(1)->isEnabled());
    EXPECT_TRUE(dialog.lastFileGroup()->button(2)->isEnabled());
}

// One press of OK. The number is what getValues() must return: a count for tunes, seconds for
// minutes and for the hour. It is not compared when the case is refused.
struct AcceptCase {
    int limit;
    const char* first; // the edit of the limit (the hour for "Hour")
    const char* second; // minutes for "Hour"
    int lastFile;
    bool isAccepted;
    int message; // 0 none
    int number;
    const char* name;
};

TEST_F(DlgRandomOptTest, AcceptChecksTheChosenLimit)
{
    // Any other order could add a warning of its own, as random order does with 26, and the log
    // would no longer hold just the number of the case.
    scope.global->playOrderMode = PlayOrderSmartplay;
    // Both ends of each range are tried: 1 to 10000 tunes, 1 to 1440 minutes, hours 0 to 23 and
    // minutes 0 to 59. 1440 minutes return as 86400 seconds and 23:59 as 82800 + 3540 = 86340. An
    // empty edit gives 25 and a wrong value 15. A single tune is valid, but not together with a
    // last file.
    const AcceptCase cases[] = {
        { 0, "", "", 0, true, 0, 0, "limit off" },
        { 1, "5", "", 0, true, 0, 5, "five tunes" },
        { 1, "1", "", 0, true, 0, 1, "one tune" },
        { 1, "1", "", 2, false, 15, 0, "one tune before a last file" },
        { 1, "0", "", 0, false, 15, 0, "no tunes" },
        { 1, "10000", "", 0, true, 0, 10000, "most tunes" },
        { 1, "10001", "", 0, false, 15, 0, "too many tunes" },
        { 1, "", "", 0, false, 25, 0, "tunes empty" },
        { 1, "ten", "", 0, false, 15, 0, "tunes not a number" },
        { 2, "90", "", 0, true, 0, 5400, "ninety minutes" },
        { 2, "1440", "", 0, true, 0, 86400, "a whole day" },
        { 2, "1441", "", 0, false, 15, 0, "more than a day" },
        { 2, "0", "", 0, false, 15, 0, "no minutes" },
        { 3, "23", "59", 2, true, 0, 23 * 3600 + 59 * 60, "last minute of the day" },
        { 3, "0", "0", 0, true, 0, 0, "midnight" },
        { 3, "24", "0", 0, false, 15, 0, "hour 24" },
        { 3, "12", "60", 0, false, 15, 0, "minute 60" },
        { 3, "", "", 0, false, 25, 0, "hour empty" },
        { 3, "7", "", 0, false, 25, 0, "minutes empty" },
    };
    for (const AcceptCase& c : cases) {
        SCOPED_TRACE(c.name);
        DlgError::clearShownLog();
        DlgRandomOpt dialog(*scope.global, &selected);
        // The limit is clicked before the last file, because Qt ignores a click on a disabled
        // button and the last-file buttons are disabled while the limit is off.
        dialog.limitGroup()->button(c.limit)->click();
        dialog.lastFileGroup()->button(c.lastFile)->click();
        // Indexed by the limit's id. Slot 0 is null because "limit off" has no edit to fill.
        QLineEdit* edits[] = { nullptr, dialog.tunesEdit(), dialog.minutesEdit(), dialog.hourEdit() };
        if (edits[c.limit])
            edits[c.limit]->setText(QString::fromUtf8(c.first));
        if (c.limit == 3)
            dialog.hourMinutesEdit()->setText(QString::fromUtf8(c.second));
        dialog.accept();
        EXPECT_EQ(dialog.result(), c.isAccepted ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(shownNumbers(), c.message ? QList<int> { c.message } : QList<int> {});
        if (c.isAccepted) {
            // No case expects -1, so an output that getValues() fails to write cannot pass.
            int type = -1, number = -1, lastFile = -1;
            dialog.getValues(&type, &number, &lastFile);
            EXPECT_EQ(type, c.limit);
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(lastFile, c.lastFile);
        }
    }
}

// Message 26 is a warning and not a refusal: 30 minutes is a valid limit, so the dialog still
// closes as accepted.
TEST_F(DlgRandomOptTest, OutsideSmartplayWarnsThenAccepts)
{
    scope.global->playOrderMode = PlayOrderRandom;
    DlgRandomOpt dialog(*scope.global, &selected);
    dialog.limitGroup()->button(2)->click();
    dialog.minutesEdit()->setText(QStringLiteral("30"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(DlgError::shownLog().size(), 1);
    EXPECT_EQ(DlgError::shownLog()[0].number, 26);
    EXPECT_EQ(DlgError::shownLog()[0].argument, QStringLiteral("Warning"));

    // Drops the warning from accept(), so that the single entry checked next can only come from
    // attention().
    DlgError::clearShownLog();
    dialog.attention();
    ASSERT_EQ(DlgError::shownLog().size(), 1);
    EXPECT_EQ(DlgError::shownLog()[0].number, 14);
    EXPECT_EQ(DlgError::shownLog()[0].argument, QStringLiteral("attention"));
}

// Both the smartplay order and the playing state are set before the dialog is built. The stored
// limit of 5 tunes is within range, so the refusal comes from the read-only state and not from the
// value check.
TEST_F(DlgRandomOptTest, WhileSmartplayPlaysEverythingIsReadOnly)
{
    scope.global->playOrderMode = PlayOrderSmartplay;
    scope.global->playState = PlayStatePlaying;
    smart().setLimitType(SmartplayLimitTunes);
    smart().setLimitNum(5);
    DlgRandomOpt dialog(*scope.global, &selected);
    EXPECT_TRUE(dialog.isReadOnly());
    EXPECT_FALSE(dialog.tunesEdit()->isEnabled());
    EXPECT_FALSE(dialog.limitGroup()->button(0)->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Separates this from an ordinary refusal, which would have logged 15 or 25. A read-only
    // dialog ignores accept() without a message.
    EXPECT_TRUE(DlgError::shownLog().isEmpty());
}

} // namespace
