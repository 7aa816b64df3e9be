// The engine's plain calls to the viewer frame for its tick timer, the clipboard, pointer
// coordinates and paint requests. They go through the installed front-end bridge. GUI thread only.
#pragma once

#include "reader/engine/draw/PortLayer.h"

// Starts the viewer frame's engine timer; the timer's id, 0 when it could not start.
int uiStartTimer(int periodMs, void (*callback)());
// Stops the timer with that id; 1.
int uiKillTimer(int timerId);

// Characters of a selection that reach the clipboard.
inline constexpr int kClipboardCharLimit = 20;
// Sets the clipboard to the first 20 characters of a Shift_JIS text (0-terminated).
void copyToClipboard(const char* sjisText);

// Frame coordinates -> page layout coordinates for the settings' layout mode, in place
// (W = viewWidth, H = viewHeight): mode 0 unchanged; 1 (W - x - 1, H - y - 1); 2 and 3
// (H - y - 1, x).
void touchToLayout(PagePoint& point);
void touchToLayout(PagePoint& point, int layoutMode);

// The two values of the region the frame asked to paint, kept for the page drawing.
// Stores the region values and redraws the page, unless the view state's no-redraw byte is set or
// the last book load failed.
void paintRequest(int first, int second);
