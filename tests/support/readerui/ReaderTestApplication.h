// The in-process lumenReader test set-up shared by the program tests on a real X server: one
// application object for the whole test process, paths from the environment, and waiting for
// the event loop to reach a state or to run out of posted events.
#pragma once

#include "reader/ui/ReaderApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QString>

#include <cstdlib>
#include <functional>

// Never destroyed: the application outlives every static that holds Qt objects. The first call
// names it.
inline ReaderApplication* readerTestApplication(const char* programName)
{
    static ReaderApplication* app = [programName] {
        static int argc = 1;
        static QByteArray name(programName);
        static char* argv[] = { name.data(), nullptr };
        return new ReaderApplication(argc, argv);
    }();
    return app;
}

// The path in environment variable `name`, or "." when it is unset.
inline QString envPath(const char* name)
{
    return QString::fromLocal8Bit(std::getenv(name) ? std::getenv(name) : ".");
}

inline bool waitFor(const std::function<bool()>& done, int limitMs = 10000)
{
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Runs posted events and deferred deletes until the loop is quiet.
inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
