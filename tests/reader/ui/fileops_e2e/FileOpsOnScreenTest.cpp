// The library's file operations as a user does them: the real program on its own X server (the
// test command runs this driver on a private Xvfb on a screen held upright, 480x640, or sideways)
// with a window manager, keys sent with xdotool and what it shows read from the X server (import
// -window root). Nothing inside the program is asked to act. A book with its user-data and option
// files goes from internal storage to the SD card through 編集 ▸ 移動 ▸ SDカードへ, the question
// and the copy caution answered; the files keep their time, and the list follows the book to the
// card (the storage choice with it), where 編集 ▸ 削除 ▸ タイトル deletes it. The screens along the way are
// saved to LUMEN_SCREENS_DIR for a person to look at.
//
// Every wait polls for what is expected (files, windows by name, a settled screen); the time
// limit only ends a test that fails.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/xserver/DriverProcess.h"
#include "tests/support/xserver/TestWindowManager.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// Generous: an instrumented build on a small machine; a passing run waits far less.
constexpr int kShowLimitMs = 30000;
constexpr int kPollPauseMs = 100;
constexpr char kBook[] = "TABIBITO.TXT";
constexpr char kListCaption[] = "ルーメンリスト";

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QString envPath(const char* name)
{
    return QString::fromLocal8Bit(std::getenv(name) ? std::getenv(name) : ".");
}

QGuiApplication* application()
{
    // The driver's own Qt needs no display of its own.
    return offscreenDriverApplication("ui_fileops_screen_test");
}

std::optional<QByteArray> run(const QString& program, const QStringList& arguments, int limitMs = 60000)
{
    return runTool(program, arguments, limitMs);
}

bool waitFor(const std::function<bool()>& done, int limitMs = kShowLimitMs)
{
    return pollUntil(done, limitMs, kPollPauseMs);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes of our own for the per-book files: a move copies them whole, whatever they hold.
QByteArray patternBytes(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + seed) & 0xFF);
    return bytes;
}

// A window of the program on the screen: its id and its title.
struct ShownWindow {
    QByteArray id;
    QString name;
};

class FileOpsOnScreen : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        application();
        windowManager.start();
    }

    static void TearDownTestSuite() { windowManager.stop(); }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        home = root.filePath("home");
        internal = home + "/Documents/Book_Files";
        sd = root.filePath("sd");
        sdBooks = sd + "/Documents/Book_Files";
        ASSERT_TRUE(QDir().mkpath(internal));
        // The card is mounted but empty: the move makes its book folder.
        ASSERT_TRUE(QDir().mkpath(sd));
        ASSERT_TRUE(QDir().mkpath(root.filePath("cf")));
        mounts = root.filePath("mounts");
        QFile table(mounts);
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("proc /proc proc rw 0 0\n/dev/mmcblk0p1 " + QFile::encodeName(sd) + " vfat rw 0 0\n");
        table.close();

        screens = envPath("LUMEN_SCREENS_DIR");
        ASSERT_TRUE(QDir().mkpath(screens));
        ASSERT_TRUE(windowManager.ensureUp())
            << "no window manager; it said: " << windowManager.errors().toStdString();
    }

    void TearDown() override
    {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(10000);
        }
    }

    void startProgram()
    {
        program = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home);
        environment.insert("PLATFORM_FONT_DIR", envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts");
        environment.insert("PLATFORM_MOUNT_TABLE", mounts);
        environment.insert("PLATFORM_SD_CARD", sd);
        environment.insert("PLATFORM_CF_CARD", root.filePath("cf"));
        // Real boxes, answered with keys.
        environment.remove("PLATFORM_MESSAGE_ANSWER");
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // The X keyboard library reads past the end of its own strings with strndup, which the
        // strict string checks report; everything else stays checked.
        environment.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1:strict_string_checks=0");
        program->setProcessEnvironment(environment);
        program->setStandardOutputFile(root.filePath("program.out"));
        program->setStandardErrorFile(root.filePath("program.err"));
        program->start(envPath("LUMEN_BINARY_DIR") + "/bin/lumenReader", {});
        ASSERT_TRUE(program->waitForStarted());
    }

    std::string programSaid() const
    {
        return "; the program said:\n" + readFile(root.filePath("program.err")).right(2000).toStdString();
    }

    // The program's windows shown now: its main window, and a menu or a box while up.
    static std::vector<ShownWindow> visibleWindows()
    {
        std::vector<ShownWindow> windows;
        const auto ids = run("xdotool", { "search", "--onlyvisible", "--class", "lumenReader" });
        if (!ids || ids->trimmed().isEmpty())
            return windows;
        for (const QByteArray& id : ids->trimmed().split('\n'))
            if (const auto name = run("xdotool", { "getwindowname", QString::fromLatin1(id) }))
                windows.push_back({ id, QString::fromUtf8(name->trimmed()) });
        return windows;
    }

    static QByteArray activeWindow()
    {
        const auto active = run("xdotool", { "getactivewindow" });
        return active ? active->trimmed() : QByteArray();
    }

    // Waits until the window that has the focus is one of the program's and its title passes
    // `wanted`; that window, or nothing.
    static std::optional<ShownWindow> waitForActive(const std::function<bool(const QString&)>& wanted)
    {
        std::optional<ShownWindow> found;
        waitFor([&] {
            const QByteArray active = activeWindow();
            for (const ShownWindow& window : visibleWindows())
                if (window.id == active && wanted(window.name))
                    found = window;
            return found.has_value();
        });
        return found;
    }

    static std::optional<ShownWindow> waitForActiveNamed(const QString& name)
    {
        return waitForActive([&name](const QString& title) { return title == name; });
    }

    // Waits until `count` of the program's windows are shown (the list and its menus).
    static bool waitForWindowCount(std::size_t count)
    {
        return waitFor([count] { return visibleWindows().size() == count; });
    }

    static QImage screen()
    {
        const auto shot = run("import", { "-window", "root", "ppm:-" });
        return shot ? QImage::fromData(*shot, "PPM").convertToFormat(QImage::Format_RGB32) : QImage();
    }

    // The screen once two screenshots in a row are alike (the windows drawn), saved as
    // <name>.png in the screens folder.
    QImage settledScreen(const QString& name)
    {
        QImage previous;
        QImage now;
        waitFor([&] {
            now = screen();
            const bool settled = !now.isNull() && now == previous;
            previous = now;
            return settled;
        });
        EXPECT_TRUE(now.save(screens + "/" + name + ".png")) << name.toStdString();
        return now;
    }

    static void keys(const QStringList& names)
    {
        // Paced like typing.
        ASSERT_TRUE(run("xdotool", QStringList { "key", "--delay", "50" } + names));
    }

    // The book list has the focus (its window is the active one and drawn).
    void waitForTheList(const std::string& step)
    {
        ASSERT_TRUE(waitForActiveNamed(u(kListCaption)).has_value())
            << step << ": the list has no focus" << programSaid();
        ASSERT_TRUE(waitForWindowCount(1)) << step << ": a menu or box stays open";
    }

    // 編集 from the keyboard (Alt, then down into the menu), `down` entries further, and into
    // that entry's submenu; the first entry that may be chosen there is then current. With
    // `lastRow` the list's last row is made current first.
    void openEditSubmenu(int down, bool lastRow = true)
    {
        ASSERT_NO_FATAL_FAILURE(
            keys(lastRow ? QStringList { "End", "alt", "Down" } : QStringList { "alt", "Down" }));
        ASSERT_TRUE(waitForWindowCount(2)) << "編集 did not open" << programSaid();
        QStringList names;
        for (int i = 0; i < down; ++i)
            names << "Down";
        names << "Right";
        ASSERT_NO_FATAL_FAILURE(keys(names));
        ASSERT_TRUE(waitForWindowCount(3)) << "the submenu did not open" << programSaid();
    }

    // The book and its per-book files in `folder`, as made; empty when all are.
    QString differencesIn(const QString& folder) const
    {
        QString differing;
        for (const auto& [name, bytes] : bookFiles)
            if (!QFile::exists(folder + "/" + name) || readFile(folder + "/" + name) != bytes)
                differing += name + " ";
        return differing;
    }

    // The files in `folder` whose time is not `time`, to the second; empty when all have it.
    QString timesDifferingIn(const QString& folder, const QDateTime& time) const
    {
        QString differing;
        for (const auto& [name, bytes] : bookFiles)
            if (QFileInfo(folder + "/" + name).lastModified().toSecsSinceEpoch() != time.toSecsSinceEpoch())
                differing += name + " ";
        return differing;
    }

    bool noneIn(const QString& folder) const
    {
        for (const auto& [name, bytes] : bookFiles)
            if (QFile::exists(folder + "/" + name))
                return false;
        return true;
    }

    static inline TestWindowManager windowManager;
    QTemporaryDir root;
    QString home;
    QString internal;
    QString sd;
    QString sdBooks;
    QString mounts;
    QString screens;
    std::map<QString, QByteArray> bookFiles;
    std::unique_ptr<QProcess> program;
};

TEST_F(FileOpsOnScreen, ABookMovedToTheCardIsListedThereAndDeleted)
{
    // The book with a user-data file and an option file beside it.
    bookFiles[kBook] = readFile(envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/" + kBook);
    ASSERT_FALSE(bookFiles[kBook].isEmpty());
    bookFiles["TABIBITO.udt"] = patternBytes(300, 1);
    bookFiles["TABIBITO.cop"] = patternBytes(200, 2);
    // Written at 12:37 some days ago: the move keeps that time.
    const QDateTime written(QDate::currentDate().addDays(-3), QTime(12, 37));
    for (const auto& [name, bytes] : bookFiles) {
        QFile file(internal + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush());
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    startProgram();
    // Nothing recorded: the internal book folder is listed, ".." and the book.
    ASSERT_NO_FATAL_FAILURE(waitForTheList("start"));

    // 編集 ▸ 移動 (the second entry) ▸ SDカードへ: 本体へ is disabled in internal storage and
    // CFカードへ without the CF card, so SDカードへ is current.
    ASSERT_NO_FATAL_FAILURE(openEditSubmenu(1));
    settledScreen("edit_move_menu");
    ASSERT_NO_FATAL_FAILURE(keys({ "Return" }));
    const auto question = waitForActiveNamed(u("移動"));
    ASSERT_TRUE(question.has_value()) << "no 移動 question" << programSaid();
    settledScreen("move_question");
    ASSERT_NO_FATAL_FAILURE(keys({ "Return" })); // Yes, the default
    // The caution: a warning without a caption of its own.
    const auto caution
        = waitForActive([](const QString& title) { return title != u("移動") && title != u(kListCaption); });
    ASSERT_TRUE(caution.has_value()) << "no copy caution" << programSaid();
    settledScreen("copy_caution");
    ASSERT_NO_FATAL_FAILURE(keys({ "Return" }));

    // The book and both per-book files arrive whole on the card and leave internal storage.
    EXPECT_TRUE(waitFor([&] { return differencesIn(sdBooks).isEmpty() && noneIn(internal); }))
        << "on the card, missing or differing: " << differencesIn(sdBooks).toStdString()
        << (noneIn(internal) ? "" : "; the source stays") << programSaid();
    EXPECT_EQ(QDir(sdBooks).entryList(QDir::Files | QDir::Hidden).size(), 3) << "a temporary file stays";
    // Each file's time is set once it arrived whole.
    EXPECT_TRUE(waitFor([&] { return timesDifferingIn(sdBooks, written).isEmpty(); }))
        << "the move changed the time of " << timesDifferingIn(sdBooks, written).toStdString();
    ASSERT_NO_FATAL_FAILURE(waitForTheList("moved"));
    settledScreen("sd_card_after_move");

    // The list followed the book to the card, the book its current row: 編集 ▸ 削除 ▸ タイトル
    // asks about it without a row chosen first. Answered No (Escape).
    ASSERT_NO_FATAL_FAILURE(openEditSubmenu(0, false));
    ASSERT_NO_FATAL_FAILURE(keys({ "Return" }));
    ASSERT_TRUE(waitForActiveNamed(u("削除")).has_value())
        << "no 削除 question: the list did not follow the book to the card" << programSaid();
    ASSERT_NO_FATAL_FAILURE(keys({ "Escape" }));
    ASSERT_NO_FATAL_FAILURE(waitForTheList("kept"));
    EXPECT_TRUE(differencesIn(sdBooks).isEmpty()) << "answered No, yet the book changed";

    // The storage choice (the list's Tab opens it) stands on SDカード: chosen as it stands, the
    // card is listed again (on 本体 the list would show no book).
    ASSERT_NO_FATAL_FAILURE(keys({ "Tab" }));
    ASSERT_TRUE(waitForWindowCount(2)) << "the storage choice did not open" << programSaid();
    ASSERT_NO_FATAL_FAILURE(keys({ "Return" }));
    ASSERT_NO_FATAL_FAILURE(waitForTheList("card"));
    settledScreen("sd_card_listing");

    // The card's book is the last row: 編集 ▸ 削除 (the first entry) ▸ タイトル. The question
    // comes only for a book row, so it shows the book is listed on the card.
    ASSERT_NO_FATAL_FAILURE(openEditSubmenu(0));
    ASSERT_NO_FATAL_FAILURE(keys({ "Return" }));
    const auto deletion = waitForActiveNamed(u("削除"));
    ASSERT_TRUE(deletion.has_value())
        << "no 削除 question: the book is not listed on the card" << programSaid();
    settledScreen("delete_question");
    ASSERT_NO_FATAL_FAILURE(keys({ "Return" }));
    EXPECT_TRUE(waitFor([&] { return noneIn(sdBooks); })) << "the book stays on the card" << programSaid();
    EXPECT_TRUE(noneIn(internal));
    ASSERT_NO_FATAL_FAILURE(waitForTheList("deleted"));
    settledScreen("sd_card_after_delete");

    // Ended as the system ends it: the listed folder, the card's, is recorded in the settings.
    program->terminate();
    ASSERT_TRUE(program->waitForFinished(60000));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << programSaid();
    qputenv("HOME", home.toLocal8Bit());
    ASSERT_TRUE(engineStart());
    EXPECT_EQ(QByteArray(engine().theSettings->bookPath), QFile::encodeName(sdBooks) + "/");
    engineStop();
}

} // namespace
