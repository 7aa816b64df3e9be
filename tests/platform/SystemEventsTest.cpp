// The platform's sources of the system's messages: the display request answered in this process
// only, the screen saver's and the login manager's signals on the session bus (run under
// dbus-run-session; without a bus those cases are skipped) and the activation of the program's
// window (offscreen, where a window can be activated but the program never loses the front).
#include "platform/DisplayWatcher.h"
#include "platform/ForegroundWatcher.h"
#include "platform/MessageChannel.h"
#include "platform/SleepWatcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QGuiApplication>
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

void sendBusSignal(const char* path, const char* interface, const char* name, bool value)
{
    QDBusMessage signal
        = QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), QLatin1String(name));
    signal << value;
    QDBusConnection::sessionBus().send(signal);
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

TEST(SystemEventsTest, ScreenSaverBlanksAndWakesTheDisplay)
{
    app();
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus";
    platform::DisplayWatcher display;
    ASSERT_TRUE(display.isWatchingScreenSaver());
    SystemRecorder recorder;
    // Each change is sent once the one before has arrived, as a screen saver's changes come:
    // two signals sent back to back are not always handed to their slots in the order sent.
    sendBusSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", true);
    recorder.awaitCount(1);
    sendBusSignal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", false);
    recorder.awaitCount(2);
    EXPECT_EQ(recorder.seen, QStringList({ "blankChanged(int):1", "blankChanged(int):0" }));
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
    SystemRecorder recorder;
    sendBusSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", true);
    recorder.awaitCount(1);
    sendBusSignal("/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep", false);
    recorder.awaitCount(2);
    EXPECT_EQ(recorder.seen, QStringList({ "powerOff():", "resumed():" }));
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
