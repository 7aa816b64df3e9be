// The handheld's screen size, which drives the viewer's layout decisions (the start-up screen
// check, landscape holding, the full-screen geometry). Taken from the real primary screen, or from
// the environment variable PLATFORM_SCREEN_SIZE ("WxH", e.g. "480x640") so that tests can pose as
// a device of any size. Needs a QGuiApplication for the real screen.
#pragma once

#include <QSize>

namespace platform {

// The device screen size in pixels; (0, 0) when neither the variable nor a screen gives one.
QSize deviceScreenSize();

// Parses "WxH" (decimal, both above 0 and below 65536); an invalid QSize otherwise.
QSize parseScreenSize(const QString& text);

} // namespace platform
