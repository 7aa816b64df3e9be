// The help window: pages found in the installation folder's help folder, captioned with their
// titles, one window for every request, links followed in it, a missing page told to the user.
#include "platform/widgets/HelpWindow.h"

#include "platform/widgets/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Title and body go in unescaped, so a body may carry tags such as links. The file is closed on
// return, before a test asks for the page.
void writePage(const QString& path, const char* title, const char* body)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("<html><head><meta charset=\"utf-8\"><title>") + title + "</title></head><body>"
        + body + "</body></html>");
}

// Points the installation folder at a temporary one and catches message boxes in a list, so a test
// neither needs installed help nor waits for a user.
class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for as long as it lives, so they must
        // outlast this call.
        static int argc = 1;
        static char name[] = "platform_widgets_test";
        static char* argv[] = { name, nullptr };
        // Only one application object may exist in a process; the first test makes it and later
        // ones use it again.
        if (!QApplication::instance())
            new QApplication(argc, argv);
        ASSERT_TRUE(install.isValid());
        qputenv("PLATFORM_INSTALL_DIR", install.path().toUtf8());
        ASSERT_TRUE(QDir(install.path()).mkpath(QStringLiteral("help")));
        platform::setMessageAnswerHook(
            [this](platform::MessageKind kind, const QString& caption, const QString& text) {
                // Each entry reads "kind caption: text", for example "warning Help: ...", which
                // the missing-page test matches.
                messages << (kind == platform::MessageKind::Warning ? QStringLiteral("warning ")
                                                                    : QStringLiteral("question "))
                        + caption + QStringLiteral(": ") + text;
                return false;
            });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, which is destroyed after the test, so it must
        // not stay installed.
        platform::setMessageAnswerHook({});
        qunsetenv("PLATFORM_INSTALL_DIR");
    }

    QTemporaryDir install;
    QStringList messages;
};

TEST_F(HelpWindowTest, PagesShowInOneWindowCaptionedWithTheirTitles)
{
    const QString first = install.path() + QStringLiteral("/help/first.html");
    EXPECT_EQ(platform::helpPagePath(QStringLiteral("first")), first);
    writePage(first, "Help: the first page", "<p>Tap a tune.</p><a href=\"second.html\">on</a>");
    writePage(install.path() + QStringLiteral("/help/second.html"), "Help: the second page", "<p>Keys.</p>");

    // The window deletes itself after closing; the QPointer turns null then, where a plain pointer
    // would dangle.
    QPointer<platform::HelpWindow> window = platform::showHelp(nullptr, QStringLiteral("first"));
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Help: the first page"));
    EXPECT_TRUE(window->browser()->toPlainText().contains(QStringLiteral("Tap a tune.")));

    // A link followed in the window names it after the page it leads to.
    window->browser()->setSource(QUrl(QStringLiteral("second.html")));
    // The link is relative, so reaching this title also shows that it was resolved against the
    // current page's folder.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Help: the second page"));

    // Help asked for again shows the page in the same window.
    EXPECT_EQ(platform::showHelp(nullptr, QStringLiteral("first")), window.data());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Help: the first page"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // Closed, it goes; the next request makes a new one.
    window->reject();
    // Closing only posts the deletion, and no event loop runs in this test, so the posted event is
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    window = platform::showHelp(nullptr, QStringLiteral("second"));
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Help: the second page"));
    // Deleted directly, so that no window is left for the next test's request to find.
    delete window.data();
}

TEST_F(HelpWindowTest, AMissingPageIsToldWithTheFileItWasLookedFor)
{
    EXPECT_EQ(platform::showHelp(nullptr, QStringLiteral("missing")), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("warning Help: ")));
    // The message must give the full path, so the user can see which file is lacking.
    EXPECT_TRUE(messages.first().contains(install.path() + QStringLiteral("/help/missing.html")))
        << messages.first().toStdString();
}

} // namespace
