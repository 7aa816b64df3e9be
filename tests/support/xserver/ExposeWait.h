// How long a test on a real X server waits for a window's state: mapped and drawn, active, a menu
// open, what the program shows once it has it. On a loaded machine (a sanitizer build running its
// tests in parallel) the window manager can take well past Qt's default five seconds to frame a
// window; the wait ends as soon as the state is there.
#pragma once

constexpr int kXServerExposeTimeoutMs = 60000;
