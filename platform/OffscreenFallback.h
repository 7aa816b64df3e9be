// For programs that only draw into images (the drawing tools): a Qt application without a display
// aborts, so when no display is named (DISPLAY and WAYLAND_DISPLAY unset or empty) and no Qt
// platform is chosen (QT_QPA_PLATFORM unset or empty), the offscreen platform is chosen. A display
// or a platform given by the caller is left as it is. Call before the application object is made.
#pragma once

namespace platform {

// True when it chose the offscreen platform.
bool useOffscreenWithoutDisplay();

} // namespace platform
