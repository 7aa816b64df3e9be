// The platform's sources of the system's messages: the display request answered in this process
// only, a tap lighting the display, the screen saver's and the login manager's signals on the session bus
// (run under dbus-run-session; without a bus those cases are skipped), taken only in their one shape and from
// the owner of their name, and the activation of the program's window (offscreen, where a window can be
// activated but the program never loses the front).
#include "platform/BusSignalWatch.h"
#include "platform/DisplayWatcher.h"
#include "platform/ForegroundWatcher.h"
#include "platform/MessageChannel.h"
#include "platform/SleepWatcher.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "platform_system_events_test";
    static char* argv[] = { name, nullptr };
    // Kept to the end: the window system's devices must not be torn down after the program's.
    static QGuiApplication* instance = new QGuiApplication(argc, argv);
    return *instance;
}

const QString System = QStringLiteral("QPE/System");

// The messages of "QPE/System" as "name:arguments".
struct SystemRecorder {
    platform::MessageChannel channel { System };
    QStringList seen;
    SystemRecorder()
    {
        QObject::connect(&channel, &platform::MessageChannel::receivedArgs,
            [this](const QString& message, const QVariantList& args) {
                QStringList values;
                for (const QVariant& value : args)
                    values << value.toString();
                seen << message + QLatin1Char(':') + values.join(QLatin1Char(','));
            });
    }
    // Lets the bus deliver until `count` messages were seen; the timer only ends a broken run.
    void awaitCount(int count)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (seen.size() >= count)
                loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// A connection of its own to the session bus, playing another program: the owner of a name
// (a screen saver, a login manager) or anyone else.
class BusPeer {
public:
    explicit BusPeer(const QString& name, const QString& owned = QString())
        : name_(name)
        , bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
        owns_ = !owned.isEmpty() && bus_.registerService(owned);
    }
    ~BusPeer() { QDBusConnection::disconnectFromBus(name_); }
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    bool owns() const { return owns_; }

    // Returns once the bus has routed the signal: it answers a call on the same connection only
    // after the messages sent before it.
    void send(const char* path, const char* interface, const char* name, const QVariantList& arguments)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), QLatin1String(name));
        signal.setArguments(arguments);
        bus_.send(signal);
        bus_.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("GetId")));
    }

private:
    QString name_;
    QDBusConnection bus_;
    bool owns_ = false;
};

// A struct of a bool and a text, as one argument.
QVariant boolTextStruct()
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << true << QStringLiteral("a");
    argument.endStructure();
    return QVariant::fromValue(argument);
}

// Arguments of every other shape for a signal that carries one bool: the bus library cannot
// turn any of them into a bool, and ended the program when asked to.
const struct WrongShape {
    const char* what;
    QVariantList arguments;
} WrongBoolShapes[] = {
    { "no argument", {} },
    { "a number", { 1 } },
    { "a text", { QStringLiteral("true") } },
    { "an array of numbers", { QVariant::fromValue(QList<int> { 1 }) } },
    { "an array of bools", { QVariant::fromValue(QList<bool> { true }) } },
    { "bytes", { QByteArray("\1") } },
    { "a dictionary", { QVariantMap { { QStringLiteral("a"), 1 } } } },
    { "a struct", { boolTextStruct() } },
    { "a bool in a variant", { QVariant::fromValue(QDBusVariant(true)) } },
    { "two bools", { true, true } },
};

// A watched signal that carries one bool, played by its owner after a stranger and with every
// wrong shape: only the owner's right ones arrive, as `seenFor(true)` and `seenFor(false)`.
void expectOnlyTheOwnersRightSignals(const char* owned, const char* path, const char* interface,
    const char* name, const QString& seenForTrue, const QString& seenForFalse)
{
    SystemRecorder recorder;
    BusPeer stranger(QStringLiteral("stranger"));
    BusPeer owner(QStringLiteral("owner"), QLatin1String(owned));
    ASSERT_TRUE(owner.owns());
    // Right in shape, but not from the owner of the name.
    stranger.send(path, interface, name, { false });
    for (const WrongShape& shape : WrongBoolShapes)
        owner.send(path, interface, name, shape.arguments);
    owner.send(path, interface, name, { true });
    recorder.awaitCount(1);
    stranger.send(path, interface, name, { true });
    owner.send(path, interface, name, { false });
    recorder.awaitCount(2);
    EXPECT_EQ(recorder.seen, QStringList({ seenForTrue, seenForFalse }));
}

TEST(SystemEventsTest, DisplayRequestIsAnsweredOnceInThisProcess)
{
    app();
    platform::DisplayWatcher display;
    SystemRecorder recorder;
    platform::MessageChannel::send(System, QStringLiteral("setBlankLCD(int)"), { 1 });
    platform::MessageChannel::send(System, QStringLiteral("setBlankLCD(int)"), { 0 });
    platform::MessageChannel::send(System, QStringLiteral("setBlankLCD()")); // without its value
    const QStringList answers = recorder.seen.filter(QStringLiteral("blankChanged"));
    EXPECT_EQ(answers, QStringList({ "blankChanged(int):1", "blankChanged(int):0" }));
}

// As the device's power handling does: a tap on a window while the display is off lights it, once
// the tap has been handled (two taps before then light it once); a tap on a lit display changes
// nothing.
TEST(SystemEventsTest, ATapLightsTheDisplayThatIsOff)
{
    app();
    platform::DisplayWatcher display;
    SystemRecorder recorder;
    QWindow window;
    const auto tap = [&window] {
        for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&window, &event);
        }
    };
    const auto answers = [&recorder] { return recorder.seen.filter(QStringLiteral("blankChanged")); };
    tap();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(answers().isEmpty());

    platform::MessageChannel::send(System, QStringLiteral("setBlankLCD(int)"), { 1 });
    EXPECT_TRUE(display.isDisplayOff());
    tap();
    tap();
    EXPECT_EQ(answers(), QStringList({ "blankChanged(int):1" })); // not while the tap is handled
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(answers(), QStringList({ "blankChanged(int):1", "blankChanged(int):0" }));
    EXPECT_FALSE(display.isDisplayOff());
}

TEST(SystemEventsTest, ScreenSaverBlanksAndWakesTheDisplay)
{
    app();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    platform::DisplayWatcher display;
    ASSERT_TRUE(display.isWatchingScreenSaver());
    expectOnlyTheOwnersRightSignals("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
        "org.freedesktop.ScreenSaver", "ActiveChanged", "blankChanged(int):1", "blankChanged(int):0");
}

TEST(SystemEventsTest, SleepAndWakeBecomePowerOffAndResumed)
{
    app();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    qputenv("PLATFORM_SLEEP_BUS", "session");
    platform::SleepWatcher sleep;
    qunsetenv("PLATFORM_SLEEP_BUS");
    ASSERT_TRUE(sleep.isWatching());
    expectOnlyTheOwnersRightSignals("org.freedesktop.login1", "/org/freedesktop/login1",
        "org.freedesktop.login1.Manager", "PrepareForSleep", "powerOff():", "resumed():");
}

// The one check every watched signal passes: its whole D-Bus signature exact, and each argument
// as the bus library read it of the type that signature promises.
TEST(SystemEventsTest, BusSignalsFitOnlyTheirOneSignature)
{
    const QVariant bytes(QByteArray("d"));
    const QVariant texts(QStringList { QStringLiteral("t") });
    const QVariant numbers = QVariant::fromValue(QList<int> { 1 });
    const QString text = QStringLiteral("c");
    const struct Case {
        const char* expected;
        const char* signature;
        QVariantList arguments;
        bool fits;
    } cases[] = {
        { "b", "b", { true }, true },
        { "ssay", "ssay", { text, text, bytes }, true },
        { "ssas", "ssas", { text, text, texts }, true },
        { "", "", {}, true },
        { "b", "", {}, false },
        { "b", "i", { 1 }, false },
        { "b", "ai", { numbers }, false },
        { "b", "bb", { true, true }, false },
        { "b", "a{sv}", { QVariantMap {} }, false },
        { "b", "(b)", { true }, false },
        { "b", "v", { true }, false },
        { "ssay", "ssas", { text, text, texts }, false },
        { "ssay", "ssai", { text, text, numbers }, false },
        { "ssay", "ss", { text, text }, false },
        // the signature right, the values not what it promises
        { "b", "b", { 1 }, false },
        { "b", "b", {}, false },
        { "b", "b", { true, true }, false },
        { "ssay", "ssay", { text, text, numbers }, false },
        { "ssay", "ssay", { 1, text, bytes }, false },
        // a signature of types the platform does not read fits nothing
        { "a{sv}", "a{sv}", { QVariantMap {} }, false },
        { "(b)", "(b)", { true }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " against " + c.signature);
        EXPECT_EQ(platform::BusSignalWatch::fits(
                      QLatin1String(c.expected), QLatin1String(c.signature), c.arguments),
            c.fits);
    }
}

TEST(SystemEventsTest, WindowActivationNamesThisProgram)
{
    app();
    platform::ForegroundWatcher foreground(QStringLiteral("tunedeck"));
    SystemRecorder recorder;
    QWindow window;
    window.resize(100, 100);
    window.show();
    window.requestActivate();
    recorder.awaitCount(1);
    EXPECT_EQ(recorder.seen, QStringList({ "appForeground(QString):tunedeck" }));
}

} // namespace
