// The engine's key and pointer handlers: the viewer frame hands each key (already translated to
// an engine key code, KeyCodes.h) and each press, move and release over the page to the engine,
// which maps them through the settings' key and touch assignments to ViewerCommands, or starts a
// text selection. GUI thread only.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kEventPress = 160;
inline constexpr std::uint16_t kEventMove = 161;
inline constexpr std::uint16_t kEventRelease = 162;
// A move shorter than this in both directions starts no selection.
inline constexpr int kSelectionStartDistancePx = 16;

// The one record through which events reach the handlers (reused for every event).
struct EngineInputEvent {
    std::uint16_t code = 0; // 160 press, 161 move, 162 release; 0 for a key
    std::uint16_t reserved1 = 0; // stays 0
    std::uint16_t reserved2 = 0; // stays 0
    std::uint16_t xOrKey = 0; // x in page-widget pixels, or the key code
    std::uint16_t y = 0;
};
extern EngineInputEvent engineInputEvent;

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

// Selection state of the page.
enum SelectionState : int {
    selectionNone = 0,
    selectionStarted = 1,
    selectionShown = 2,
    selectionCancelled = 3,
};
extern int selectionState;
