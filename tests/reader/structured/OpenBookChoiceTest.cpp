// Which book answers is decided when a book opens: a container opens as a structured book unless
// its name has a plain-text extension, a file named as a container is refused when it is none,
// anything else opens as plain text, and closing the book gives the answer back to a plain-text
// book without a page, on which nothing moves.
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/ReaderEngine.h"
#include "tests/reader/structured/StructuredBookFixture.h"

#include <gtest/gtest.h>

namespace {

using structured_test::documentOf;

class OpenBookChoice : public structured_test::StructuredBookTest {
protected:
    std::string writeText(const QString& fileName)
    {
        const QString path = bookDir + "/" + fileName;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray text = QByteArray("plain text of a book\r\n").repeated(40);
        EXPECT_EQ(file.write(text), text.size());
        file.close();
        return QFile::encodeName(path).toStdString();
    }
};

TEST_F(OpenBookChoice, ChosenAtOpenAndGivenBackAtClose)
{
    enum class Bytes { Container, Text };
    const struct {
        const char* label;
        Bytes bytes;
        QString fileName;
        bool opens;
        BookKind kind;
    } cases[] = {
        { "a container", Bytes::Container, "book.TLF", true, BookKind::Structured },
        { "a container named as text", Bytes::Container, "book.TXT", true, BookKind::PlainText },
        { "text", Bytes::Text, "story.TXT", true, BookKind::PlainText },
        { "text named as a container", Bytes::Text, "story.TLF", false, BookKind::PlainText },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path
            = c.bytes == Bytes::Container ? writeBook(documentOf(3), {}, c.fileName) : writeText(c.fileName);
        frontEndFake->clear();
        ASSERT_EQ(openBook(path), c.opens);
        EXPECT_EQ(::openBook().kind(), c.kind);
        EXPECT_EQ(::openBook().isOpen(), c.opens);
        EXPECT_EQ(::openBook().showsBook(), c.opens);
        // Refused as a container, with the container reader's message.
        EXPECT_EQ(frontEndFake->shownWarnings().size(), c.opens ? 0u : 1u);

        closeBook();
        EXPECT_EQ(::openBook().kind(), BookKind::PlainText);
        EXPECT_FALSE(::openBook().isOpen());
        EXPECT_FALSE(::openBook().hasPage());
        EXPECT_EQ(pageForward(engine().pageMetrics.linesPerPage), 0);
        EXPECT_EQ(pageBack(engine().pageMetrics.linesPerPage), 0);
    }
}

// A structured book's position is its own (entry, node, unit), also when the settings still hold
// the position a plain-text book left there.
TEST_F(OpenBookChoice, PositionsComeFromTheBookOpen)
{
    const std::string text = writeText("story.TXT");
    ASSERT_TRUE(openBook(text));
    ASSERT_EQ(::openBook().kind(), BookKind::PlainText);
    engine().theSettings->bookPosition[0] = 7;
    EXPECT_EQ(currentPosition().entry, 7);
    closeBook();

    const std::string book = writeBook(documentOf(3));
    ASSERT_TRUE(openBook(book));
    ASSERT_EQ(::openBook().kind(), BookKind::Structured);
    ASSERT_EQ(gotoFirstEntry(), 1);
    engine().theSettings->bookPosition[0] = 7;
    ::openBook().goEnd();
    EXPECT_EQ(currentPosition().entry, 2);
    goTop();
    EXPECT_EQ(currentPosition().entry, 0);
}

} // namespace
