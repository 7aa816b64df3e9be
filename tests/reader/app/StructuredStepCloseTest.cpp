// lumenReader wired as main wires it, on a real X server (the test command runs it under
// xvfb-run): a close asked for while a box of the engine is up (SIGTERM asks it so) comes while a
// structured book's open or page step still has the book on its stack, inside the parse of the
// text the box is about. The window closes only once that step has returned, so nothing is freed
// under it; the box names the text that cannot be read.
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/state/EngineState.h"
#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/StructuredBookListInfo.h"
#include "reader/ui/ReaderApplication.h"
#include "reader/ui/TTVWindow.h"
#include "reader/ui/library/BookLibraryStructuredInfo.h"
#include "tests/support/readerui/ReaderTestApplication.h"
#include "ReaderHome.h"
#include "tests/support/xserver/ExposeWait.h"

#include "platform/widgets/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

ReaderApplication* application()
{
    return readerTestApplication("app_structured_close_test");
}

class StructuredStepClose : public ::testing::Test {
protected:
    void SetUp() override
    {
        application();
        structuredBooks.install();
        setStructuredBookInfoReader(readStructuredBookListInfo);
        prepareReaderHome(root, &books);
    }

    void TearDown() override
    {
        window.reset();
        platform::setMessageAnswerHook({});
        structuredBooks.uninstall();
        settle();
    }

    // The sample book with one of its texts spoiled by a byte, so that its digest fails; `text`
    // counts the texts in the file's order (book information, contents, chapters 1 to 3).
    QString damagedSample(int text)
    {
        QFile sample(envPath("LUMEN_SOURCE_DIR") + "/samples/Book_Files/KAZEMACHI.TLF");
        EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
        QByteArray bytes = sample.readAll();
        qsizetype at = -1;
        for (int n = 0; n <= text; ++n)
            at = bytes.indexOf("<?xml", at + 1);
        EXPECT_GT(at, 0);
        bytes[at + 2] = 'Y';
        const QString book = books + "/KAZEMACHI.TLF";
        QFile file(book);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return book;
    }

    // What main does up to its event loop.
    void start()
    {
        window = std::make_unique<TTVWindow>();
        ASSERT_TRUE(window->frame->engineStarted());
        ReaderApplication::showMainWidget(window.get(), true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kXServerExposeTimeoutMs));
        window->takeFullScreenFromSettings();
    }

    // Every box is answered at once; the first one also asks the window to close, which must
    // not happen while the box is up.
    void closeOnTheFirstBox()
    {
        platform::setMessageAnswerHook([this](platform::MessageKind, const QString&, const QString& text) {
            messages << text;
            if (!closeAsked) {
                closeAsked = true;
                window->close();
                closedUnderTheStep = window->isShutDown();
            }
            return true;
        });
    }

    // The close asked for during the step is carried out once the step has returned: from the
    // event loop, or from events pumped after it (the book list it went back to).
    void expectClosedAfterTheStep(const char* text)
    {
        ASSERT_TRUE(closeAsked);
        EXPECT_FALSE(closedUnderTheStep);
        if (!window->isShutDown()) {
            EXPECT_EQ(application()->exec(), 0);
        }
        EXPECT_TRUE(window->isShutDown());
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.first().contains(QLatin1String(text))) << messages.first().toStdString();
    }

    StructuredBookEngine structuredBooks;
    QTemporaryDir root;
    QString books;
    std::unique_ptr<TTVWindow> window;
    QStringList messages;
    bool closeAsked = false;
    bool closedUnderTheStep = false;
};

// The contents page is parsed while the book opens.
TEST_F(StructuredStepClose, CloseDuringTheOpensBoxWaitsForTheOpen)
{
    const QString book = damagedSample(1);
    start();
    closeOnTheFirstBox();
    window->setDocument(book);
    expectClosedAfterTheStep("mokuji.xml");
}

// The last chapter is parsed by the jump to the end, a page step of the open book.
TEST_F(StructuredStepClose, CloseDuringAPageStepsBoxWaitsForTheStep)
{
    const QString book = damagedSample(4);
    start();
    platform::setMessageAnswerHook([this](platform::MessageKind, const QString&, const QString& text) {
        messages << text;
        return true;
    });
    window->setDocument(book);
    settle();
    ASSERT_TRUE(window->frame->isDocumentOpen());
    ASSERT_EQ(openBook().kind(), BookKind::Structured);
    ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    closeOnTheFirstBox();
    engineCommand(cmdGoEnd);
    expectClosedAfterTheStep("shou3.xml");
}

} // namespace
