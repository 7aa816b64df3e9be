// The one application object of a test program, of the kind its tests need (QCoreApplication,
// QApplication or the player's own). Made on first use and kept to the end, so that it outlives
// every object the tests make; an application made earlier by the program is reused.
#pragma once

#include <QCoreApplication>

namespace playertest {

template <class Application> Application& testApplication()
{
    static int argc = 1;
    static char name[] = "player_test";
    static char* argv[] = { name, nullptr };
    static Application* app = [] {
        auto* existing = qobject_cast<Application*>(QCoreApplication::instance());
        return existing ? existing : new Application(argc, argv);
    }();
    return *app;
}

} // namespace playertest
