// The engine's key and pointer handlers: the viewer frame hands each key (already translated to
// an engine key code, KeyCodes.h) and each press, move and release over the page to the engine,
// which maps them through the settings' key and touch assignments to ViewerCommands, or starts a
// text selection. GUI thread only.
#pragma once

#include "reader/engine/state/EngineTypes.h"

#include <cstdint>

inline constexpr std::uint16_t kEventPress = 160;
inline constexpr std::uint16_t kEventMove = 161;
inline constexpr std::uint16_t kEventRelease = 162;
// A move shorter than this in both directions starts no selection.
inline constexpr int kSelectionStartDistancePx = 16;

// Stores the key code into engineInputEvent and runs handleKeyEvent.
void engineKeyEvent(int key);
void handleKeyEvent(const EngineInputEvent& event);
// kind 0 press, 1 move, 2 release; x and y in page-widget pixels (clamped to 0..65535). Runs
// handlePointerEvent: 0 when a book failed to load (the event is ignored), else 1.
int enginePointerEvent(int x, int y, int kind);
int handlePointerEvent(const EngineInputEvent& event);

// What a key does when no automatic play runs, no search key is set and no image view is shown.
enum class KeyAction {
    Ignored,
    Command, // dispatch `command`
    Forward, // faster play / search forward / page forward
    Backward, // slower play / search backward / page back
    Escape, // leave book information, else the Escape assignment
    Enter, // stop automatic play, else the Enter assignment
    SaveSettings,
};
struct KeyMapping {
    KeyAction action = KeyAction::Ignored;
    int command = 0; // for Command, Escape and Enter: the assigned command
};
// The mapping of an engine key code under the current settings (cursor keys by `layoutMode`).
KeyMapping keyMapping(int key, int layoutMode);
// The cursor-key assignment index (0..3) of Left, Up, Right and Down in `layoutMode`; -1 for
// another key.
int cursorKeyIndex(int key, int layoutMode);

// The touch area 0..7 of a tap at page-widget point (x, y) in `layoutMode`: areas 0..3 on the
// first half of the reader's frame, 4..7 on the second, each by quarters of the other axis.
int tapAreaAt(int x, int y, int layoutMode);
