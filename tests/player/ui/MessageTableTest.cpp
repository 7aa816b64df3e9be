// The numbered message table: what each operation composes (caption, text, kind), numbers without
// a text, the answer of a question, the dialog-open flag around a box, and the real message boxes
// of the program's presenter (offscreen), answered as a user would.
#include "player/core/DlgError.h"
#include "player/core/MainWindowInterface.h"
#include "player/ui/dialogs/MessageBoxPresenter.h"
#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/modal/ModalWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

using Box = DlgError::Box;

// Stands in for the real message boxes: present() stores the box, notes the dialog-open flag at
// that moment and returns the preset answer at once, so no event loop has to run. Each call adds
// one entry to shown and one to flagWhileShown, so the same index in both means the same box.
class SpyPresenter : public DlgErrorPresenter {
public:
    bool present(const DlgError::Shown& box) override
    {
        shown.push_back(box);
        // The flag has to be read here, while the box counts as open, because it is put back
        // before the DlgError call returns. Without a global the entry is false.
        flagWhileShown.push_back(global && global->isDialogOpen);
        return answer;
    }
    // Not owned; the fixture points it at its own global state.
    const GlobalObj* global = nullptr; // whose dialog-open flag is recorded
    bool answer = false;
    std::vector<DlgError::Shown> shown;
    std::vector<bool> flagWhileShown;
};

// Routes DlgError to the spy for the length of one test. Googletest builds a new fixture for each
// test, so the spy starts with empty records and answers No until a test changes that.
class MessageTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { playertest::testApplication<QApplication>(); }
    void SetUp() override
    {
        // The log is reached through static functions and not through the fixture, so it is
        // emptied here; a test below counts its entries.
        DlgError::clearShownLog();
        spy.global = scope.global.get();
        // DlgError and the spy get the same global, so the flag that DlgError sets is the one the
        // spy reads.
        DlgError::setPresenter(&spy, scope.global.get());
    }
    // DlgError holds a plain pointer to the spy, which dies with the fixture, so it is withdrawn
    // first.
    void TearDown() override { DlgError::setPresenter(nullptr); }

    // Members are destroyed in reverse order, so the temporary home declared first outlives the
    // global state.
    TempHome home;
    GlobalScope scope;
    SpyPresenter spy;
};

struct ComposeCase {
    const char* name;
    // Holds the whole call, so that rows with different operations and argument counts can share
    // one table.
    std::function<void()> call;
    int number;
    Box kind;
    QString caption;
    QString text;
};

TEST_F(MessageTableTest, EachOperationComposesItsBox)
{
    const QString multi18 = QStringLiteral("A present library is deleted. \nThe tune file is not deleted. \n"
                                           "This operation cannot be canceled. \nIs the library deleted?");
    // A text with a placeholder takes the argument there, and in rich text it is escaped:
    // "/m/<b>&x.mp3" becomes "/m/&lt;b&gt;&amp;x.mp3". A text without one gets a blank and the
    // argument appended, unescaped when the text is plain. With two arguments and one placeholder
    // the second is appended. The path "/m/a%2.mp3" has a "%2" of its own, which must survive:
    // filling in the arguments one after another would put "two" there.
    const std::vector<ComposeCase> cases = {
        { "plain error", [] { DlgError::showError(3); }, 3, Box::Error, "Error", "Unable to play" },
        { "path in a rich text", [] { DlgError::showErrorArg(5, "/m/a.mp3"); }, 5, Box::Error, "Error",
            "<p>Unable to find<br>/m/a.mp3" },
        { "markup in a path is shown as it is", [] { DlgError::showErrorArg(6, "/m/<b>&x.mp3"); }, 6,
            Box::Error, "Error", "<p>No appropriate decoder for<br>/m/&lt;b&gt;&amp;x.mp3" },
        { "no placeholder: blank and path", [] { DlgError::showErrorArg(17, "/m/b.mp3"); }, 17, Box::Error,
            "Error", "Unable to remove file /m/b.mp3" },
        { "plain text keeps a path as it is", [] { DlgError::showErrorArg(16, "/m/<x>.m3u"); }, 16,
            Box::Error, "Error", "Unable to save file /m/<x>.m3u" },
        { "two arguments, one placeholder", [] { DlgError::showErrorArg2(5, "/m/a%2.mp3", "two"); }, 5,
            Box::Error, "Error", "<p>Unable to find<br>/m/a%2.mp3 two" },
        { "question", [] { DlgError::askQuestion(13); }, 13, Box::Question, "Tune Deck",
            "<p>Is a library updated?<p>" },
        { "four lines", [] { DlgError::askQuestion(18); }, 18, Box::Question, "Tune Deck", multi18 },
        { "three lines", [] { DlgError::askQuestion(20); }, 20, Box::Question, "Tune Deck",
            "The library is made from the folder that the music file enters. \nIt might take time for this "
            "processing. \nThe folder can be specified from Setting menu." },
        { "warning with the caller's caption", [] { DlgError::showWarning("Warning", 26); }, 26, Box::Warning,
            "Warning", "Smartplay setting\ntakes effect only\nin Smartplay mode" },
        { "two-line warning", [] { DlgError::showWarning("attention", 14); }, 14, Box::Warning, "attention",
            "To install in specified time, it reproduces.\nWhen specified time comes while reproducing, it "
            "Fadoouts it." },
        { "free text", [] { DlgError::showMessage("anything <i>at all</i>"); }, 0, Box::Error, "Error",
            "anything <i>at all</i>" },
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        spy.shown.clear();
        c.call();
        // Fatal, because front() on an empty vector is undefined. It also shows that one call
        // makes exactly one box.
        ASSERT_EQ(spy.shown.size(), 1u);
        const DlgError::Shown& box = spy.shown.front();
        EXPECT_EQ(box.number, c.number);
        EXPECT_EQ(box.kind, c.kind);
        EXPECT_EQ(box.caption, c.caption);
        EXPECT_EQ(box.text, c.text);
        // None of the calls in the table asks for Yes as the default button.
        EXPECT_FALSE(box.isYesDefault);
    }
}

TEST_F(MessageTableTest, NumbersWithoutATextShowNothingAndAnswerNo)
{
    // The spy would say Yes, so a No from askQuestion below shows that the presenter was not
    // asked.
    spy.answer = true;
    // 8 is a gap inside the table, the others have no text either. Number 0 is also what
    // showMessage reports for free text, yet as a table number it shows nothing.
    for (int n : { -1, 0, 8, 27, 1000 }) {
        SCOPED_TRACE(n);
        DlgError::showError(n);
        DlgError::showErrorArg(n, "/m/a.mp3");
        DlgError::showErrorArg2(n, "a", "b");
        DlgError::showWarning("Warning", n);
        // Yes as the default button must not turn into the answer when no box is shown.
        EXPECT_FALSE(DlgError::askQuestion(n, true));
    }
    EXPECT_TRUE(spy.shown.empty());
    for (int n = DlgError::FirstMessage; n <= DlgError::LastMessage; ++n)
        EXPECT_EQ(DlgError::messageText(n).isEmpty(), n == 8) << n;
}

TEST_F(MessageTableTest, AQuestionAnswersWhatThePresenterAnswered)
{
    spy.answer = true;
    EXPECT_TRUE(DlgError::askQuestion(DlgError::RemovePlaylistQuestion));
    EXPECT_TRUE(DlgError::askQuestion(DlgError::ClearPlaylistQuestion, true));
    // Leaving out the second argument makes No the default; the next line checks the explicit
    // true.
    EXPECT_FALSE(spy.shown[0].isYesDefault);
    EXPECT_TRUE(spy.shown[1].isYesDefault);
    // A presenter's "true" for a box that is not a question is no answer.
    spy.answer = false;
    EXPECT_FALSE(DlgError::askQuestion(DlgError::RemovePlaylistQuestion));

    // Without a presenter the question is only logged, and counts as No.
    DlgError::setPresenter(nullptr);
    EXPECT_FALSE(DlgError::askQuestion(DlgError::UpdateLibraryQuestion));
    // Three questions were answered by the spy before this one, so a size of 1 means that they are
    // not in the log.
    ASSERT_EQ(DlgError::shownLog().size(), 1);
    EXPECT_EQ(DlgError::shownLog()[0].number, 13);
    EXPECT_EQ(DlgError::shownLog()[0].kind, Box::Question);
}

TEST_F(MessageTableTest, TheDialogOpenFlagIsSetWhileABoxIsShownAndThenRestored)
{
    ASSERT_FALSE(scope.global->isDialogOpen);
    DlgError::showError(DlgError::UnableToPlay);
    EXPECT_FALSE(scope.global->isDialogOpen);
    // A box over another dialog leaves that dialog's flag standing.
    scope.global->isDialogOpen = true;
    DlgError::askQuestion(DlgError::UpdateLibraryQuestion);
    EXPECT_TRUE(scope.global->isDialogOpen);
    // One entry for each of the two calls. The first box saw the flag because DlgError had raised
    // it, the second because it was already standing.
    EXPECT_EQ(spy.flagWhileShown, (std::vector<bool> { true, true }));
}

// The real boxes, answered by a user: each test names what it does to the next modal box.
class FakeMainWindow : public QWidget, public MainWindowInterface {
public:
    // The overrides do nothing: this window only has to exist as the parent of boxes that are
    // given none.
    void setEscKeyPressed(bool) override { }
    void closeWindow() override { }
    void updateMenuState() override { }
    void updateLibraryIcon() override { }
    void renamePlaylist() override { }
    void setFocusToCurrentView() override { }
};

// Repeats the setup of the table tests, but with the program's own presenter in place of the spy.
// A real box blocks its caller, so a test first registers its reaction with onNextBox and then
// makes the DlgError call.
class MessageBoxTest : public MessageTableTest {
protected:
    void SetUp() override
    {
        // Must come first, since it registers the spy. Run after the presenter is built, it would
        // leave the spy answering and no real box would open.
        MessageTableTest::SetUp();
        presenter = std::make_unique<MessageBoxPresenter>(*scope.global);
        scope.global->mainWindow = &window;
        window.resize(480, 640);
        window.show();
    }
    void TearDown() override
    {
        // The window belongs to this class and is destroyed before the base class's global state,
        // which must not keep a pointer to it.
        scope.global->mainWindow = nullptr;
        presenter.reset();
        MessageTableTest::TearDown();
    }

    // Runs `act` on the next message box once it is open (polled from the event loop).
    void onNextBox(std::function<void(QMessageBox*)> act)
    {
        // The action is copied into the watch because it runs after this function has returned.
        // Test locals it captures by reference are still alive then, as the test is waiting inside
        // its DlgError call.
        modaltest::whenShown<QMessageBox>(
            QStringLiteral("message box"), [act](QMessageBox& box) { act(&box); });
    }
    static QAbstractButton* buttonWithText(QMessageBox* box, const QString& text)
    {
        // Button texts can carry a mnemonic mark, as in "&Yes". It is removed from a copy, so the
        // button itself keeps it.
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == text)
                return button;
        return nullptr;
    }
    static void saveScreenshot(QWidget* widget, const char* name)
    {
        // The name "error" gives player_table_error.png in the build folder. The result of save()
        // is not checked, so a picture that can't be written fails no test.
        widget->grab().save(qEnvironmentVariable("LUMEN_BINARY_DIR") + QStringLiteral("/player_table_")
            + QLatin1String(name) + QStringLiteral(".png"));
    }

    FakeMainWindow window;
    std::unique_ptr<MessageBoxPresenter> presenter;
};

TEST_F(MessageBoxTest, AQuestionIsNoByDefaultAndTheCloseControlAnswersNo)
{
    // What the box shows is copied into locals while it is open and compared after the call has
    // returned.
    bool flagWhileOpen = false;
    QWidget* parent = nullptr;
    QString defaultText;
    onNextBox([&](QMessageBox* box) {
        flagWhileOpen = scope.global->isDialogOpen;
        parent = box->parentWidget();
        // Without a default button the text stays empty, and the comparison with "No" below fails.
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Tune Deck"));
        saveScreenshot(box, "question");
        box->close();
    });
    EXPECT_FALSE(DlgError::askQuestion(DlgError::RemovePlaylistQuestion));
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_FALSE(scope.global->isDialogOpen);
    EXPECT_EQ(parent, &window); // no parent given: the main window
    EXPECT_EQ(defaultText.remove(QLatin1Char('&')), QStringLiteral("No"));

    onNextBox([&](QMessageBox* box) {
        QAbstractButton* yes = buttonWithText(box, QStringLiteral("Yes"));
        // Returns from the lambda only, not from the test.
        ASSERT_NE(yes, nullptr);
        yes->click();
    });
    EXPECT_TRUE(DlgError::askQuestion(DlgError::RemovePlaylistQuestion));
}

TEST_F(MessageBoxTest, AnErrorBoxShowsThePathOnTheNextLineOverItsParent)
{
    // A parent is passed this time, so the box must belong to it and not to the fixture's main
    // window.
    QWidget dialogParent;
    dialogParent.show();
    QString caption;
    QString text;
    QWidget* parent = nullptr;
    onNextBox([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        parent = box->parentWidget();
        saveScreenshot(box, "error");
        box->accept();
    });
    // The path mixes non-ASCII characters with an ampersand: only the "&" changes, to "&amp;",
    // because the text is rich.
    DlgError::showErrorArg(DlgError::UnableToFind, QStringLiteral("/m/曲 & 歌.mp3"), &dialogParent);
    EXPECT_EQ(caption, QStringLiteral("Error"));
    EXPECT_EQ(text, QStringLiteral("<p>Unable to find<br>/m/曲 &amp; 歌.mp3"));
    EXPECT_EQ(parent, &dialogParent);
}

} // namespace
