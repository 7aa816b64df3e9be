// The preferences dialog alone, offscreen: the texts of the library-source rows, the rules for a
// chosen folder, the values it takes in and gives back, OK without an Other folder, and removing
// the library with its two questions. Every page is grabbed at screen scale 1 and 2 to PNG files
// in the build folder (player_prefs_*.png).
#include "player/ui/dialogs/preferences/DlgPref.h"
#include "player/ui/dialogs/preferences/PrefFolders.h"
#include "player/ui/window/QPEAppCustom.h"

#include "player/core/DlgError.h"
#include "player/library/LibraryFile.h"
#include "player/library/TuneAttributes.h"

#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/modal/ModalWatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers the questions in the planned order (No when the plan runs out) and records every box.
struct PlannedPresenter final : DlgErrorPresenter {
    // The number is recorded before the kind is looked at, so plain messages show up in `shown`
    // too. Only a question takes an entry from `answers`; a message in between does not shift the
    // plan.
    bool present(const DlgError::Shown& box) override
    {
        shown << box.number;
        if (box.kind != DlgError::Box::Question || answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QList<int> shown;
    std::deque<bool> answers;
};

// Points an environment variable elsewhere for the object's lifetime.
class ScopedEnv {
public:
    // The members are initialised in the order they are declared, so the old value and whether
    // there was one are both read before the body overwrites the variable.
    ScopedEnv(const char* name, const QString& value)
        : name_(name)
        , old_(qgetenv(name))
        , wasSet_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        // An unset variable and an empty one both read as an empty byte array, so `wasSet_`
        // decides whether to write the old value back or remove the variable again.
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, and the destructor uses it again, so the name must outlive the
    // object; the string literals passed below do.
    const char* name_;
    QByteArray old_;
    bool wasSet_;
};

// Fixture for the dialog without a main window. The order of the members matters: `cards` must
// exist before its path goes into the two environment variables, and `scope` is created after both
// are set and destroyed before they are restored. Tests build their own DlgPref on `scope.global`
// and usually replace the folder chooser and the question boxes by hooks.
class PreferencesDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { playertest::testApplication<QPEAppCustom>(); }
    void SetUp() override { DlgError::clearShownLog(); }
    // The hooks and the presenter are static and outlive a test, while the lambdas set by the
    // tests refer to their local variables. Leaving one in place would let the next test call into
    // a dead stack frame.
    void TearDown() override
    {
        DlgPref::setFolderChooser({});
        DlgPref::setEffectIndexPurge({});
        DlgError::setPresenter(nullptr);
        DlgError::clearShownLog();
    }

    // The path helpers differ in their ending: `h` adds no slash at the end, but `sd()` and `cf()`
    // without an argument end in one. Comparisons with a folder given back by the dialog therefore
    // use `chopped(1)`.
    QString h(const QString& relative) const { return home.path() + QLatin1Char('/') + relative; }
    QString sd(const QString& relative = QString()) const { return cards.path() + "/sd/" + relative; }
    QString cf(const QString& relative = QString()) const { return cards.path() + "/cf/" + relative; }

    // Reduces the log to its box numbers in the order shown, so that one comparison checks which
    // boxes came up, how many and in what order.
    static QList<int> loggedNumbers()
    {
        QList<int> numbers;
        for (const DlgError::Shown& box : DlgError::shownLog())
            numbers << box.number;
        return numbers;
    }

    TempHome home;
    QTemporaryDir cards;
    ScopedEnv sdRoot { "PLATFORM_SD_CARD", cards.path() + "/sd" };
    ScopedEnv cfRoot { "PLATFORM_CF_CARD", cards.path() + "/cf" };
    GlobalScope scope;
};

TEST_F(PreferencesDialogTest, FolderTextNamesTheStorageAndCutsLongFolders)
{
    const QString kanji = QStringLiteral("音楽フォルダの名前がとても長い"); // 15 characters, 30 cells
    struct Case {
        const char* name;
        QString path;
        QString text;
    };
    // The limit is 26 cells including the prefix. "SD:" plus 23 letters is 26 and stays whole;
    // with 24 letters it is 27, so 20 letters and three dots remain, again 26. The kanji name
    // needs 3 + 30 cells and keeps 10 characters, which fill the same 20 cells.
    const std::vector<Case> cases = {
        { "internal music folder", h("Documents/Music_Files/"), "Internal:Music_Files" },
        { "folder on the SD card", sd("music/"), "SD:music" },
        { "the CF card's root", cf(), "CF:" },
        { "synchronisation folder: no prefix", h("Music/jazz/"), "jazz" },
        { "outside every storage: whole", "/opt/tunes/", "/opt/tunes" },
        { "26 cells fit", sd(QString(23, 'a') + "/"), "SD:" + QString(23, 'a') },
        { "27 cells are cut", sd(QString(24, 'a') + "/"), "SD:" + QString(20, 'a') + "..." },
        { "wide characters count two cells", sd(kanji + "/"), "SD:" + kanji.left(10) + "..." },
        { "empty", "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prefFolderText(c.path), c.text);
    }
}

TEST_F(PreferencesDialogTest, ChosenFolderMustLieOnItsCardAndOverlapNoOtherSource)
{
    // The values index the arrays of buttons, folders and texts below, so each of those must keep
    // the order Other, CF, SD.
    enum Row { Other, CF, SD };
    struct Case {
        const char* name;
        Row row;
        QString choice;
        bool isAllowed;
    };
    // Overlap is tested in both directions, inside and around another source. "Music_Files2" only
    // shares the beginning of a name with "Music_Files", so a plain string prefix test would
    // wrongly refuse it. "sub" lies inside the SD row's present folder and is still allowed,
    // because a row does not compete with its own old folder.
    const std::vector<Case> cases = {
        { "CF folder on the CF card", CF, cf("other"), true },
        { "CF folder on the SD card", CF, sd("x"), false },
        { "CF folder in the home folder", CF, h("Documents/x"), false },
        { "SD row given the CF source's folder", SD, cf("music"), false },
        { "SD folder on the SD card", SD, sd("sub"), true },
        { "Other inside the internal music folder", Other, h("Documents/Music_Files/pop"), false },
        { "Other holding the internal music folder", Other, h("Documents"), false },
        { "Other beside the internal music folder", Other, h("Documents/Music_Files2"), true },
        { "Other is the synchronisation folder", Other, h("Music/"), false },
        { "Other inside the SD source", Other, sd("deep"), false },
        { "Other holding the CF source", Other, cards.path() + "/cf", false },
        { "Other elsewhere in the home folder", Other, h("Other"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all cases; without this a refusal in one case would be counted
        // again in the next.
        DlgError::clearShownLog();
        DlgPref dialog(scope.global.get());
        // All five sources are on. CF holds a subfolder, SD its whole card, and Other has no
        // folder yet, which is what the overlap cases rely on.
        dialog.setSources(true, true, true, true, true, false, false, false, QString(), cf("music"), sd());
        QString offered;
        // Stands in for the folder dialog: it notes the start folder it is offered and returns the
        // case's choice at once. It is set anew in each round because it refers to that round's
        // variables.
        DlgPref::setFolderChooser([&](QWidget*, const QString& caption, const QString& start) {
            EXPECT_EQ(caption, QStringLiteral("Select Folder"));
            offered = start;
            return c.choice;
        });
        const QString before[] = { dialog.m_Lb->text(), dialog.m_Check3->text(), dialog.m_Check4->text() };
        QPushButton* button[] = { dialog.btn, dialog.btnCF, dialog.btnSD };
        button[c.row]->click();

        // A row without a folder starts at the home folder, the others at the folder they hold,
        // here with a slash at the end.
        EXPECT_EQ(offered, (QStringList { home.path(), cf("music/"), sd() }.at(c.row)));
        bool internal, wmp, onCf, onSd, other, effect, name, next;
        QString otherDir, cfDir, sdDir;
        dialog.getSources(
            &internal, &wmp, &onCf, &onSd, &other, &effect, &name, &next, &otherDir, &cfDir, &sdDir);
        const QString held[] = { otherDir, cfDir, sdDir };
        // The folders held before the click, as getSources gives them back: without the slash at
        // the end, so the SD root loses its last character.
        const QString was[] = { QString(), cf("music"), sd().chopped(1) };
        QLabel* otherLabel = dialog.m_Lb;
        const QString shown[] = { otherLabel->text(), dialog.m_Check3->text(), dialog.m_Check4->text() };
        if (c.isAllowed) {
            EXPECT_TRUE(loggedNumbers().isEmpty());
            EXPECT_EQ(held[c.row], c.choice);
            EXPECT_EQ(shown[c.row], prefFolderText(c.choice));
        } else {
            // A refused choice must leave no trace: one message, and both the folder and its text
            // as they were.
            EXPECT_EQ(loggedNumbers(), (QList<int> { DlgError::FolderNotAllowed }));
            EXPECT_EQ(held[c.row], was[c.row]);
            EXPECT_EQ(shown[c.row], before[c.row]);
        }
    }
}

TEST_F(PreferencesDialogTest, FolderDialogStartsAtTheHeldFolderAndOffersFolders)
{
    // Both folders must exist, since the real chooser is to open in one and accept the other.
    QDir().mkpath(h("Other"));
    QDir().mkpath(h("Chosen"));
    DlgPref dialog(scope.global.get());
    dialog.setSources(true, true, true, true, true, false, false, false, h("Other"), cf(), sd());
    QString caption;
    QString shownFolder;
    bool isFolderMode = false;
    // No chooser hook is set here, so the button opens a real QFileDialog. The answer has to be
    // arranged first, because the click returns only after the chooser is closed.
    modaltest::whenShown<QFileDialog>(QStringLiteral("folder chooser"), [&](QFileDialog& chooser) {
        caption = chooser.windowTitle();
        shownFolder = chooser.directory().absolutePath();
        isFolderMode = chooser.fileMode() == QFileDialog::Directory;
        modaltest::answerFileChooser(chooser, h("Chosen"));
    });
    dialog.btn->click();

    EXPECT_EQ(caption, QStringLiteral("Select Folder"));
    EXPECT_EQ(shownFolder, h("Other"));
    EXPECT_TRUE(isFolderMode);
    bool flag;
    QString otherDir, cfDir, sdDir;
    // getSources fills in every value; only the folders matter here, so one variable takes all
    // eight flags.
    dialog.getSources(&flag, &flag, &flag, &flag, &flag, &flag, &flag, &flag, &otherDir, &cfDir, &sdDir);
    EXPECT_EQ(otherDir, h("Chosen"));
}

TEST_F(PreferencesDialogTest, CancelledChooserChangesNothing)
{
    DlgPref dialog(scope.global.get());
    dialog.setSources(true, true, true, true, true, false, false, false, h("Other"), cf(), sd());
    // An empty path is how a cancelled chooser answers. It must count as no choice, neither
    // clearing the folder nor raising the message for a folder that is not allowed.
    DlgPref::setFolderChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    dialog.btn->click();
    EXPECT_EQ(dialog.m_Lb->text(), prefFolderText(h("Other/")));
    bool flag;
    QString otherDir, cfDir, sdDir;
    dialog.getSources(&flag, &flag, &flag, &flag, &flag, &flag, &flag, &flag, &otherDir, &cfDir, &sdDir);
    EXPECT_EQ(otherDir, h("Other"));
    EXPECT_TRUE(loggedNumbers().isEmpty());
}

TEST_F(PreferencesDialogTest, SourcesGoInAndComeBackWithTheirFolders)
{
    // Without the synchronisation folder its row is hidden, but its value is kept.
    DlgPref dialog(scope.global.get());
    // The name has 39 characters, well over the 26 cells of a row, so the label is cut while
    // getSources must still return the whole path.
    const QString longOther = h(QStringLiteral("a-very-long-folder-name-for-other-tunes"));
    dialog.setSources(false, true, false, true, true, true, true, false, longOther + "/", cf("music"), sd());
    EXPECT_TRUE(dialog.m_Check2->isHidden());
    EXPECT_TRUE(dialog.m_Check7->isHidden());
    EXPECT_TRUE(dialog.m_Check7->isEnabled());
    EXPECT_TRUE(dialog.m_Lb->text().endsWith(QStringLiteral("...")));
    EXPECT_EQ(dialog.m_Check3->text(), QStringLiteral("CF:music"));
    EXPECT_EQ(dialog.m_Check4->text(), QStringLiteral("SD:"));
    dialog.m_Check6->click(); // effect off: the tune-name option follows
    EXPECT_FALSE(dialog.m_Check7->isEnabled());

    bool internal, wmp, onCf, onSd, other, effect, name, next;
    QString otherDir, cfDir, sdDir;
    dialog.getSources(
        &internal, &wmp, &onCf, &onSd, &other, &effect, &name, &next, &otherDir, &cfDir, &sdDir);
    // `effect` went in as true and comes back false after the click. `name` stays true: disabling
    // its check box does not clear the value.
    EXPECT_EQ((QList<bool> { internal, wmp, onCf, onSd, other, effect, name, next }),
        (QList<bool> { false, true, false, true, true, false, true, false }));
    EXPECT_EQ(otherDir, longOther);
    EXPECT_EQ(cfDir, cf("music"));
    EXPECT_EQ(sdDir, sd().chopped(1));

    // Card slots that are not configured: the rows keep their names.
    DlgPref noCards(scope.global.get());
    noCards.setSources(true, true, true, true, false, false, false, false, QString(), QString(), QString());
    EXPECT_EQ(noCards.m_Check3->text(), QStringLiteral("CF:"));
    EXPECT_EQ(noCards.m_Check4->text(), QStringLiteral("SD:"));
    EXPECT_EQ(noCards.m_Lb->text(), QString());

    // Creating a file in it brings the synchronisation folder into being. The row's visibility is
    // settled when a dialog is built, so a new dialog is needed to see it.
    home.touch(QStringLiteral("Music/keep"));
    DlgPref withFolder(scope.global.get());
    EXPECT_FALSE(withFolder.m_Check2->isHidden());
}

TEST_F(PreferencesDialogTest, BufferSizeShowsWholeMebibytesAndIsStoredInRange)
{
    struct Case {
        int configured;
        int slider;
        const char* label;
        int stored;
    };
    // The slider runs from 1 to 5 and fractions are dropped: 32768 is raised to 1 MB, 3000000 /
    // 1048576 = 2.86 becomes 2, and 8388608 (8 MB) is held at 5. What is stored is the slider
    // value times 1048576.
    for (const Case& c : { Case { 32768, 1, "1 MB", 1048576 }, Case { 2097152, 2, "2 MB", 2097152 },
             Case { 3000000, 2, "2 MB", 2097152 }, Case { 8388608, 5, "5 MB", 5242880 } }) {
        SCOPED_TRACE(c.configured);
        scope.global->bufferSize = c.configured;
        DlgPref dialog(scope.global.get());
        dialog.initKeysAndView();
        EXPECT_EQ(dialog.m_sliderBufSize->value(), c.slider);
        EXPECT_EQ(dialog.m_labelBufSize->text(), QLatin1String(c.label));
        // Applied without touching the slider: an odd or out-of-range configured size is replaced
        // by the value shown as soon as the settings are taken.
        dialog.applyKeysAndView();
        EXPECT_EQ(scope.global->bufferSize, c.stored);
    }
    DlgPref dialog(scope.global.get());
    dialog.initKeysAndView();
    // The label follows the slider while it moves, before anything is applied.
    dialog.m_sliderBufSize->setValue(4);
    EXPECT_EQ(dialog.m_labelBufSize->text(), QStringLiteral("4 MB"));
}

TEST_F(PreferencesDialogTest, ChoiceListsShowTheCurrentModes)
{
    GlobalObj& global = *scope.global;
    // The modes are all non-zero so that a list left at its first entry is noticed, and the two
    // check box settings differ so that swapping them would be too.
    global.cancelKeyMode = 1;
    global.cursorKeyMode = 2;
    global.changePlaybackScreen = 2;
    global.shuttleKeyMode = 1;
    global.playlistSort = 1;
    global.listOverPlayback = 0;
    DlgPref dialog(scope.global.get());
    dialog.initKeysAndView();
    struct Case {
        QComboBox* box;
        QStringList entries;
        int current;
    };
    // A mode is the position of its entry in the list, so the order of the texts is part of the
    // meaning of a saved setting.
    for (const Case& c :
        { Case { dialog.m_cbCancelKey, { "Stop", "Up to parent directory", "Change focus" }, 1 },
            Case { dialog.m_cbLRKey,
                { "Change directory", "Skip to Previous/Next track", "Switch filelist/playlist" }, 2 },
            Case { dialog.m_cbChangeScreen, { "Playing View", "List View", "Display OFF" }, 2 },
            Case {
                dialog.m_cbJogKey, { "Skip to Previous/Next track", "Volume Up/Down", "Disabled" }, 1 } }) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        QStringList entries;
        for (int i = 0; i < c.box->count(); ++i)
            entries << c.box->itemText(i);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(c.box->currentIndex(), c.current);
    }
    EXPECT_TRUE(dialog.m_chkPlaylistSort->isChecked());
    EXPECT_FALSE(dialog.m_chkNonStopList->isChecked());
}

TEST_F(PreferencesDialogTest, OkWithTheOtherSourceButNoFolderIsRefused)
{
    DlgPref dialog(scope.global.get());
    dialog.setSources(true, false, false, false, true, false, false, false, QString(), QString(), QString());
    bool stayedOpen = false;
    // exec() blocks, so the button presses are queued beforehand and run from the dialog's own
    // event loop. OK is pressed once without a folder and once after choosing one.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        stayedOpen = dialog.isVisible();
        EXPECT_EQ(loggedNumbers(), (QList<int> { DlgError::SelectDirectory }));
        DlgPref::setFolderChooser([&](QWidget*, const QString&, const QString&) { return h("Other"); });
        dialog.btn->click();
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    });
    // Accepted can only come from the second OK; had the first closed the dialog, `stayedOpen`
    // would be false.
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(stayedOpen);
    // Still a single entry: the second OK raised no further message.
    EXPECT_EQ(loggedNumbers(), (QList<int> { DlgError::SelectDirectory }));
}

TEST_F(PreferencesDialogTest, RemovingTheLibraryAsksFirstAndThenOffersThePictures)
{
    struct Case {
        const char* name;
        std::deque<bool> answers;
        bool hasPurge;
        QList<int> asked;
        bool isRemoved;
        int purges;
    };
    // The second question needs both a Yes to the first and a purge hook. The hook runs only after
    // a second Yes, so `purges` is 1 in just one case.
    const std::vector<Case> cases = {
        { "No keeps the library", { false }, true, { 18 }, false, 0 },
        { "Yes, then No keeps the pictures", { true, false }, true, { 18, 24 }, true, 0 },
        { "Yes, then Yes purges the pictures", { true, true }, true, { 18, 24 }, true, 1 },
        { "without a purge nothing more is asked", { true }, false, { 18 }, true, 0 },
    };
    const QString library = libraryFilePath();
    const QString attributes = attributeFilePath(library);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tune = h("Documents/Music_Files/a.mp3");
        // Files and in-memory library are set up again for each case, because a Yes in the case
        // before has removed them.
        writeFileBytes(library, (tune + "\ta\t\t\t\t100\t-1\t0\t\n").toUtf8());
        writeFileBytes(attributes, "header\n");
        scope.global->libraryKeys = QStringList { tune };
        scope.global->libraryEntries.insert(tune, QStringLiteral("a\t\t\t\t100\t-1\t0\t"));
        PlannedPresenter presenter;
        presenter.answers = c.answers;
        DlgError::setPresenter(&presenter, scope.global.get());
        int purges = 0;
        if (c.hasPurge)
            DlgPref::setEffectIndexPurge([&] {
                ++purges;
                return true;
            });
        else
            DlgPref::setEffectIndexPurge({});

        DlgPref dialog(scope.global.get());
        dialog.btnExec->click();
        // The presenter lives only for this round; it is taken out before it is destroyed.
        DlgError::setPresenter(nullptr);

        EXPECT_EQ(presenter.shown, c.asked);
        EXPECT_EQ(QFileInfo::exists(library), !c.isRemoved);
        // The attribute file shares the fate of the library file: both stay or both go.
        EXPECT_EQ(QFileInfo::exists(attributes), !c.isRemoved);
        EXPECT_EQ(scope.global->libraryKeys.isEmpty(), c.isRemoved);
        EXPECT_EQ(purges, c.purges);
    }
}

TEST_F(PreferencesDialogTest, EveryPageIsLegibleAtBothScales)
{
    for (int scale : { 1, 2 }) {
        // The scale and the application font are set before the dialog is built, so that it is
        // laid out with them from the start.
        scope.global->resolutionScale = scale;
        QFont font = QApplication::font();
        // The font belongs to the whole application. It is put back at the end of each round, so
        // the second round also starts from the true original and later tests are not affected.
        const QFont original = font;
        font.setPixelSize(12 * scale);
        QApplication::setFont(font);
        DlgPref dialog(scope.global.get());
        dialog.initKeysAndView();
        dialog.setSources(true, true, true, true, true, true, false, true,
            h("Documents/a-long-folder-name-for-other-music"), cf("music"), sd("tunes"));
        // Clears a maximised or full-screen state, which would otherwise override the size set
        // next.
        dialog.setWindowState(Qt::WindowNoState);
        dialog.resize(510 * scale, 500 * scale);
        dialog.show();
        for (int tab = 0; tab < dialog.m_tabWidget->count(); ++tab) {
            dialog.m_tabWidget->setCurrentIndex(tab);
            // Lets the page that was just brought up be laid out and painted before its widths are
            // measured and it is grabbed.
            QCoreApplication::processEvents();
            // Every check box shows its whole text.
            for (QCheckBox* check : dialog.m_tabWidget->currentWidget()->findChildren<QCheckBox*>()) {
                // Hidden rows are left out, as the layout gives them no width of their own.
                if (check->isVisible()) {
                    // The size hint is the width needed for the box and its full text, so anything
                    // narrower means the text is cut off.
                    EXPECT_GE(check->width(), check->sizeHint().width()) << check->objectName().toStdString();
                }
            }
            dialog.grab().save(qEnvironmentVariable("LUMEN_BINARY_DIR")
                + QStringLiteral("/player_prefs_tab%1_scale%2.png").arg(tab).arg(scale));
        }
        QApplication::setFont(original);
    }
}

} // namespace
