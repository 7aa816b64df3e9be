// The viewer's dialogs, each run modal through its launcher and driven while it runs: search
// forward and back on a generated book, the percent jump and its refusals, the contents and
// bookmark dialogs over a stand-in structured book, the other settings, and the memory and version
// dialogs. The mark of an open dialog is checked on every way out.
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/readerui/ModalDialogs.h"
#include "tests/reader/ui/viewframe/FrameFixture.h"

#include "reader/ui/dialogs/ActionCodes.h"
#include "reader/ui/library/BookLibrary.h"
#include "reader/ui/dialogs/ColorDialog.h"
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/dialogs/FontDialog_new.h"
#include "reader/ui/dialogs/KeyDialog.h"
#include "reader/ui/dialogs/MokujiDialog.h"
#include "reader/ui/dialogs/MyMessageBox.h"
#include "reader/ui/dialogs/OthersDialog.h"
#include "reader/ui/dialogs/SioriDialog.h"
#include "reader/ui/dialogs/TouchDialog.h"
#include "reader/ui/dialogs/kensaku_new.h"
#include "reader/ui/dialogs/memory_new.h"
#include "reader/ui/dialogs/pasent_new.h"
#include "reader/ui/menus/txtmenubar.h"
#include "reader/ui/dialogs/version_new.h"

#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/text/TextConversion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <stdexcept>

namespace frame_test {
namespace {

// Replaces the text of the first line edit found anywhere under the dialog, then clicks the button
// the caller picked. The dialog must have a line edit, as the pointer from findChild is used
// unchecked.
void typeAndPress(QDialog& dialog, const QString& text, QPushButton* button)
{
    dialog.findChild<QLineEdit*>()->setText(text);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The rectangle from visualItemRect is in the viewport's coordinates, so the click goes to the
// viewport and not to the list widget itself. The row must exist and be scrolled into view for its
// centre to be hit.
void tapRow(QListWidget* list, int row)
{
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Catches what the engine hands to the browser.
class BrowserSpy : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they arrived; a test checks the count first and then the entry.
    QList<QUrl> opened;
public slots:
    // Called by name through QDesktopServices::setUrlHandler, so it has to stay a slot called
    // "open" taking one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// A plain-text book whose first page carries "起点" and whose later page carries "目印".
QByteArray markedBook(int fillerLines)
{
    // Each mark stands in the book once: "起点" in the first line, "目印" in the line after the
    // filler. A search that lands on a mark can therefore have reached just one place.
    QByteArray text = QByteArray("起点です。\r\n");
    for (int i = 0; i < fillerLines; ++i)
        text += "あいうえおかきくけこさしすせそたちつてと\r\n";
    text += "ここに目印があります。\r\n";
    for (int i = 0; i < 20; ++i)
        text += "なにぬねの\r\n";
    // Twice the UTF-8 length is ample: a kana or kanji takes three bytes in UTF-8 and two in
    // Shift_JIS. The count returned by the conversion then cuts off the zero padding, so the book
    // holds nothing but text.
    QByteArray sjis(text.size() * 2 + 2, '\0');
    const int n = utf8ToSjis(text.constData(), sjis.data(), static_cast<int>(sjis.size()));
    sjis.truncate(n);
    return sjis;
}

// Installs the runner through which engine commands bring up the real dialogs. It goes in after
// the base fixture is up and comes out before that is torn down, so no command can open a dialog
// on a half-built frame.
class DialogTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        setDialogRunner(&runEngineDialog);
    }
    void TearDown() override
    {
        setDialogRunner(nullptr);
        FrameTest::TearDown();
    }

    // Writes to one fixed name, so a second book in the same test replaces the first. The local
    // QFile closes on return, which puts the bytes on disk before the caller opens the path.
    QString writeBook(const QByteArray& bytes)
    {
        const QString path = home + "/Documents/Book_Files/MARKED.TXT";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Keeps the book's bytes in the fixture, because pageHolds searches them. With 120 filler
    // lines "目印" falls beyond the first page, which the search test confirms before it relies on
    // it.
    void openMarkedBook()
    {
        configure({});
        book = markedBook(120);
        ASSERT_TRUE(open(writeBook(book)));
        ASSERT_EQ(currentPageOffset(), 0);
    }

    // Whether the page shown holds the Shift_JIS encoding of `word`.
    bool pageHolds(const char* word) const
    {
        // Zeroed so that the key is terminated for indexOf; the word must be short enough to fit
        // in 64 bytes with its end mark.
        char key[64] = {};
        utf8ToSjis(word, key, sizeof key);
        const std::int64_t at = book.indexOf(key);
        const std::int64_t start = currentPageOffset();
        // The page covers the bytes from its start offset up to, but not including, start plus its
        // length in memory. A word counts by where it begins, and an absent word gives -1, which
        // lies before a page start of 0 or more.
        return at >= start && at < start + (engine().pageEndPtr - engine().pageStartPtr);
    }

    QByteArray book;
};

// Every round registers its handler first and then sends the command, because the command does not
// return until the modal dialog has closed; the checks after it see the finished result. The
// rounds build on each other's page position: forward to "目印", back to offset 0, a cancel that
// stays there, then forward again.
TEST_F(DialogTest, SearchFindsALaterPageGoesBackCancelsAndHandsWordsToTheBrowser)
{
    openMarkedBook();
    ASSERT_FALSE(pageHolds("目印"));
    whenModal(QStringLiteral("the search dialog"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("検索／起動"));
        EXPECT_EQ(d.size(), QSize(450, 120));
        // The mark is read while the dialog is up and again after the command returns, so both its
        // setting and its clearing are covered.
        EXPECT_EQ(dialogOpenFlag, 1);
        typeAndPress(d, QString::fromUtf8("目印"), static_cast<kensaku_new&>(d).nextButton);
    });
    engineCommand(cmdSearch);
    settle();
    EXPECT_EQ(dialogOpenFlag, 0);
    EXPECT_GT(currentPageOffset(), 0);
    EXPECT_TRUE(pageHolds("目印"));

    // Starts from the page the forward search reached. "起点" stands in the book's first line, so a
    // backward search has to end at offset 0.
    whenModal(QStringLiteral("the search dialog"), [](QDialog& d) {
        typeAndPress(d, QString::fromUtf8("起点"), static_cast<kensaku_new&>(d).agoButton);
    });
    engineCommand(cmdSearch);
    settle();
    EXPECT_EQ(currentPageOffset(), 0);

    // 中止 keeps the page and clears the key; the next dialog starts empty.
    std::strcpy(engine().theViewState->searchKey, "abc");
    whenModal(QStringLiteral("the search dialog"),
        [](QDialog& d) { QTest::mouseClick(static_cast<kensaku_new&>(d).cancelButton, Qt::LeftButton); });
    engineCommand(cmdSearch);
    EXPECT_EQ(dialogOpenFlag, 0);
    // The key was filled with "abc" before the dialog opened, so an empty key here comes from
    // cancelling and not from never having been set.
    EXPECT_EQ(engine().theViewState->searchKey[0], '\0');
    EXPECT_EQ(currentPageOffset(), 0);

    // Return with an empty text leaves the dialog up; Return with a text searches forward, once.
    whenModal(QStringLiteral("the search dialog"), [](QDialog& d) {
        QLineEdit* edit = d.findChild<QLineEdit*>();
        edit->clear();
        // The result is still 0 after this press, which shows that the empty text started no
        // search; the second press, with a text, is the one that closes the dialog.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(engine().theViewState->dialogResult, 0);
        edit->setText(QString::fromUtf8("目印"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // Runs before the handler above it, which is driven once the command has opened the dialog. A
    // result left over from an earlier search would otherwise upset the check for 0 after the
    // empty Return.
    engine().theViewState->dialogResult = 0;
    engineCommand(cmdSearch);
    EXPECT_TRUE(pageHolds("目印"));

    BrowserSpy spy;
    // Catching http is enough: QUrl::fromUserInput turns a bare word into an http address.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &spy, "open");
    whenModal(QStringLiteral("the search dialog"), [](QDialog& d) {
        typeAndPress(d, QString::fromUtf8("星座"), static_cast<kensaku_new&>(d).netButton);
    });
    engineCommand(cmdSearch);
    // Taken down before the ASSERT below, which can leave the test early; the handler would then
    // still point at a spy that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(spy.opened.size(), 1);
    // The word came back from its Shift_JIS key whole.
    EXPECT_EQ(spy.opened[0], QUrl::fromUserInput(QString::fromUtf8("星座")));
    EXPECT_EQ(engine().theViewState->searchKey[0], '\0');

    // 200 kanji typed into the dialog: the key the engine gets fits its buffer and ends on a whole
    // character.
    const QString longWord(200, QChar(0x6F22));
    std::string keyAtSearch;
    whenModal(QStringLiteral("the search dialog"), [&longWord, &keyAtSearch](QDialog& d) {
        typeAndPress(d, longWord, static_cast<kensaku_new&>(d).nextButton);
        // Copied straight after the press, while the handler still runs, since leaving the dialog
        // can clear the key, as the cancel and browser rounds show.
        keyAtSearch = engine().theViewState->searchKey;
    });
    engineCommand(cmdSearch);
    EXPECT_LE(keyAtSearch.size(), 127u);
    EXPECT_EQ(keyAtSearch.size(), 126u) << "63 whole characters of two bytes";
    // A key cut in the middle of a two-byte character would decode to something that is no prefix
    // of the typed word.
    EXPECT_TRUE(longWord.startsWith(sjisToString(keyAtSearch.c_str())));
}

// Works on the storing function alone, without a dialog. The stored bytes plus the end mark must
// fit the buffer: after "a", 63 kanji make 1 + 126 = 127 bytes and the end mark is the 128th. For
// kanji alone a 64th would need 128 bytes plus the mark, so the key stops at 126.
TEST(SearchKey, KeptInItsBufferOnACharacterBoundary)
{
    struct Case {
        QString text;
        int bytes;
    };
    const Case cases[] = {
        { QString(200, QChar(0x6F22)), 126 }, // 漢 x 200: 63 whole characters
        { QStringLiteral("a") + QString(100, QChar(0x6F22)), 127 },
        { QStringLiteral("abc"), 3 },
        { QString(), 0 },
    };
    for (const Case& c : cases) {
        // Eight bytes longer than the size passed on and filled with 'Z', so a write past the
        // stated end shows up as a changed byte instead of damaging the stack.
        char key[kSearchKeySize + 8];
        std::memset(key, 'Z', sizeof key);
        // The count returned leaves out the end mark, which is why key[n] must be the zero.
        const int n = storeSearchKey(c.text, key, kSearchKeySize);
        EXPECT_EQ(n, c.bytes);
        EXPECT_EQ(key[n], '\0');
        EXPECT_EQ(key[kSearchKeySize], 'Z') << "nothing past the buffer";
        // Decoding gives back a prefix of whole characters.
        EXPECT_TRUE(c.text.startsWith(sjisToString(key)));
    }
}

// Takes the fraction jump as the reference and expects the dialog to land on the same offsets, so
// the test does not depend on how the book happens to be paged.
TEST_F(DialogTest, PercentJumpLandsWhereTheFractionJumpDoesAndRefusesBadNumbers)
{
    openMarkedBook();
    // Where the fraction jump lands for each accepted text; a fraction of a percent counts.
    struct Landing {
        const char* text;
        double fraction;
        // Filled in by the loop below; -1 is no page offset, so an entry left unfilled could not
        // match by chance.
        std::int64_t offset = -1;
    };
    Landing landings[] = { { "50", 0.5 }, { "12.5", 0.125 }, { "87.5", 0.875 } };
    for (Landing& landing : landings) {
        jumpToFraction(landing.fraction);
        landing.offset = currentPageOffset();
    }
    ASSERT_GT(landings[0].offset, 0);
    // The book is long enough that a whole percent less lands elsewhere.
    jumpToFraction(0.12);
    // If 12% and 12.5% landed on the same page, a dialog that dropped the fraction would pass
    // unnoticed.
    ASSERT_NE(currentPageOffset(), landings[1].offset);
    // Back to the start, so that the dialog's jump has to move the page itself and not find it
    // already in place.
    jumpToFraction(0.0);
    const std::int64_t middle = landings[0].offset;

    // Number parsers commonly take "nan" and "inf" as valid floats, so the range check has to
    // catch them. A test for below 0 or above 100 lets nan through, because each comparison with
    // it is false.
    const char* const refused[] = { "100.5", "-1", "abc", "", "nan", "inf" };
    whenModal(QStringLiteral("the percent dialog"), [&refused, this](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("％指定移動"));
        EXPECT_EQ(d.size(), QSize(221, 68));
        auto& percent = static_cast<pasent_new&>(d);
        for (const char* text : refused) {
            // Emptied for each text, so the comparison below demands exactly one message per
            // refusal and not a pile from earlier ones.
            messages.clear();
            percent.percentEdit->setText(QString::fromUtf8(text));
            QTest::keyClick(percent.percentEdit, Qt::Key_Return);
            EXPECT_TRUE(d.isVisible()) << text;
            EXPECT_EQ(
                messages, std::vector<QString> { QString::fromUtf8("0以上100以下の数値を入れてください") })
                << text;
        }
        // The same dialog, after its six refusals, must still take a good number and close.
        percent.percentEdit->setText(QStringLiteral("50"));
        QTest::keyClick(percent.percentEdit, Qt::Key_Return);
    });
    engineCommand(cmdPercentJump);
    EXPECT_EQ(dialogOpenFlag, 0);
    EXPECT_EQ(currentPageOffset(), middle);
    for (const Landing& landing : landings) {
        // Each landing starts from offset 0; otherwise a jump that did nothing could pass on the
        // position the previous one left.
        jumpToFraction(0.0);
        whenModal(QStringLiteral("the percent dialog"), [&landing](QDialog& d) {
            auto& percent = static_cast<pasent_new&>(d);
            percent.percentEdit->setText(QString::fromUtf8(landing.text));
            QTest::keyClick(percent.percentEdit, Qt::Key_Return);
        });
        engineCommand(cmdPercentJump);
        EXPECT_EQ(currentPageOffset(), landing.offset) << landing.text;
    }

    // The parser on its own, checked for its verdict and not for the value it stores. "1e1" is
    // taken because exponent notation is a number, here 10, while a lone space is refused.
    struct Case {
        const char* text;
        bool accepted;
    };
    for (const Case c : { Case { "0", true }, Case { "100", true }, Case { "33.5", true },
             Case { "1e1", true }, Case { "nan", false }, Case { "-inf", false }, Case { " ", false } }) {
        float value = -1;
        EXPECT_EQ(parsePercentText(QString::fromUtf8(c.text), &value), c.accepted) << c.text;
    }
}

// The open mark must be cleared on each way out of a dialog: accepted, rejected, or left by an
// exception out of exec(). A mark left at 1 would make the reader believe a dialog is still up.
TEST_F(DialogTest, FlagIsClearedAfterAcceptRejectAndAnExceptionAndFullScreenIsLeft)
{
    configure({});
    // Throws in place of running, so the launcher is left by stack unwinding and clears the mark
    // without reaching its normal return.
    struct Throwing : QDialog {
        int exec() override { throw std::runtime_error("dialog failed"); }
    };
    EXPECT_THROW(execMenuDialog(new Throwing, "x"), std::runtime_error);
    EXPECT_EQ(dialogOpenFlag, 0);

    for (const bool accept : { true, false }) {
        // Starts at -1, so a handler that never ran fails the check for 1 below.
        int seen = -1;
        whenModal(QStringLiteral("the menu dialog"), [&](QDialog& d) {
            seen = dialogOpenFlag;
            accept ? d.accept() : d.reject();
        });
        EXPECT_EQ(execMenuDialog(new QDialog, "x"), accept ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(dialogOpenFlag, 0);
    }

    // From full screen: the search dialog switches it off and it stays off.
    engine().theSettings->fullScreen = 1;
    // The setting and the host's window state are both put to full screen, as they would agree in
    // a running reader. The handler then finds the host already out of it while the dialog is up.
    host.fullScreen = true;
    whenModal(QStringLiteral("the search dialog"), [this](QDialog& d) {
        EXPECT_FALSE(host.fullScreen);
        d.reject();
    });
    EXPECT_FALSE(execKensakuDialog());
    EXPECT_FALSE(host.fullScreen);
    EXPECT_EQ(dialogOpenFlag, 0);
}

// A structured book as far as the contents and bookmark dialogs see it.
struct FakeStructuredBook : StructuredServices {
    std::vector<std::string> titles;
    // Handed out by pointer, so what the dialog adds or renames can be read straight from here,
    // even while it is open.
    BookmarkTable table;
    // Records the jumps instead of moving a page; its size shows how many were asked for.
    std::vector<JumpSlot> jumps;
    std::vector<std::string> tocTitles() override { return titles; }
    BookmarkTable* bookmarks() override { return &table; }
    // A fixed position whose third value is the offset, so a bookmark added by the dialog can be
    // recognised by its offset of 5.
    JumpSlot bookmarkPositionHere() override { return JumpSlot { 3, 4, 5 }; }
    void gotoBookmarkPosition(const JumpSlot& position) override { jumps.push_back(position); }
};

class StructuredDialogTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        configure({});
        setStructuredServices(&fake);
        chooseBook(BookKind::Structured);
    }
    void TearDown() override
    {
        chooseBook(BookKind::PlainText);
        setStructuredServices(nullptr);
        DialogTest::TearDown();
    }
    FakeStructuredBook fake;
};

TEST_F(StructuredDialogTest, ContentsFirstTapOnRowZeroAcceptsAndAnotherRowTakesTwoTaps)
{
    fake.titles = { "Chapter 1", "Chapter 2", "Chapter 3" };
    for (const int row : { 0, 2 }) {
        int row_out = -1;
        whenModal(QStringLiteral("the contents dialog"), [row](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), QString::fromUtf8("目次"));
            auto& contents = static_cast<MokujiDialog&>(d);
            ASSERT_EQ(contents.tocList->count(), 3);
            EXPECT_EQ(contents.tocList->item(1)->text(), QStringLiteral("Chapter 2"));
            tapRow(contents.tocList, row);
            // One tap has closed the dialog for row 0 and has merely moved the selection for row
            // 2, which is why the second tap below depends on the dialog still being up.
            EXPECT_EQ(d.isVisible(), row != 0) << row;
            if (d.isVisible())
                tapRow(contents.tocList, row);
        });
        EXPECT_TRUE(execMokujiDialog(&row_out));
        EXPECT_EQ(row_out, row);
        EXPECT_EQ(dialogOpenFlag, 0);
    }
    // Cancelled: the caller's row stays.
    int untouched = 7;
    whenModal(QStringLiteral("the contents dialog"), [](QDialog& d) { d.reject(); });
    EXPECT_FALSE(execMokujiDialog(&untouched));
    EXPECT_EQ(untouched, 7);
}

// The keys go to the list and not to the dialog, so the list must pass all three on as an
// acceptance of its current row.
TEST_F(StructuredDialogTest, ContentsReturnEnterAndSelectAcceptTheHighlightedRow)
{
    fake.titles = { "Chapter 1", "Chapter 2", "Chapter 3" };
    for (const Qt::Key key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select }) {
        SCOPED_TRACE(key);
        int row_out = -1;
        whenModal(QStringLiteral("the contents dialog"), [key](QDialog& d) {
            QListWidget* list = static_cast<MokujiDialog&>(d).tocList;
            // The dialog opens with row 0 current, so two steps down reach row 2.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, key);
        });
        EXPECT_TRUE(execMokujiDialog(&row_out));
        EXPECT_EQ(row_out, 2);
    }
}

// Records 0 and 1 are the automatic rows and the named bookmarks start at record 2. One dialog
// goes through every step in turn: colours, taps on an unset row, adding until the table is full,
// a refused rename, and at last the jump that closes it.
TEST_F(StructuredDialogTest, BookmarksNameTheFirstFreeNumberRefuseTheThirtyFirstAndGreyUnsetAutomaticRows)
{
    // An offset of -1 marks an automatic slot as unset and makes its row grey; slot 1 gets a real
    // position and stays black.
    engine().theSettings->recentBooks[0].jumpSlots[0].offset = -1;
    engine().theSettings->recentBooks[0].jumpSlots[1] = JumpSlot { 1, 2, 300 };
    fake.table.count = 4;
    fake.table.records[1].position = JumpSlot { 1, 2, 300 };
    // Numbers 1 and 3 are taken, leaving a gap, so the next bookmark must be named with 2 and not
    // with 4.
    fake.table.records[2].title = QString::fromUtf8("しおり 1");
    fake.table.records[3].title = QString::fromUtf8("しおり 3");

    whenModal(QStringLiteral("the bookmark dialog"), [this](QDialog& d) {
        auto& marks = static_cast<SioriDialog&>(d);
        EXPECT_EQ(marks.autoItem1->foreground().color(), QColor(Qt::gray));
        EXPECT_EQ(marks.autoItem2->foreground().color(), QColor(Qt::black));
        // As the current row too: the set row's text turns to the highlighted colour, the unset
        // row's stays grey.
        const auto whiteInRow = [&marks](int row) {
            // Makes the row current, draws the viewport into an image and counts the nearly white
            // pixels within the row. Rectangle and image share the viewport's coordinates, so no
            // shift is needed.
            marks.markList->setCurrentRow(row);
            const QImage rows = marks.markList->viewport()->grab().toImage();
            const QRect rect = marks.markList->visualItemRect(marks.markList->item(row));
            int white = 0;
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    white += qGray(rows.pixel(x, y)) > 240 ? 1 : 0;
            return white;
        };
        const int setWhite = whiteInRow(1);
        EXPECT_GT(setWhite, 20);
        // The unset row may show less than a tenth of the set row's white, which leaves room for a
        // few stray light pixels but not for white text.
        EXPECT_LT(whiteInRow(0) * 10, setWhite);
        marks.markList->setCurrentRow(0);
        // The unset automatic row: two taps, no jump, the dialog stays.
        tapRow(marks.markList, 0);
        tapRow(marks.markList, 0);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(fake.jumps.empty());

        QTest::mouseClick(marks.addButton, Qt::LeftButton);
        EXPECT_EQ(fake.table.count, 5);
        EXPECT_EQ(fake.table.records[4].title.value_or(QString()), QString::fromUtf8("しおり 2"));
        EXPECT_EQ(fake.table.records[4].position.offset, 5);
        EXPECT_EQ(marks.nameEdit->text(), QString::fromUtf8("しおり 2"));
        // Adds through the dialog's own slot until the table is full, so the following call is the
        // first one beyond the limit.
        while (fake.table.count < kMaxBookmarks)
            marks.Add();
        EXPECT_EQ(marks.markList->count(), kMaxBookmarks);
        messages.clear();
        marks.Add();
        EXPECT_EQ(fake.table.count, kMaxBookmarks);
        EXPECT_EQ(messages, std::vector<QString> { QString::fromUtf8("これ以上しおりは追加できません。") });

        // Renaming to another row's name is refused.
        marks.markList->setCurrentRow(4);
        // This name belongs to row 2 while row 4 is current, so saving would give two rows the
        // same name.
        marks.nameEdit->setText(QString::fromUtf8("しおり 1"));
        messages.clear();
        marks.Save();
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(d.isVisible());

        // The set automatic row: OK jumps there and closes, once.
        marks.markList->setCurrentRow(1);
        marks.accept();
    });
    execMenuDialog(new SioriDialog(frame.get(), "", true), "しおり");
    ASSERT_EQ(fake.jumps.size(), 1u);
    EXPECT_EQ(fake.jumps[0].offset, 300);
    EXPECT_EQ(dialogOpenFlag, 0);
}

// The lowest unused number is taken, not one above the highest: 1 and 3 in use give 2, and a list
// without 1 gives 1. A name of another form, such as "x", takes up no number.
TEST(BookmarkNames, FirstFreeNumber)
{
    const auto names = [](std::initializer_list<const char*> list) {
        QStringList out;
        for (const char* name : list)
            out << QString::fromUtf8(name);
        return out;
    };
    EXPECT_EQ(freeBookmarkName(names({})), QString::fromUtf8("しおり 1"));
    EXPECT_EQ(freeBookmarkName(names({ "しおり 1", "しおり 3" })), QString::fromUtf8("しおり 2"));
    EXPECT_EQ(freeBookmarkName(names({ "しおり 2", "x" })), QString::fromUtf8("しおり 1"));
}

// The stored spacing is the chosen level times the enlargement: level 2 is stored as 2 at
// enlargement 1 and as 4 at enlargement 2. The menu must still tick level 2 afterwards, so it has
// to divide the enlargement out again.
TEST_F(DialogTest, EnlargementRescalesTheCharacterSpacingAndKeepsItsLevel)
{
    openMarkedBook();
    engine().theSettings->imageEnlarge = 1;
    engine().theSettings->fitMode = 1;
    engineCommand(cmdCharSpacing0 + 2);
    ASSERT_EQ(engine().theSettings->charSpacing, 2);
    appliedEnlarge = 0;
    appliedFit = 0;
    whenModal(QStringLiteral("the other-settings dialog"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("その他設定"));
        auto& others = static_cast<OthersDialog&>(d);
        EXPECT_FALSE(others.enlargeBox->isChecked());
        others.enlargeBox->setChecked(true);
        QTest::mouseClick(others.okButton, Qt::LeftButton);
    });
    txtmenubar bar;
    bar.Others();
    EXPECT_EQ(engine().theSettings->imageEnlarge, 2);
    EXPECT_EQ(engine().theSettings->charSpacing, 4);
    bar.menucheck();
    EXPECT_TRUE(bar.charSpacing[2]->isChecked());

    // OK with nothing changed posts nothing: a spacing outside the levels stays.
    engine().theSettings->charSpacing = 10;
    whenModal(QStringLiteral("the other-settings dialog"),
        [](QDialog& d) { QTest::mouseClick(static_cast<OthersDialog&>(d).okButton, Qt::LeftButton); });
    bar.Others();
    EXPECT_EQ(engine().theSettings->charSpacing, 10);
}

// The second argument gives the direction: 0 turns a place in the list into a stored command code,
// 1 turns a code back into its place. Code 8 has no place and gives 0, the entry for none, whose
// own code is 22; storing such a setting again therefore turns 8 into 22.
TEST(ActionCodes, EveryActionRoundTripsAndUnknownCodesMeanNone)
{
    const QStringList names = actionNames();
    ASSERT_EQ(names.size(), kActionCount);
    EXPECT_EQ(names[0], QString::fromUtf8("無し"));
    EXPECT_EQ(names[24], QString::fromUtf8("検索"));
    for (int i = 0; i < kActionCount; ++i)
        EXPECT_EQ(mapActionCode(mapActionCode(i, 0), 1), i) << i;
    EXPECT_EQ(mapActionCode(8, 1), 0);
    EXPECT_EQ(mapActionCode(0, 0), 22);
    EXPECT_EQ(mapActionCode(24, 0), 67);
}

TEST_F(DialogTest, KeyAndTouchAssignmentsStoreTheChosenCommands)
{
    configure({});
    // The dialog shows this unknown code as "無し", and accepting it writes the code of that entry,
    // 22, even though the box was not touched.
    engine().theSettings->enterKeyCommand = 8; // in no entry of the list
    engine().theSettings->spaceKeyCommand = 4;
    engine().theSettings->touchCommands[5] = 8;
    engine().theSettings->touchCommands[6] = 72;
    const int firstArea = engine().theSettings->touchCommands[0];
    whenModal(QStringLiteral("the key dialog"), [](QDialog& d) {
        EXPECT_EQ(d.size(), QSize(370, 370));
        auto& keys = static_cast<KeyDialog&>(d);
        EXPECT_EQ(keys.boxes[0]->currentText(), QString::fromUtf8("無し"));
        EXPECT_EQ(keys.boxes[6]->currentText(), QString::fromUtf8("ページ送り"));
        keys.boxes[1]->setCurrentIndex(24); // 上: 検索
        QTest::keyClick(keys.boxes[1], Qt::Key_Return);
    });
    txtmenubar bar;
    bar.Keydlg();
    EXPECT_EQ(engine().theSettings->enterKeyCommand, 22);
    // Box 1 is the up key, whose command is the first of the cursor keys; place 24 in the list
    // stands for code 67.
    EXPECT_EQ(engine().theSettings->cursorKeyCommands[0], 67);
    EXPECT_EQ(engine().theSettings->spaceKeyCommand, 4);

    whenModal(QStringLiteral("the touch dialog"), [](QDialog& d) {
        EXPECT_EQ(d.size(), QSize(450, 357));
        auto& touch = static_cast<TouchDialog&>(d);
        EXPECT_EQ(touch.boxes[5]->currentText(), QString::fromUtf8("無し"));
        EXPECT_EQ(touch.boxes[6]->currentText(), QString::fromUtf8("自動再生"));
        touch.boxes[0]->setCurrentIndex(1);
        d.reject();
    });
    bar.Touchdlg();
    EXPECT_EQ(engine().theSettings->touchCommands[0], firstArea) << "cancelled";
    // Cancelling writes nothing back, so even the code outside the list survives here; the
    // accepted run below turns it into 22.
    EXPECT_EQ(engine().theSettings->touchCommands[5], 8);
    whenModal(QStringLiteral("the touch dialog"), [](QDialog& d) {
        static_cast<TouchDialog&>(d).boxes[0]->setCurrentIndex(1);
        d.accept();
    });
    bar.Touchdlg();
    EXPECT_EQ(engine().theSettings->touchCommands[0], 4);
    EXPECT_EQ(engine().theSettings->touchCommands[5], 22);
    EXPECT_EQ(engine().theSettings->touchCommands[6], 72);
}

TEST_F(DialogTest, ColoursShowOnThePageAndCancelChangesNothing)
{
    openMarkedBook();
    // A deep copy, so that drawing the page again cannot change the picture kept for comparison.
    const QImage before = frame->pageImage().copy();
    txtmenubar bar;
    whenModal(QStringLiteral("the colour dialog"), [](QDialog& d) {
        auto& colours = static_cast<ColorDialog&>(d);
        colours.backgroundBox->setCurrentIndex(6);
        d.reject();
    });
    bar.Colordlg();
    EXPECT_EQ(engine().theSettings->backgroundColour, 0);
    EXPECT_EQ(frame->pageImage(), before);

    whenModal(QStringLiteral("the colour dialog"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("カラー設定"));
        auto& colours = static_cast<ColorDialog&>(d);
        EXPECT_EQ(colours.backgroundBox->currentText(), QString::fromUtf8("ホワイト"));
        colours.backgroundBox->setCurrentIndex(6); // ブラック
        colours.textBox->setCurrentIndex(4); // ホワイト
        colours.underlineBox->setCurrentIndex(1);
        QTest::keyClick(&d, Qt::Key_Return);
    });
    bar.Colordlg();
    EXPECT_EQ(engine().theSettings->backgroundColour, 6);
    EXPECT_EQ(engine().theSettings->textColour, 4);
    EXPECT_EQ(engine().theSettings->linkUnderlineOff, 1);
    EXPECT_EQ(engine().currentBackgroundColour, 0x000000u);
    EXPECT_EQ(engine().currentTextColour, 0xFFFFFFu);
    // The page: black paper with white ink.
    const QImage& page = frame->pageImage();
    int white = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            white += (page.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
    // The bottom right corner lies outside the text and so shows the paper colour, while the white
    // count above proves that the ink changed as well.
    EXPECT_EQ(page.pixel(page.width() - 1, page.height() - 1) & 0xFFFFFF, 0x000000u);
    EXPECT_GT(white, 500);
    EXPECT_EQ(colourLookup(0xCDCDCD, false, 1), 1u);
    EXPECT_EQ(colourLookup(0x123456, true, 1), 0u);
}

TEST_F(DialogTest, FontDialogListsJapaneseFamiliesAppliesItsSizeAndCancelKeepsAll)
{
    openMarkedBook();
    const int sizeBefore = engine().theSettings->fontSize;
    const QString familyBefore = engine().fontFamilyName;
    whenModal(QStringLiteral("the font dialog"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("文字設定"));
        auto& fonts = static_cast<FontDialog_new&>(d);
        // Expects the filter to start unticked, since a click toggles it; the ASSERT after it
        // guards that.
        fonts.japaneseBox->click();
        ASSERT_TRUE(fonts.japaneseBox->isChecked());
        const auto listed = [&fonts](const char* family) {
            return !fonts.familyList->findItems(QString::fromUtf8(family), Qt::MatchExactly).isEmpty();
        };
        EXPECT_FALSE(listed("DejaVu Sans")) << "Latin only";
        EXPECT_TRUE(listed("IPAGothic"));
        // value(0) gives a null item when the family is missing, where indexing an empty list
        // would be out of bounds.
        fonts.familyList->setCurrentItem(
            fonts.familyList->findItems(QStringLiteral("IPAGothic"), Qt::MatchExactly).value(0));
        fonts.sizeBox->setCurrentIndex(fonts.sizeBox->findText(QStringLiteral("20")));
        d.reject();
    });
    EXPECT_FALSE(execFontDialog());
    EXPECT_EQ(engine().theSettings->fontSize, sizeBefore);
    EXPECT_EQ(engine().fontFamilyName, familyBefore);
    // The filter was ticked in a dialog that was then rejected, so the remembered choice must be
    // unchanged too.
    EXPECT_FALSE(fontJapaneseOnly) << "cancelled";
    EXPECT_EQ(fontDialogOpenFlag, 0);

    const int linesBefore = engine().pageMetrics.linesPerPage;
    whenModal(QStringLiteral("the font dialog"), [](QDialog& d) {
        auto& fonts = static_cast<FontDialog_new&>(d);
        fonts.familyList->setCurrentItem(
            fonts.familyList->findItems(QStringLiteral("IPAGothic"), Qt::MatchExactly).value(0));
        const int twenty = fonts.sizeBox->findText(QStringLiteral("20"));
        ASSERT_GE(twenty, 0);
        fonts.sizeBox->setCurrentIndex(twenty);
        d.accept();
    });
    txtmenubar bar;
    bar.FontDlg();
    EXPECT_EQ(engine().theSettings->fontSize, 20);
    EXPECT_EQ(engine().fontFamilyName, QStringLiteral("IPAGothic"));
    EXPECT_NE(engine().pageMetrics.linesPerPage, linesBefore) << "the page is laid out again";
    EXPECT_EQ(fontDialogOpenFlag, 0);

    // While the dialog is open the entry opens nothing more.
    fontDialogOpenFlag = 1;
    // No handler is registered here, so a dialog that opened anyway would have nothing to drive
    // it.
    bar.FontDlg();
    EXPECT_EQ(shownModalDialog(), nullptr);
    // The mark is global, so leaving it at 1 would block the font dialog in later tests.
    fontDialogOpenFlag = 0;
}

// The settings dialogs carry their own OK and Cancel: Cancel keeps the settings, OK stores the
// choice through the dialog's own accept().
TEST_F(DialogTest, SettingsDialogsButtonsCancelAndStore)
{
    openMarkedBook();
    struct Row {
        const char* name;
        // A pointer to the menu slot, called below on the bar, so that one loop can run four
        // different dialogs.
        void (txtmenubar::*open)();
        std::function<void(QDialog&)> choose; // changes one choice
        std::function<int()> stored; // the field it lands in
        // The value expected in the field, which need not be the index picked: place 24 in the key
        // and touch lists is stored as 67, while colour 6 is stored as 6.
        int chosen;
    };
    const Row rows[] = {
        { "keys", &txtmenubar::Keydlg,
            [](QDialog& d) { static_cast<KeyDialog&>(d).boxes[6]->setCurrentIndex(24); },
            [] { return int(engine().theSettings->spaceKeyCommand); }, 67 },
        { "touch", &txtmenubar::Touchdlg,
            [](QDialog& d) { static_cast<TouchDialog&>(d).boxes[7]->setCurrentIndex(24); },
            [] { return int(engine().theSettings->touchCommands[7]); }, 67 },
        { "colours", &txtmenubar::Colordlg,
            [](QDialog& d) { static_cast<ColorDialog&>(d).backgroundBox->setCurrentIndex(6); },
            [] { return engine().theSettings->backgroundColour; }, 6 },
        { "font", &txtmenubar::FontDlg,
            [](QDialog& d) {
                auto& fonts = static_cast<FontDialog_new&>(d);
                fonts.familyList->setCurrentItem(
                    fonts.familyList->findItems(QStringLiteral("IPAGothic"), Qt::MatchExactly).value(0));
                fonts.sizeBox->setCurrentIndex(fonts.sizeBox->findText(QStringLiteral("20")));
            },
            [] { return engine().theSettings->fontSize; }, 20 },
    };
    txtmenubar bar;
    for (const Row& row : rows) {
        const int before = row.stored();
        // Were the setting already at the chosen value, the check after OK would pass without
        // anything being stored.
        ASSERT_NE(before, row.chosen) << row.name;
        // Cancel goes first: it must leave the old value, so the OK round still starts from a
        // setting that differs from the choice.
        for (const bool ok : { false, true }) {
            // An ASSERT inside the handler leaves just the handler, so this tells whether the
            // press was really reached.
            bool pressed = false;
            whenModal(QStringLiteral("the %1 dialog").arg(QLatin1String(row.name)), [&](QDialog& d) {
                row.choose(d);
                QPushButton* button = nullptr;
                for (QPushButton* candidate : d.findChildren<QPushButton*>())
                    if (candidate->text() == (ok ? "OK" : "Cancel") && candidate->isVisible())
                        button = candidate;
                ASSERT_NE(button, nullptr) << row.name;
                // Inside the dialog, clear of every other widget.
                EXPECT_TRUE(d.rect().contains(button->geometry())) << row.name;
                // Geometry is relative to the parent widget, so the button can be compared
                // directly with its siblings; widgets nested deeper use other coordinates.
                for (QWidget* other : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (other != button && other->isVisible()) {
                        EXPECT_FALSE(other->geometry().intersects(button->geometry())) << row.name;
                    }
                }
                pressed = true;
                QTest::mouseClick(button, Qt::LeftButton);
            });
            (bar.*row.open)();
            EXPECT_TRUE(pressed) << row.name;
            EXPECT_EQ(shownModalDialog(), nullptr) << row.name;
            EXPECT_EQ(row.stored(), ok ? row.chosen : before) << row.name << (ok ? " OK" : " Cancel");
        }
    }
}

TEST(MemoryDialog, SizesCountsAndTheSelectedBook)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // The unit changes at exactly 1048576 bytes. One byte less is 1023.999 KB, which rounds to
    // "1024.00KB" and is still shown in KB.
    for (const Case c : { Case { 0, "0.00KB" }, Case { 1048575, "1024.00KB" }, Case { 1048576, "1.00MB" },
             Case { 1572864, "1.50MB" } })
        EXPECT_EQ(sizeText(c.bytes), QString::fromUtf8(c.text)) << c.bytes;

    // Widgets need an application object, and this test has no fixture to provide one.
    ensureApplication();
    // Two books of 524288 bytes between two folders: the count is 2 and the total 1048576 bytes,
    // shown as 1.00MB. Counting the last folder's 2048 bytes would not show in two decimals of a
    // MB, but counting it as a title would give 3.
    std::vector<BookListEntry> rows(4);
    rows[0].flags = kEntryIsFolder;
    rows[1].sizeBytes = 524288;
    rows[2].sizeBytes = 524288;
    rows[3].sizeBytes = 2048;
    rows[3].flags = kEntryIsFolder; // a folder's size never counts
    memory_new dialog;
    EXPECT_EQ(dialog.size(), QSize(391, 289));
    dialog.showListing(rows, 2);
    EXPECT_EQ(dialog.countLabel->text(), QString::fromUtf8("タイトル数は 2 個です。"));
    EXPECT_EQ(dialog.totalLabel->text(), QString::fromUtf8("タイトル合計容量は 1.00MBです。"));
    EXPECT_EQ(dialog.selectedLabel->text(), QString::fromUtf8("選択タイトルは 512.00KBです。"));
    // Row 0 becomes a book of its own, so the empty label below cannot be put down to the row
    // being a folder.
    rows[0] = rows[1];
    dialog.showListing(rows, 0);
    EXPECT_TRUE(dialog.selectedLabel->text().isEmpty()) << "row 0 is never reported";
    dialog.showListing({}, -1);
    EXPECT_EQ(dialog.countLabel->text(), QString::fromUtf8("タイトル数は 0 個です。"));
    EXPECT_EQ(dialog.totalLabel->text(), QString::fromUtf8("タイトル合計容量は 0.00KBです。"));
}

// A press inside a square near the left edge switches free browsing on and a press elsewhere
// switches it off. The points fix x at 1 to 49 and the lower edge at y 149: (49,149) is in,
// (50,120) and (25,150) are out. Inside and outside alternate, so each press after the first has
// to change the setting.
TEST_F(DialogTest, VersionPressesSwitchFreeBrowsing)
{
    struct Case {
        QPoint at;
        int freeBrowsing;
    };
    version_new dialog;
    EXPECT_EQ(dialog.size(), QSize(420, 255));
    EXPECT_EQ(dialog.labels[0]->text(), QString::fromUtf8("ルーメンリーダー Ver3.0.06"));
    for (const Case c : { Case { { 1, 101 }, 1 }, Case { { 0, 120 }, 0 }, Case { { 49, 149 }, 1 },
             Case { { 50, 120 }, 0 }, Case { { 25, 125 }, 1 }, Case { { 25, 150 }, 0 } }) {
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(engine().theSettings->freeBrowsing, c.freeBrowsing) << c.at.x() << "," << c.at.y();
    }
}

// The text's ink: the bounding box of the pixels darker than the panel's background.
QRect textInk(const QImage& image, QRgb background)
{
    // Starts as a null rectangle, which a union ignores, so the box begins at the first dark
    // pixel. An image without ink leaves it null, with a width of 0, and the checks on the width
    // then fail.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) + 96 < qGray(background))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST_F(DialogTest, MessagePanelSplitsAtCarriageReturnsAndStaysUprightInEveryHolding)
{
    QImage portrait;
    // Portrait comes first because its picture is the one the other three holdings are compared
    // with.
    for (const int layoutMode : { 0, 3, 1, 2 }) {
        configure(Layout { 480, 640, layoutMode, 0 });
        MyMessageBox panel;
        panel.setMessage(QString::fromUtf8("一行目\r二番目の長い行\r三"));
        // Three lines give 2 here: the field matches the number of carriage returns, not the
        // number of lines.
        EXPECT_EQ(panel.lineCount, 2);
        EXPECT_EQ(panel.lines,
            QStringList({ QString::fromUtf8("一行目"), QString::fromUtf8("二番目の長い行"),
                QString::fromUtf8("三") }));
        // The panel is as wide as its widest line, the middle one here, plus 20 pixels.
        EXPECT_EQ(panel.textWidth, QFontMetrics(panel.font()).horizontalAdvance(panel.lines[1]));
        // Lines across, in every holding: the desktop screen does not turn with the reader.
        EXPECT_EQ(panel.size(), QSize(panel.textWidth + 20, panel.textExtent)) << layoutMode;
        EXPECT_TRUE(panel.isVisible());
        const QImage shown = panel.grab().toImage();
        EXPECT_GT(inkCount(shown), 50) << layoutMode;
        // The longest line, read across, is wider than the three lines are tall.
        const QRect ink = textInk(shown, panel.palette().window().color().rgb());
        // Text turned on its side would leave ink that is taller than it is wide.
        EXPECT_GT(ink.width(), ink.height()) << layoutMode;
        EXPECT_GE(ink.width(), panel.textWidth * 9 / 10) << layoutMode;
        if (layoutMode == 0)
            portrait = shown;
        else
            EXPECT_EQ(shown, portrait) << "the panel looks the same sideways: " << layoutMode;
    }
}

} // namespace
} // namespace frame_test

#include "DialogsTest.moc"
