// The application object: its Escape watch (every window-system event says whether it was
// Escape), the raise after the main widget is shown, and the system's volume and power messages.
#include "player/ui/window/QPEAppCustom.h"

#include "platform/MessageChannel.h"
#include "tests/support/player/TestApplication.h"

#include <QDialog>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(QPEAppCustomTest, EscapeKeyEventsAreReportedThenClearedByTheNextEvent)
{
    QPEAppCustom* app = &playertest::testApplication<QPEAppCustom>();
    QList<bool> log;
    QObject receiver; // goes before the log, after the window
    QObject::connect(app, &QPEAppCustom::escKeyPressed, &receiver, [&](bool isEscape) { log << isEscape; });
    QWidget window;
    window.show();
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &escape);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last());
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(handle, &other);
    EXPECT_FALSE(log.last());
    QCoreApplication::sendEvent(handle, &escape);
    EXPECT_TRUE(log.last());
    QEvent expose(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(handle, &expose);
    EXPECT_FALSE(log.last());
}

// Processes events until `done` holds (the raise is queued behind the show).
template <class Condition> bool processUntil(Condition done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(QPEAppCustomTest, TheProgramIsRaisedAfterItsMainWidgetIsShown)
{
    QPEAppCustom* app = &playertest::testApplication<QPEAppCustom>();
    QWidget window;
    QDialog other;
    QStringList raises;
    bool visibleWhenRaised = false;
    QObject receiver;
    QObject::connect(app, &QPEAppCustom::appRaised, &receiver, [&](const QString& name) {
        raises << name;
        visibleWhenRaised = window.isVisible();
    });
    app->showMainDocumentWidget(&window, true);
    EXPECT_EQ(app->mainWidget(), &window);
    EXPECT_TRUE(raises.isEmpty()); // not inside the show itself
    ASSERT_TRUE(processUntil([&] { return !raises.isEmpty(); }));
    EXPECT_EQ(raises, QStringList { QStringLiteral("tunedeck") });
    EXPECT_TRUE(visibleWhenRaised);

    // Another window does not raise the program; the main widget shown again does.
    other.show();
    window.hide();
    window.show();
    ASSERT_TRUE(processUntil([&] { return raises.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(raises.size(), 2);
}

TEST(QPEAppCustomTest, SystemVolumeAndPowerMessagesBecomeSignals)
{
    QPEAppCustom* app = &playertest::testApplication<QPEAppCustom>();
    QList<bool> volume;
    int powerOffs = 0;
    QObject receiver;
    QObject::connect(app, &QPEAppCustom::volumeChanged, &receiver, [&](bool muted) { volume << muted; });
    QObject::connect(app, &QPEAppCustom::powerOff, &receiver, [&] { ++powerOffs; });
    platform::MessageChannel::send(
        QStringLiteral("QPE/System"), QStringLiteral("volumeChange(bool)"), { true });
    platform::MessageChannel::send(
        QStringLiteral("QPE/System"), QStringLiteral("volumeChange(bool)"), { false });
    platform::MessageChannel::send(QStringLiteral("QPE/System"), QStringLiteral("powerOff()"));
    platform::MessageChannel::send(QStringLiteral("QPE/System"), QStringLiteral("setBlankLCD(int)"), { 1 });
    EXPECT_EQ(volume, (QList<bool> { true, false }));
    EXPECT_EQ(powerOffs, 1);
}

} // namespace
