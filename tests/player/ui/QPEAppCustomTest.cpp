// The application object's Escape watch: every window-system event says whether it was Escape.
#include "player/ui/QPEAppCustom.h"

#include "tests/support/player/TestApplication.h"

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

} // namespace
