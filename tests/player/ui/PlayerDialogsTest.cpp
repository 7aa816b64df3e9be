// The About box and the comment and input dialogs, offscreen: filled, typed into and answered as
// a user would; each is grabbed to a PNG in the build folder (player_table_*.png).
#include "player/ui/dialogs/DlgComment.h"
#include "player/ui/dialogs/DlgInput.h"
#include "player/ui/dialogs/DlgInputCombo.h"
#include "player/ui/dialogs/VxDlgVersion.h"
#include "plugins/api/MediaInfo.h"
#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/modal/ModalWatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QPointer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Drives real dialogs through their blocking exec(). Each test that opens one registers its input
// with whenOpen, then calls exec(), whose event loop runs that input. The input has to end by
// closing the dialog, or exec() does not return; results are checked afterwards.
class PlayerDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { playertest::testApplication<QApplication>(); }

    // Runs `act` on the dialog once exec() has opened it, from the event loop.
    static void whenOpen(QDialog& dialog, std::function<void()> act)
    {
        // Becomes null if the dialog is destroyed first, so the probe below then reports no window
        // and does not touch a dead one.
        QPointer<QDialog> watched = &dialog;
        modaltest::watchModal(
            modaltest::describeWindow(&dialog),
            [watched]() -> QWidget* { return watched && watched->isVisible() ? watched.data() : nullptr; },
            [act](QWidget&) { act(); });
    }
    // Clicks the real button, so the dialog's own OK handling runs, including a refusal to close.
    // A failed assertion here leaves only this function, not the test.
    static void pressOk(QDialog& dialog)
    {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        buttons->button(QDialogButtonBox::Ok)->click();
    }
    // The result of save() is ignored: the pictures are there to look at and decide no test.
    static void saveScreenshot(QWidget& widget, const char* name)
    {
        widget.grab().save(qEnvironmentVariable("LUMEN_BINARY_DIR") + QStringLiteral("/player_table_")
            + QLatin1String(name) + QStringLiteral(".png"));
    }

    // Declared before the global state so that it is destroyed after it.
    TempHome home;
    GlobalScope scope;
};

QString labelText(const QDialog& dialog, const char* name)
{
    const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<none>");
}

TEST_F(PlayerDialogsTest, VersionBoxShowsTheVersionAndRevealsTheBuildOnShiftSpace)
{
    struct Case {
        int major, minor;
        const char* suffix;
        int build;
        const char* version;
        const char* buildText;
    };
    // The minor number is padded to two digits and the build to at least four: 2, 5 and 37 give
    // "2.05" and "0037", while 12345 stays whole. The suffix follows directly, so a blank one
    // leaves a trailing blank.
    for (const Case& c :
        { Case { 2, 0, " ", 0, "Version: 2.00 ", "0000" }, Case { 2, 5, "", 37, "Version: 2.05", "0037" },
            Case { 10, 12, "b", 12345, "Version: 10.12b", "12345" } }) {
        SCOPED_TRACE(c.version);
        // A new dialog for each row, because the build label stays revealed once it has been
        // shown.
        VxDlgVersion dialog(QStringLiteral("Tune Deck"), scope.global->resolutionScale);
        dialog.setVersion(c.major, c.minor, QLatin1String(c.suffix), c.build);
        // These start as false, so the checks after exec() fail if the input never ran.
        bool hiddenAtFirst = false;
        bool shownAfterShiftSpace = false;
        bool stillHiddenAfterSpace = false;
        whenOpen(dialog, [&] {
            const auto* build = dialog.findChild<QLabel*>(QStringLiteral("buildLabel"));
            EXPECT_EQ(labelText(dialog, "versionLabel"), QLatin1String(c.version));
            EXPECT_EQ(build->text(), QLatin1String(c.buildText));
            hiddenAtFirst = !build->isVisible();
            // Space alone has to be tried first: after Shift+Space the label is visible and this
            // check would prove nothing.
            QTest::keyClick(&dialog, Qt::Key_Space);
            stillHiddenAfterSpace = !build->isVisible();
            QTest::keyClick(&dialog, Qt::Key_Space, Qt::ShiftModifier);
            shownAfterShiftSpace = build->isVisible();
            // True for the first row only; the other rows would overwrite the same picture.
            if (c.build == 0)
                saveScreenshot(dialog, "version");
            QTest::keyClick(&dialog, Qt::Key_Escape); // the dialog's own keys still work
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_TRUE(hiddenAtFirst);
        EXPECT_TRUE(stillHiddenAfterSpace);
        EXPECT_TRUE(shownAfterShiftSpace);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Version"));
        EXPECT_EQ(labelText(dialog, "titleLabel"), QStringLiteral("Tune Deck"));
    }
}

TEST_F(PlayerDialogsTest, VersionBoxLayoutFollowsTheScreenScale)
{
    // Set before the dialog is built, because the scale is passed to the constructor. The dialog
    // is never opened here, so font, margin and spacing must already be in place after
    // construction.
    scope.global->resolutionScale = 2;
    VxDlgVersion dialog(QStringLiteral("Tune Deck"), scope.global->resolutionScale);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("titleLabel"))->font().pointSize(), 24);
    EXPECT_EQ(dialog.layout()->contentsMargins().left(), 20);
    EXPECT_EQ(dialog.layout()->spacing(), 4);
}

// Fills just the fields that the tune line and the comment dialog are tested with. The file need
// not exist, since QFileInfo accepts any path.
MediaInfo tune(const QString& file, const QString& title, const QString& artist, const QString& album)
{
    MediaInfo media;
    media.fileInfo = QFileInfo(file);
    media.title = title;
    media.artist = artist;
    media.album = album;
    return media;
}

// The line joins title, artist and album with "-", skips empty parts and falls back to the file
// name when there is no title. It may take 42 cells, where a double-width character counts as two;
// a longer line is cut to leave three cells for the dots.
TEST_F(PlayerDialogsTest, CommentDialogTuneLine)
{
    // With "-Band" this makes 45 cells, so 39 letters and "..." remain, exactly 42.
    const QString longTitle = QString(40, QLatin1Char('t'));
    // With "-歌手" this makes 45 cells. 19 characters take 38 cells and the dots 3, together 41; a
    // twentieth character would make 43.
    const QString kanji
        = QStringLiteral("夜明けの歌とその続きの長い題名です、二番"); // 20 characters, 40 cells
    struct Case {
        const char* name;
        MediaInfo media;
        QString line;
    };
    const std::vector<Case> cases = {
        { "title only", tune("/m/x.mp3", "Song", "", ""), "Song" },
        { "no title: the file name", tune("/m/dir/first.mp3", "", "", ""), "first.mp3" },
        { "artist and album", tune("/m/x.mp3", "Song", "Band", "Disc"), "Song-Band-Disc" },
        { "album without artist", tune("/m/x.mp3", "Song", "", "Disc"), "Song-Disc" },
        { "exactly 42 cells", tune("/m/x.mp3", QString(42, QLatin1Char('a')), "", ""),
            QString(42, QLatin1Char('a')) },
        { "cut with room for the dots", tune("/m/x.mp3", longTitle, "Band", ""),
            QString(39, QLatin1Char('t')) + "..." },
        { "double-width text cut", tune("/m/x.mp3", kanji, "歌手", ""), kanji.left(19) + "..." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DlgComment::tuneLine(c.media), c.line);
    }
}

// Three dialogs work on the same MusicInfo in turn, so each block starts from the comment that the
// one before left. The order of the blocks matters.
TEST_F(PlayerDialogsTest, CommentDialogStoresAtMostTwentyCharactersAndAnEmptyComment)
{
    const MediaInfo media = tune("/m/a.mp3", QStringLiteral("朝の歌"), QStringLiteral("合唱団"), QString());
    MusicInfo info;
    info.comment = QStringLiteral("old");
    {
        DlgComment dialog(media, &info, scope.global->resolutionScale);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("comment"));
        EXPECT_EQ(labelText(dialog, "tuneLabel"), QStringLiteral("朝の歌-合唱団"));
        whenOpen(dialog, [&] {
            auto* edit = dialog.findChild<QLineEdit*>();
            EXPECT_EQ(edit->text(), QStringLiteral("old"));
            // Typing then replaces "old"; otherwise its three characters would use up part of the
            // limit.
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
            saveScreenshot(dialog, "comment");
            pressOk(dialog);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        // Of the 26 letters typed the first 20 are kept, "a" to "t".
        EXPECT_EQ(info.comment, QStringLiteral("abcdefghijklmnopqrst"));
    }
    {
        DlgComment dialog(media, &info, scope.global->resolutionScale);
        whenOpen(dialog, [&] {
            // The line is emptied before the cancel, so a dialog that stored it anyway would be
            // noticed.
            dialog.findChild<QLineEdit*>()->clear();
            dialog.reject();
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_EQ(info.comment, QStringLiteral("abcdefghijklmnopqrst")); // Cancel keeps it
    }
    {
        DlgComment dialog(media, &info, scope.global->resolutionScale);
        whenOpen(dialog, [&] {
            dialog.findChild<QLineEdit*>()->clear();
            pressOk(dialog);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        // An empty line is a valid comment and clears the stored one, unlike in the name dialog
        // below, which refuses it.
        EXPECT_TRUE(info.comment.isEmpty());
    }
}

TEST_F(PlayerDialogsTest, InputDialogDoesNotCloseOnAnEmptyLine)
{
    // The dialog works on this string by reference: it supplies the text offered at first and
    // receives the new one when OK is accepted.
    QString name = QStringLiteral("Playlist");
    DlgInput dialog(QStringLiteral("New playlist"), QStringLiteral("Name"), name, QStringLiteral("Add tunes"),
        scope.global->resolutionScale);
    dialog.setMaxLength(44);
    bool stayedOpen = false;
    whenOpen(dialog, [&] {
        auto* edit = dialog.findChild<QLineEdit*>();
        EXPECT_EQ(edit->text(), QStringLiteral("Playlist"));
        EXPECT_EQ(edit->maxLength(), 44);
        edit->clear();
        // The line is empty, so this OK must be refused. The same callback then goes on with the
        // dialog still open.
        pressOk(dialog);
        stayedOpen = dialog.isVisible();
        // The refused OK must not have written the empty line into the caller's string either.
        EXPECT_EQ(name, QStringLiteral("Playlist"));
        edit->insert(QStringLiteral("夜の曲"));
        dialog.findChild<QCheckBox*>()->setChecked(true);
        saveScreenshot(dialog, "input");
        pressOk(dialog);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(name, QStringLiteral("夜の曲"));
    // The state of the check box can still be read after the dialog has closed.
    EXPECT_TRUE(dialog.isChecked());
}

TEST_F(PlayerDialogsTest, InputDialogCancelKeepsTheStringAndHasNoCheckBoxWithoutItsText)
{
    QString name = QStringLiteral("Keep");
    DlgInput dialog(
        QStringLiteral("Rename"), QStringLiteral("Name"), name, QString(), scope.global->resolutionScale);
    // An empty check box text means that no check box is made; isChecked() must then still answer,
    // with false.
    EXPECT_EQ(dialog.findChild<QCheckBox*>(), nullptr);
    whenOpen(dialog, [&] {
        // Changes the line first, so that "Keep" surviving below is due to the cancel and not to
        // an untouched line.
        QTest::keyClicks(dialog.findChild<QLineEdit*>(), QStringLiteral("more"));
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(name, QStringLiteral("Keep"));
    EXPECT_FALSE(dialog.isChecked());
}

TEST_F(PlayerDialogsTest, InputComboStartsEmptyAndStoresWhatIsShown)
{
    const QStringList choices = { QStringLiteral("Rock"), QStringLiteral("演歌") };
    QString genre = QStringLiteral("before");
    {
        DlgInputCombo dialog(
            QStringLiteral("Genre"), QStringLiteral("Choose"), genre, choices, scope.global->resolutionScale);
        whenOpen(dialog, [&] {
            auto* combo = dialog.findChild<QComboBox*>();
            EXPECT_EQ(combo->count(), 2);
            // A QComboBox selects its first item by itself when it is filled, so the dialog has to
            // undo that for the text to be empty.
            EXPECT_TRUE(combo->currentText().isEmpty());
            saveScreenshot(dialog, "inputcombo");
            pressOk(dialog); // empty is an answer here
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        // Replaced "before", so OK with nothing chosen really stores the empty text.
        EXPECT_TRUE(genre.isEmpty());
    }
    {
        DlgInputCombo dialog(
            QStringLiteral("Genre"), QStringLiteral("Choose"), genre, choices, scope.global->resolutionScale);
        whenOpen(dialog, [&] {
            // Index 1 is the second choice, "演歌"; a dialog that stored the first entry regardless
            // would fail here.
            dialog.findChild<QComboBox*>()->setCurrentIndex(1);
            pressOk(dialog);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(genre, QStringLiteral("演歌"));
    }
}

} // namespace
