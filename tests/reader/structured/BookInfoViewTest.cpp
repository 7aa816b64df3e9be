// The book-information view through the viewer's commands: the bibliography's page text, the
// layout mode and scroll bar it is shown with and given back, a settings save while it is shown,
// an overlong organization name, and books without a bibliography.
#include "StructuredBookFixture.h"

#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/bookinfo/BookInfoPass.h"
#include "reader/structured/layout/PageText.h"
#include "reader/structured/layout/StructuredPaging.h"

#include <gtest/gtest.h>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

// Has two authors, both an organization and a publisher name, an address that the view leaves out,
// and an abstract whose line break must survive as two lines.
const QByteArray kBibliography = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<book_info>\n"
                                 "<title>風待ちの港</title>\n"
                                 "<author_info>\n"
                                 "<author><personal_name><last_name>汐見</last_name>"
                                 "<first_name>あかり</first_name></personal_name></author>\n"
                                 "<author><personal_name><last_name>浜田</last_name>"
                                 "<first_name>澪</first_name></personal_name></author>\n"
                                 "</author_info>\n"
                                 "<publisher_info><organization_name>灯台社</organization_name>"
                                 "<publisher_name>岬書房</publisher_name>"
                                 "<address_info>港町一丁目</address_info></publisher_info>\n"
                                 "<book_abstract>港町の一日。\n風を待つ少女の話。</book_abstract>\n"
                                 "</book_info>\n";

// Has no title, author or abstract, so the publisher's line is the only one below the heading and
// the rule.
QByteArray bibliographyWithPublisher(const QByteArray& publisher)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><book_info><publisher_info>" + publisher
        + "</publisher_info></book_info>";
}

class BookInfoViewTest : public StructuredBookTest {
protected:
    // Opens a book of three entries with this bibliography in layout mode `mode`, scroll bar on.
    void openWith(const QByteArray& bibliography, int mode = 0)
    {
        // The scroll bar starts switched on so that the view's hiding it, and the later return to
        // the user's value, can be observed.
        engine_test::PageSetup setup;
        setup.layoutMode = mode;
        setup.scrollBar = 1;
        configure(setup);
        MainDocumentPlan doc = documentOf(3);
        // The middle entry gets a text of its own to page through; the test of going back turns
        // two pages and expects to be in entry 1.
        doc.entries[1].text = structured_test::entryText(1, 60);
        for (DocEntryPlan& entry : doc.entries)
            entry.type = 1; // pages run on from entry to entry
        doc.bookInfoText = bibliography;
        ASSERT_TRUE(openBook(writeBook(doc)));
        // A failed assertion in this helper ends the helper but not the test that called it, so
        // tests that depend on the mode check it again after opening.
        ASSERT_EQ(gotoFirstEntry(), 1);
    }

    // Empty when no page is laid out.
    static QStringList pageText() { return pagingState() ? pageLineTexts(*pagingState()) : QStringList(); }
    // The lines of every page from this one on.
    static QStringList textToTheEnd()
    {
        QStringList lines = pageText();
        // Collects page after page until paging forward no longer returns 1. The guard stops after
        // 100 turns, so a view that kept paging would fail the test instead of hanging it.
        // Afterwards the view stands on its last page.
        for (int guard = 0; guard < 100 && structuredPageForward(engine().pageMetrics.linesPerPage) == 1;
             ++guard)
            lines += pageText();
        return lines;
    }
};

// Starting from vertical writing in portrait holding, mode 0, the view must switch to horizontal
// writing in the same holding, mode 3.
TEST_F(BookInfoViewTest, ShowsTheBibliographyInHorizontalWritingWithoutScrollBar)
{
    openWith(kBibliography, 0);
    ASSERT_EQ(engine().theSettings->layoutMode, 0);
    engineCommand(cmdBookInfo);
    EXPECT_EQ(engine().theViewState->bookInfoMode, 1);
    EXPECT_EQ(engine().theSettings->layoutMode, 3);
    EXPECT_EQ(engine().theSettings->scrollBarShown, 0);
    // Last and first name are joined by a space and the authors by a comma mark. The organization
    // is shown as the publisher, and the abstract continues on a second line without a label.
    const QStringList expected { "書誌情報", "――", "タイトル：風待ちの港", "著者名：汐見 あかり、浜田 澪",
        "出版社：灯台社", "要約：港町の一日。", "風を待つ少女の話。", "――" };
    EXPECT_EQ(pageText(), expected);
    // Paging stays inside the view.
    EXPECT_EQ(structuredPageForward(engine().pageMetrics.linesPerPage), 0);
    EXPECT_EQ(structuredPageBack(engine().pageMetrics.linesPerPage), 0);
    EXPECT_EQ(pageText(), expected);
}

// The organization name wins whichever of the two comes first in the bibliography; the publisher
// name is used when it stands alone.
TEST_F(BookInfoViewTest, PublisherShowsTheOrganizationElseThePublisherName)
{
    const struct {
        QByteArray publisher;
        const char* shown;
    } cases[] = {
        { "<organization_name>灯台社</organization_name><publisher_name>岬書房</publisher_name>",
            "出版社：灯台社" },
        { "<publisher_name>岬書房</publisher_name><organization_name>灯台社</organization_name>",
            "出版社：灯台社" },
        { "<publisher_name>岬書房</publisher_name>", "出版社：岬書房" },
        { "<organization_name>灯台社</organization_name>", "出版社：灯台社" },
    };
    for (const auto& c : cases) {
        openWith(bibliographyWithPublisher(c.publisher));
        engineCommand(cmdBookInfo);
        const QStringList lines = pageText();
        // Heading, rule and one publisher line: a second publisher line would make four.
        ASSERT_EQ(lines.size(), 3) << c.publisher.constData();
        EXPECT_EQ(lines[2], QString::fromUtf8(c.shown)) << c.publisher.constData();
        // The view is left and the book closed before the next case opens its own.
        engineCommand(cmdLeaveBookInfo);
        closeStructuredBook();
    }
}

TEST_F(BookInfoViewTest, BackRestoresModeScrollBarAndPosition)
{
    // The view keeps the holding and makes the writing horizontal: the portrait modes 0 and 3 are
    // shown as 3, the landscape modes 1 and 2 as 1. Modes 1 and 3 thus stay as they are, yet must
    // still come back correctly.
    const struct {
        int mode;
        int viewMode;
    } cases[] = { { 0, 3 }, { 1, 1 }, { 2, 1 }, { 3, 3 } };
    for (const auto& c : cases) {
        openWith(kBibliography, c.mode);
        ASSERT_EQ(engine().theSettings->layoutMode, c.mode);
        // Two pages in, so that a return to the start of the book would not pass for the saved
        // position.
        ASSERT_EQ(structuredPageForward(engine().pageMetrics.linesPerPage), 1);
        ASSERT_EQ(structuredPageForward(engine().pageMetrics.linesPerPage), 1);
        BookPosition before;
        currentPosition(before, false);
        const QStringList page = pageText();
        ASSERT_EQ(before.entry, 1);

        engineCommand(cmdBookInfo);
        EXPECT_EQ(engine().theSettings->layoutMode, c.viewMode);
        // While the view is up, the position asked for is still the reader's place in the book,
        // not a place in the bibliography.
        BookPosition reported;
        currentPosition(reported, false);
        EXPECT_EQ(reported.textOffset, before.textOffset) << "the view reports the saved position";

        // Forgets the calls made so far, so the count below belongs to leaving the view.
        frontEndFake->clear();
        engineCommand(cmdLeaveBookInfo);
        EXPECT_EQ(frontEndFake->countCalls("leaveBookInfo"), 1);
        EXPECT_EQ(engine().theViewState->bookInfoMode, 0);
        EXPECT_EQ(engine().theSettings->layoutMode, c.mode);
        EXPECT_EQ(engine().theSettings->scrollBarShown, 1);
        // Draws the book's page again before its position and lines are compared with those noted
        // earlier.
        renderStructuredPage();
        BookPosition after;
        currentPosition(after, false);
        EXPECT_EQ(after.entry, before.entry) << c.mode;
        EXPECT_EQ(after.textOffset, before.textOffset) << c.mode;
        EXPECT_EQ(after.charOffset, before.charOffset) << c.mode;
        EXPECT_EQ(pageText(), page) << c.mode;
        closeStructuredBook();
    }
}

// The live settings hold the view's temporary mode and hidden scroll bar at this point. The save
// has to write the user's own values without ending the view.
TEST_F(BookInfoViewTest, SettingsSavedMeanwhileKeepTheUsersValuesAndTheViewGoesOn)
{
    openWith(kBibliography, 0);
    engineCommand(cmdBookInfo);
    const QStringList shown = pageText();
    ASSERT_TRUE(saveSettings(true, false));
    // Decoded into a separate object, so the live settings can still be checked against the view's
    // values below.
    ViewerSettings saved;
    decodeSettings(engine().theSettings->fileImage.data(), saved);
    EXPECT_EQ(saved.layoutMode, 0);
    EXPECT_EQ(saved.scrollBarShown, 1);
    // The view still stands, drawn from its own tree.
    EXPECT_EQ(engine().theViewState->bookInfoMode, 1);
    EXPECT_EQ(engine().theSettings->layoutMode, 3);
    EXPECT_EQ(engine().theSettings->scrollBarShown, 0);
    // Drawing again after the save shows whether the view's content survived it, beyond its mode
    // flag.
    renderStructuredPage();
    EXPECT_EQ(pageText(), shown);
    engineCommand(cmdLeaveBookInfo);
    EXPECT_EQ(engine().theSettings->layoutMode, 0);
    EXPECT_EQ(engine().theSettings->scrollBarShown, 1);
}

// Closing the book takes the place of the leave command: the landscape vertical mode 2, shown as
// 1, must be restored by the close itself.
TEST_F(BookInfoViewTest, ClosingTheBookWhileShownGivesTheUsersValuesBack)
{
    openWith(kBibliography, 2);
    engineCommand(cmdBookInfo);
    ASSERT_EQ(engine().theSettings->layoutMode, 1);
    closeStructuredBook();
    EXPECT_EQ(engine().theViewState->bookInfoMode, 0);
    EXPECT_EQ(engine().theSettings->layoutMode, 2);
    EXPECT_EQ(engine().theSettings->scrollBarShown, 1);
}

// 5000 characters exceed what is taken for a name, and the excess is cut without preventing the
// view from opening.
TEST_F(BookInfoViewTest, AnOverlongOrganizationNameIsCut)
{
    const QByteArray name(5000, 'X');
    openWith(bibliographyWithPublisher("<organization_name>" + name + "</organization_name>"));
    engineCommand(cmdBookInfo);
    ASSERT_EQ(engine().theViewState->bookInfoMode, 1);
    // The name wraps over several lines and perhaps pages, so all lines are joined before
    // counting. No label contains an X, which makes the count exactly the length that was kept.
    const QString text = textToTheEnd().join(QString());
    EXPECT_EQ(text.count(QLatin1Char('X')), static_cast<qsizetype>(kBookInfoNameUnits));
    EXPECT_TRUE(text.contains(QStringLiteral("出版社：XXXX")));
}

// The abstract is 400 lines of 99 letters and a break, 40,000 bytes in all, more than the view's
// tree accepts.
TEST_F(BookInfoViewTest, AnAbstractLongerThanTheTreeTakesIsCutWithoutWarnings)
{
    QByteArray abstract;
    for (int i = 0; i < 400; ++i)
        abstract += QByteArray(99, 'y') + "\n";
    // The title comes after the abstract here and the view follows that order, so the title meets
    // a tree that is already full. Its text and its external character are then left out, and the
    // label ends up as the last line.
    openWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><book_info><book_abstract>" + abstract
        + "</book_abstract><title>題名<external_char alt=\"外\"/></title></book_info>");
    // Warnings from opening the book are cleared, so that any found later were raised by the view.
    frontEndFake->clear();
    engineCommand(cmdBookInfo);
    ASSERT_EQ(engine().theViewState->bookInfoMode, 1);
    const QStringList lines = textToTheEnd();
    EXPECT_TRUE(frontEndFake->warnings.empty());
    EXPECT_EQ(lines.front(), QStringLiteral("書誌情報"));
    EXPECT_EQ(lines.back(), QStringLiteral("タイトル：")) << "the labels still have room";
    EXPECT_TRUE(lines.contains(QStringLiteral("――")));
}

TEST_F(BookInfoViewTest, WithoutBibliographyTheUserIsToldOnceAndNothingChanges)
{
    // No bibliography at all, and one whose root element is not book_info; the title inside the
    // second must not be enough to open the view.
    const QByteArray cases[] = { QByteArray(), "<?xml version=\"1.0\"?><other><title>題</title></other>" };
    for (const QByteArray& bibliography : cases) {
        openWith(bibliography, 2);
        const QStringList page = pageText();
        frontEndFake->clear();
        engineCommand(cmdBookInfo);
        EXPECT_EQ(engine().theViewState->bookInfoMode, 0);
        EXPECT_EQ(engine().theSettings->layoutMode, 2);
        EXPECT_EQ(engine().theSettings->scrollBarShown, 1);
        // Comparing the whole list checks that there was exactly one warning as well as its text.
        EXPECT_EQ(
            frontEndFake->shownWarnings(), std::vector<QString> { QStringLiteral("書誌情報がありません") });
        // Drawing once more proves that the refused command left the book's page as it was, not
        // merely the old lines in place.
        renderStructuredPage();
        EXPECT_EQ(pageText(), page);
        closeStructuredBook();
    }
}

} // namespace
