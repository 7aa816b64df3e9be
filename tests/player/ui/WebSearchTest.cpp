// The web search: the address table (letters, reserved characters, Japanese as EUC-JP percent
// codes, control characters, the length limit) and the dialog, offscreen, answered as a user
// would, with the desktop's browser replaced by a catcher of the address it is handed.
#include "player/ui/dialogs/websearch/DlgWebSearch.h"
#include "player/ui/dialogs/websearch/WebSearchAddress.h"

#include "player/core/DlgError.h"
#include "plugins/api/MediaInfo.h"

#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Stands in for the desktop's browser: keeps every address the desktop was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were opened. The fixture holds a new catcher for each test, so a
    // count of one means exactly one address in that test.
    QList<QUrl> opened;
public slots:
    // Called by its name, "open", which the fixture passes to QDesktopServices::setUrlHandler. It
    // has to stay a slot taking one QUrl, because a mismatch shows up at run time and not when
    // compiling.
    void open(const QUrl& url) { opened << url; }
};

namespace {

using websearch::SearchKind;

struct RecordingPresenter final : DlgErrorPresenter {
    // Keeps the number instead of showing a box, so no message waits for a user while a test runs.
    bool present(const DlgError::Shown& box) override
    {
        shown << box.number;
        return false;
    }
    QList<int> shown;
};

const char kBase[] = "https://music-search.example/bin/musicsearch?cp=";

TEST(WebSearchAddressTest, AddressTable)
{
    struct Case {
        const char* name;
        QString text;
        SearchKind kind;
        // The escaped text, then the code of the kind: ss for a title, ps for an artist, as for an
        // album.
        const char* tail; // after "?cp="
    };
    // A blank turns into "+", so a "+" typed by the user has to become %2B to stay distinct.
    // Japanese goes out as one percent code for each EUC-JP byte: 春 is the bytes BD D5 and gives
    // %BD%D5. An empty text still yields a whole address, with nothing between "cp=" and "&cc=".
    const std::vector<Case> cases = {
        { "blank becomes plus", QStringLiteral("Hello World"), SearchKind::Title, "Hello+World&cc=ss" },
        { "artist code", QStringLiteral("Band 2"), SearchKind::Artist, "Band+2&cc=ps" },
        { "album code", QStringLiteral("Disc"), SearchKind::Album, "Disc&cc=as" },
        { "unreserved marks are escaped too", QStringLiteral("-._~"), SearchKind::Title,
            "%2D%2E%5F%7E&cc=ss" },
        { "reserved characters", QStringLiteral("AC/DC & Co?#=+%"), SearchKind::Title,
            "AC%2FDC+%26+Co%3F%23%3D%2B%25&cc=ss" },
        { "every printable range", QStringLiteral("!0:@[`{"), SearchKind::Title,
            "%210%3A%40%5B%60%7B&cc=ss" },
        { "one kanji, two bytes of EUC-JP", QStringLiteral("春"), SearchKind::Title, "%BD%D5&cc=ss" },
        { "kana and kanji", QStringLiteral("ラの音"), SearchKind::Title, "%A5%E9%A4%CE%B2%BB&cc=ss" },
        { "Japanese between ASCII", QStringLiteral("a 桜木みどり b"), SearchKind::Artist,
            "a+%BA%F9%CC%DA%A4%DF%A4%C9%A4%EA+b&cc=ps" },
        { "tab, line feed, carriage return", QStringLiteral("a\tb\nc\rd"), SearchKind::Title,
            "a%09b%0Ac%0Dd&cc=ss" },
        { "NUL and DEL", QString::fromLatin1("x\0y\x7fz", 5), SearchKind::Title, "x%00y%7Fz&cc=ss" },
        { "empty", QString(), SearchKind::Album, "&cc=as" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only scheme and host are passed in; the path and the "?cp=" in kBase are added by
        // searchAddress.
        const QString address
            = websearch::searchAddress(QStringLiteral("https://music-search.example"), c.text, c.kind);
        EXPECT_EQ(address, QLatin1String(kBase) + QLatin1String(c.tail));
    }
}

TEST(WebSearchAddressTest, EscapedTextHoldsOnlyLettersDigitsPlusAndPercentCodes)
{
    // Whatever the text, nothing in it can end the query or start another part of the address.
    const QRegularExpression safe(QStringLiteral("^([A-Za-z0-9+]|%[0-9A-F]{2})*$"));
    // U+0000 to U+02FF: control characters, ASCII, Latin-1 and the Latin extensions, many of which
    // have no EUC-JP code.
    QString every;
    for (ushort code = 0; code < 0x300; ++code)
        every += QChar(code);
    // The second text mixes ISO-2022-JP escape sequences, which could switch the character set,
    // with an ideographic space, full-width and half-width forms, a circled digit and an emoji
    // stored as a surrogate pair.
    const QString texts[] = { every, QStringLiteral("\x1b$B\x1b(J\x1b$@#&;\u3000全角\U0001F600ｶﾀｶﾅ①") };
    for (const QString& text : texts) {
        // Latin-1 maps each byte to one character, so a raw byte above 7F would survive the
        // conversion and fail the pattern.
        const QString escaped = QString::fromLatin1(websearch::escapeSearchText(text));
        EXPECT_TRUE(safe.match(escaped).hasMatch()) << escaped.toStdString();
    }
}

TEST(WebSearchAddressTest, LengthLimitCountsCharacters)
{
    // 128 is the last length accepted, 129 the first refused.
    EXPECT_FALSE(websearch::isSearchTextTooLong(QString(128, QLatin1Char('a'))));
    EXPECT_TRUE(websearch::isSearchTextTooLong(QString(129, QLatin1Char('a'))));
    // This kanji takes two bytes in EUC-JP, so 256 encoded bytes still pass: the limit is not on
    // bytes.
    EXPECT_FALSE(websearch::isSearchTextTooLong(QString(128, QChar(0x6625))));
    QString faces;
    for (int i = 0; i < 128; ++i)
        faces += QStringLiteral("\U0001F600"); // two UTF-16 units each
    // QString::size() is 256 here, yet the text passes as 128 characters. One more letter makes
    // 129 and is refused.
    EXPECT_FALSE(websearch::isSearchTextTooLong(faces));
    EXPECT_TRUE(websearch::isSearchTextTooLong(faces + QLatin1Char('x')));
}

class WebSearchDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { playertest::testApplication<QApplication>(); }
    void SetUp() override
    {
        // The presenter and both URL handlers are registered program-wide but point at members of
        // this fixture, so TearDown has to take them back before the members are destroyed.
        DlgError::setPresenter(&presenter, scope.global.get());
        // Both schemes are caught: the default service address is https, while one test configures
        // an http address.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        media.fileInfo = QFileInfo(QStringLiteral("/m/x.mp3"));
        media.title = QStringLiteral("夏の夕立");
        media.artist = QStringLiteral("Sakura & Co");
        // One character over the limit, so choosing Album is enough to provoke the refusal while
        // title and artist stay searchable.
        media.album = QString(129, QLatin1Char('z'));
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        DlgError::setPresenter(nullptr);
    }

    // Runs `act` once exec() has shown the dialog; the result of exec().
    static int runWith(QDialog& dialog, const std::function<void()>& act)
    {
        // The zero timer fires only once exec() runs its event loop, after the dialog is shown.
        // `act` is captured by value; `dialog` can be a reference because exec() blocks until it
        // closes.
        QTimer::singleShot(0, &dialog, [&dialog, act] {
            act();
            if (dialog.isVisible())
                dialog.reject(); // left open by the step: closed so the test goes on
        });
        return dialog.exec();
    }
    // Picks the radio button by its visible label. A label that matches none leaves the earlier
    // choice in place.
    static void choose(QDialog& dialog, const QString& text)
    {
        for (QRadioButton* button : dialog.findChildren<QRadioButton*>()) {
            if (button->text() == text)
                button->click();
        }
    }
    static void pressOk(QDialog& dialog)
    {
        // click() runs the connected slots before it returns, so a step can check right afterwards
        // whether the dialog closed.
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

    // Members are built in this order, so the temporary home exists before the global object and
    // outlives it.
    TempHome home;
    GlobalScope scope;
    RecordingPresenter presenter;
    UrlCatcher browser;
    MediaInfo media;
};

TEST_F(WebSearchDialogTest, OkHandsTheChosenLineToTheBrowser)
{
    DlgWebSearch dialog(media, scope.global->resolutionScale);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("titleEdit"))->text(), media.title);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("artistEdit"))->text(), media.artist);
    const int result = runWith(dialog, [&] {
        choose(dialog, QStringLiteral("Artist"));
        pressOk(dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(browser.opened.size(), 1);
    // The fully encoded form keeps the percent codes visible. The artist's "&" has to arrive as
    // %26, or it would end the cp value early.
    EXPECT_EQ(browser.opened.first().toString(QUrl::FullyEncoded),
        QLatin1String(kBase) + QStringLiteral("Sakura+%26+Co&cc=ps"));
    EXPECT_TRUE(presenter.shown.isEmpty());
}

TEST_F(WebSearchDialogTest, TitleIsChosenAtFirstAndAnEditedLineIsWhatIsSearched)
{
    DlgWebSearch dialog(media, scope.global->resolutionScale);
    const int result = runWith(dialog, [&] {
        auto* title = dialog.findChild<QLineEdit*>(QStringLiteral("titleEdit"));
        // media.title stays as it was, so the "+2" expected below can only come from the edited
        // line. No radio button is clicked, so "cc=ss" shows that Title is the default.
        title->setText(title->text() + QStringLiteral(" 2"));
        pressOk(dialog);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first().toString(QUrl::FullyEncoded),
        QLatin1String(kBase) + QStringLiteral("%B2%C6%A4%CE%CD%BC%CE%A9+2&cc=ss"));
}

TEST_F(WebSearchDialogTest, TooLongTextIsRefusedWithMessage22AndTheDialogStaysOpen)
{
    DlgWebSearch dialog(media, scope.global->resolutionScale);
    bool stayedOpen = false;
    const int result = runWith(dialog, [&] {
        choose(dialog, QStringLiteral("Album"));
        pressOk(dialog);
        // Has to be read inside the step, since runWith closes a dialog that is still open as soon
        // as the step returns. That closing is also where the Rejected result comes from.
        stayedOpen = dialog.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_EQ(presenter.shown, QList<int> { DlgError::InputTooLong });
}

TEST_F(WebSearchDialogTest, ServiceAddressAndLabelComeFromTheConfiguration)
{
    // Written after the global object was built but before the dialog, whose label is checked
    // straight after construction. The address ends in a slash, yet only one slash is expected
    // before "bin".
    home.writeConfig("[WebSearch]\nAddress=http://127.0.0.1:8080/\nLabel=Local tunes\n");
    DlgWebSearch dialog(media, scope.global->resolutionScale);
    EXPECT_TRUE(dialog.findChild<QLabel*>(QStringLiteral("promptLabel"))
                    ->text()
                    .contains(QStringLiteral("(Local tunes)")));
    runWith(dialog, [&] { pressOk(dialog); });
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.first().toString(QUrl::FullyEncoded),
        QStringLiteral("http://127.0.0.1:8080/bin/musicsearch?cp=%B2%C6%A4%CE%CD%BC%CE%A9&cc=ss"));
}

TEST_F(WebSearchDialogTest, AddressThatIsNoAddressIsToldAndNothingIsOpened)
{
    home.writeConfig("[WebSearch]\nAddress=not an address\n");
    DlgWebSearch dialog(media, scope.global->resolutionScale);
    bool stayedOpen = false;
    runWith(dialog, [&] {
        pressOk(dialog);
        stayedOpen = dialog.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_EQ(presenter.shown, QList<int> { 0 }); // a free-text message
}

TEST_F(WebSearchDialogTest, DialogAtScaleOneAndTwo)
{
    for (int scale : { 1, 2 }) {
        scope.global->resolutionScale = scale;
        DlgWebSearch dialog(media, scope.global->resolutionScale);
        dialog.show();
        // A lower bound only: at least 220 pixels at scale 1 and 440 at scale 2.
        EXPECT_GE(dialog.width(), 220 * scale);
        // The picture is for looking at; whether it was saved is not checked.
        dialog.grab().save(qEnvironmentVariable("LUMEN_BINARY_DIR")
            + QStringLiteral("/player_websearch_scale%1.png").arg(scale));
    }
}

} // namespace

#include "WebSearchTest.moc"
