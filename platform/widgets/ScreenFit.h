// Top-level windows that fit the handheld's screen. The room a window may take is the device
// screen (deviceScreenSize, within the real screen's free area) less the frame the window manager
// puts around it, so that the window's caption and every button stay on the screen. A window shown
// larger than that is made smaller, never below the size its layout needs: a dialog whose controls
// need more room than the screen has scrolls them itself. GUI thread only.
#pragma once

#include <QSize>

class QScrollArea;
class QWidget;

namespace platform {

// The largest size of a top-level window's contents that, framed, lies wholly on the screen.
// `frame` is what the window manager adds around a window (QSize(): the largest frame of the
// windows shown so far, and at least a caption bar and thin borders).
QSize windowRoom(QSize frame = QSize());

// Makes `window` no larger than the room; a window that is not a dialog (a dialog places itself
// over its parent when shown) is also moved onto the screen.
void fitToScreen(QWidget* window);

// From now on every top-level window the application shows (dialogs, message boxes, choosers,
// help) is fitted as it is shown; a window shown maximised or full screen is left to the window
// manager. Further calls do nothing.
void fitWindowsToScreen();

// A dialog's page (a tab) that scrolls where the screen is too small for the whole page, so that the
// dialog with its buttons fits and every control of the page stays reachable. The area takes no
// stop of its own in the tab order: the focused control is scrolled into view.
QScrollArea* scrollingPage(QWidget* page);

} // namespace platform
