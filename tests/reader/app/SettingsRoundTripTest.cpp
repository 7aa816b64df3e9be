// The settings the reader changes in its dialogs survive a normal exit: the program as main wires
// it, on a real X server, has every field changed through its own dialog or menu entry (key and
// touch assignments, colours, enlargement, fit, spacing, font, free browsing), is closed as a
// user closes it, and the settings file is read back through the settings loader; the next start
// shows the same choices in the dialogs and on the page, and Return on the page runs the search
// that OK was given.
#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/readerui/ModalDialogs.h"
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/StructuredBookListInfo.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/ReaderApplication.h"
#include "reader/ui/TTVWindow.h"
#include "reader/ui/ViewFrame.h"
#include "reader/ui/dialogs/ColorDialog.h"
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/dialogs/FontDialog_new.h"
#include "reader/ui/dialogs/KeyDialog.h"
#include "reader/ui/dialogs/OthersDialog.h"
#include "reader/ui/dialogs/TouchDialog.h"
#include "reader/ui/library/BookLibraryStructuredInfo.h"
#include "reader/ui/menus/ListMenuBar.h"
#include "reader/ui/menus/txtmenubar.h"
#include "tests/support/readerui/ReaderTestApplication.h"
#include "tests/support/xserver/ExposeWait.h"

#include "platform/widgets/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

// The fields the dialogs change, by name, as text: a difference names the field that was lost.
std::map<std::string, QString> changedFields(const ViewerSettings& s)
{
    std::map<std::string, QString> fields;
    fields["enterKeyCommand"] = QString::number(s.enterKeyCommand);
    fields["escapeKeyCommand"] = QString::number(s.escapeKeyCommand);
    fields["spaceKeyCommand"] = QString::number(s.spaceKeyCommand);
    for (int i = 0; i < 4; ++i)
        fields["cursorKeyCommands" + std::to_string(i)] = QString::number(s.cursorKeyCommands[i]);
    for (int i = 0; i < 8; ++i)
        fields["touchCommands" + std::to_string(i)] = QString::number(s.touchCommands[i]);
    fields["textColour"] = QString::number(s.textColour);
    fields["backgroundColour"] = QString::number(s.backgroundColour);
    fields["linkColour"] = QString::number(s.linkColour);
    fields["linkUnderlineOff"] = QString::number(s.linkUnderlineOff);
    fields["imageEnlarge"] = QString::number(s.imageEnlarge);
    fields["fitMode"] = QString::number(s.fitMode);
    fields["charSpacing"] = QString::number(s.charSpacing);
    fields["lineSpacing"] = QString::number(s.lineSpacing);
    fields["fontFamily"] = QString::fromLocal8Bit(s.fontFamily);
    fields["fontSize"] = QString::number(s.fontSize);
    fields["freeBrowsing"] = QString::number(s.freeBrowsing);
    return fields;
}

class SettingsRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        readerTestApplication("app_settings_round_trip_test");
        structuredBooks.install();
        setStructuredBookInfoReader(readStructuredBookListInfo);
        installDialogLaunchers();
        ASSERT_TRUE(root.isValid());
        home = root.filePath("home");
        books = home + "/Documents/Book_Files";
        ASSERT_TRUE(QDir().mkpath(books));
        ASSERT_TRUE(QFile::copy(
            envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/HOSHIZORA.TXT", books + "/HOSHIZORA.TXT"));
        qputenv("HOME", home.toLocal8Bit());
        qputenv("PLATFORM_FONT_DIR", (envPath("LUMEN_SOURCE_DIR") + "/tests/data/fonts").toLocal8Bit());
        qputenv("PLATFORM_SCREEN_SIZE", "480x640");
        qputenv("PLATFORM_MOUNT_TABLE", root.filePath("mounts").toLocal8Bit());
        platform::setMessageAnswerHook([this](platform::MessageKind, const QString&, const QString& text) {
            messages << text;
            return true;
        });
    }

    void TearDown() override
    {
        window.reset();
        setDialogRunner(nullptr);
        structuredBooks.uninstall();
        platform::setMessageAnswerHook({});
        settle();
    }

    // What main does: build, show, hand over, start up.
    void start()
    {
        window = std::make_unique<TTVWindow>();
        ASSERT_TRUE(window->frame->engineStarted());
        ReaderApplication::showMainWidget(window.get(), true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kXServerExposeTimeoutMs));
        window->takeFullScreenFromSettings();
        ASSERT_TRUE(window->frame->isDocumentOpen() || window->startUp());
        settle();
    }

    // Triggers a menu entry and lets `drive` answer the dialog it opens.
    void throughDialog(const QList<QAction*>& entries, const char* label, std::function<void(QDialog&)> drive)
    {
        QAction* entry = findMenuEntry(entries, u(label));
        ASSERT_NE(entry, nullptr) << label;
        bool seen = false;
        const auto watch
            = whenModal(QStringLiteral("the dialog of \"%1\"").arg(u(label)), [&seen, drive](QDialog& d) {
                  seen = true;
                  drive(d);
              });
        entry->trigger();
        settle();
        watch->cancelled = true;
        EXPECT_TRUE(seen) << label;
    }

    StructuredBookEngine structuredBooks;
    QTemporaryDir root;
    QString home;
    QString books;
    QStringList messages;
    std::unique_ptr<TTVWindow> window;
};

TEST_F(SettingsRoundTrip, EveryChangedFieldSurvivesANormalExitAndShowsAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(window->listMenuBar, nullptr);
    const std::map<std::string, QString> before = changedFields(*engine().theSettings);

    // Free browsing: a press on the version dialog's hot spot.
    throughDialog(window->listMenuBar->actions(), " バージョン情報", [](QDialog& d) {
        QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(1, 101));
        d.reject();
    });
    ASSERT_EQ(engine().theSettings->freeBrowsing, 1);

    window->bookList->setCurrentRow(1);
    window->bookList->setFocus();
    QTest::keyClick(window->bookList, Qt::Key_Return);
    settle();
    ASSERT_TRUE(window->frame->isDocumentOpen());
    ASSERT_NE(window->textMenuBar, nullptr);
    const QList<QAction*> entries = window->textMenuBar->actions();

    // Keys: 検索 on OK, and every other key on an action of its own.
    const int keyChoices[7] = { 24, 3, 4, 1, 2, 19, 20 };
    throughDialog(entries, " キー設定", [&keyChoices](QDialog& d) {
        auto& keys = static_cast<KeyDialog&>(d);
        for (int i = 0; i < 7; ++i)
            keys.boxes[i]->setCurrentIndex(keyChoices[i]);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    ASSERT_EQ(engine().theSettings->enterKeyCommand, 67);
    // Return on the page runs the search OK was given.
    QString caption;
    const auto watch = whenModal(QStringLiteral("the search dialog"), [&caption](QDialog& d) {
        caption = d.windowTitle();
        d.reject();
    });
    QTest::keyClick(window->frame, Qt::Key_Return);
    settle();
    watch->cancelled = true;
    EXPECT_EQ(caption, u("検索／起動"));

    // Touch areas: actions 10 to 17.
    throughDialog(entries, " タッチ設定", [](QDialog& d) {
        auto& touch = static_cast<TouchDialog&>(d);
        for (int i = 0; i < 8; ++i)
            touch.boxes[i]->setCurrentIndex(10 + i);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    // Colours: white text on black paper, another link colour, no link line.
    throughDialog(entries, " 色設定", [](QDialog& d) {
        auto& colours = static_cast<ColorDialog&>(d);
        colours.backgroundBox->setCurrentIndex(6);
        colours.textBox->setCurrentIndex(4);
        colours.linkBox->setCurrentIndex(colours.linkBox->currentIndex() == 2 ? 3 : 2);
        colours.underlineBox->setCurrentIndex(1);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    // Spacing from the menu, then enlargement and fit on.
    QAction* lineSpacing = findMenuEntry(entries, u(" 行間・最大"));
    QAction* charSpacing = findMenuEntry(entries, u(" 文字間・大"));
    ASSERT_NE(lineSpacing, nullptr);
    ASSERT_NE(charSpacing, nullptr);
    lineSpacing->trigger();
    charSpacing->trigger();
    settle();
    throughDialog(entries, " その他設定", [](QDialog& d) {
        auto& others = static_cast<OthersDialog&>(d);
        others.enlargeBox->setChecked(true);
        others.fitBox->setChecked(true);
        QTest::mouseClick(others.okButton, Qt::LeftButton);
    });
    settle();
    ASSERT_EQ(engine().theSettings->imageEnlarge, 2);
    // Font: IPAGothic at 20.
    throughDialog(entries, " 文字", [](QDialog& d) {
        auto& fonts = static_cast<FontDialog_new&>(d);
        const QList<QListWidgetItem*> gothic = fonts.familyList->findItems("IPAGothic", Qt::MatchExactly);
        ASSERT_FALSE(gothic.isEmpty());
        fonts.familyList->setCurrentItem(gothic.first());
        fonts.sizeBox->setCurrentIndex(fonts.sizeBox->findText("20"));
        d.accept();
    });
    settle();

    const std::map<std::string, QString> chosen = changedFields(*engine().theSettings);
    for (const auto& [field, value] : before)
        EXPECT_NE(chosen.at(field), value) << field << " was not changed by its dialog";
    EXPECT_EQ(chosen.at("fontFamily"), "IPAGothic");

    // A normal exit: the window closed as a user closes it, the loop ends. (The loop does not run
    // again in this process: the next start is checked without modal dialogs.)
    QTimer::singleShot(0, window.get(), [this] { window->close(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    window.reset();
    settle();

    // The file, read back through the settings loader.
    ASSERT_TRUE(engineStart());
    ASSERT_TRUE(loadSettings());
    const std::map<std::string, QString> loaded = changedFields(*engine().theSettings);
    for (const auto& [field, value] : chosen)
        EXPECT_EQ(loaded.at(field), value) << field << " was lost on the way to the file";
    engineStop();

    // The next start resumes the book and shows every choice.
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(window->frame->isDocumentOpen());
    EXPECT_EQ(changedFields(*engine().theSettings), chosen);
    {
        KeyDialog keys(window.get());
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(keys.boxes[i]->currentIndex(), keyChoices[i]) << "key " << i;
        TouchDialog touch(window.get());
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(touch.boxes[i]->currentIndex(), 10 + i) << "area " << i;
        ColorDialog colours(window.get());
        EXPECT_EQ(colours.backgroundBox->currentText(), u("ブラック"));
        EXPECT_EQ(colours.textBox->currentText(), u("ホワイト"));
        EXPECT_EQ(colours.underlineBox->currentIndex(), 1);
        OthersDialog others(window.get());
        EXPECT_TRUE(others.enlargeBox->isChecked());
        EXPECT_TRUE(others.fitBox->isChecked());
        FontDialog_new fonts(window.get());
        ASSERT_NE(fonts.familyList->currentItem(), nullptr);
        EXPECT_EQ(fonts.familyList->currentItem()->text(), "IPAGothic");
        EXPECT_EQ(fonts.sizeBox->currentText(), "20");
    }
    // The menu's marks, as they are set when it opens.
    window->textMenuBar->menucheck();
    const QAction* spacingShown = findMenuEntry(window->textMenuBar->actions(), u(" 文字間・大"));
    ASSERT_NE(spacingShown, nullptr);
    EXPECT_TRUE(spacingShown->isChecked());
    const QImage& page = window->frame->pageImage();
    EXPECT_EQ(page.pixel(page.width() - 1, page.height() - 1) & 0xFFFFFF, 0x000000u) << "black paper";

    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

} // namespace
