// A web link of a structured book is handed to the front end as Shift_JIS bytes and must reach
// the desktop's browser as the address it names; a browser that catches addresses stands in.
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/ReaderApplication.h"

#include <QDesktopServices>
#include <QList>
#include <QUrl>

#include <gtest/gtest.h>

class AddressCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

namespace {

void ensureApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "ui_browser_channel_test";
        static char* argv[] = { name, nullptr };
        new ReaderApplication(argc, argv);
    }
}

TEST(BrowserChannelTest, AWebLinkReachesTheBrowser)
{
    ensureApplication();
    AddressCatcher browser;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    FrontEndBridgeImpl frontEnd;
    frontEnd.openInBrowser("http://example.org/guide?page=2");
    frontEnd.openInBrowser("https://example.org/");
    frontEnd.openInBrowser(""); // nothing to open
    frontEnd.openInBrowser(nullptr);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(browser.opened[0], QUrl(QStringLiteral("http://example.org/guide?page=2")));
    EXPECT_EQ(browser.opened[1], QUrl(QStringLiteral("https://example.org/")));
}

} // namespace

#include "BrowserChannelTest.moc"
