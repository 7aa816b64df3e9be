// How a program shows its main window: at the device's screen size (the handheld's whole screen,
// PLATFORM_SCREEN_SIZE on the desktop), maximised where a window manager allows it. From then on
// the program's other windows fit the same screen as they are shown (ScreenFit.h).
// GUI thread only.
#pragma once

class QWidget;

namespace platform {

void showAtDeviceSize(QWidget* widget, bool noMaximize = false);

} // namespace platform
