// The offscreen platform is chosen for a drawing program only where no display is named and no Qt
// platform is chosen; whatever the caller set is kept.
#include "platform/OffscreenFallback.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each row drives the real process environment: all three variables are set or removed before the
// call, so no row depends on what the one before left behind.
TEST(OffscreenFallbackTest, ChosenOnlyWithoutADisplayOrAPlatform)
{
    struct Case {
        const char* name;
        const char* display; // null: unset
        const char* wayland;
        const char* platform;
        bool chosen;
        const char* platformAfter; // null: unset
    };
    // An empty value counts as unset, hence the second row. In the last row the platform is
    // already "offscreen" yet the result is false: it tells whether the call made the choice, not
    // which platform is in force.
    const Case cases[] = {
        { "nothing set", nullptr, nullptr, nullptr, true, "offscreen" },
        { "all empty", "", "", "", true, "offscreen" },
        { "an X display", ":5", nullptr, nullptr, false, nullptr },
        { "a Wayland display", nullptr, "wayland-0", nullptr, false, nullptr },
        { "a platform chosen", nullptr, nullptr, "xcb", false, "xcb" },
        { "a display and a platform", ":5", nullptr, "offscreen", false, "offscreen" },
    };
    // Null has to remove the variable, or ":5" from the X row would still be there in the Wayland
    // row.
    const auto set = [](const char* variable, const char* value) {
        if (value)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("DISPLAY", c.display);
        set("WAYLAND_DISPLAY", c.wayland);
        set("QT_QPA_PLATFORM", c.platform);
        EXPECT_EQ(platform::useOffscreenWithoutDisplay(), c.chosen);
        const char* after = std::getenv("QT_QPA_PLATFORM");
        // The marker keeps an unset variable distinct from an empty one, which a plain QByteArray
        // comparison would treat as equal.
        EXPECT_EQ(after ? QByteArray(after) : QByteArray("(unset)"),
            c.platformAfter ? QByteArray(c.platformAfter) : QByteArray("(unset)"));
        EXPECT_EQ(std::getenv("DISPLAY") ? QByteArray(std::getenv("DISPLAY")) : QByteArray(),
            c.display ? QByteArray(c.display) : QByteArray());
    }
}

} // namespace
