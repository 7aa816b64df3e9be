// The key-assignment table shared by every view of the player: each key turns into a KeyAction
// per view, and keyToAction applies the press/release rules (previous and next act on release
// and become rewind and fast forward when held). Three preferences rewrite rows of the table.
// Key codes are the player's own (Escape 0x1000, Return 0x1004, ...); the views translate Qt 6
// key codes with fromQtKey at the widget edge. Qt thread only.
#pragma once

enum ViewIndex {
    ViewList = 0,
    ViewPlaying = 1,
    ViewDisplayOff = 2,
    ViewFullscreen = 3,
    ViewCount = 4,
};

enum KeyAction {
    ActionNotMapped = -1, // the view handles the key itself
    ActionNone = 0,
    ActionOpen = 1, // open or play the selection
    ActionPlayPause = 2,
    ActionBackToList = 4,
    ActionVolumeUp = 5,
    ActionVolumeDown = 6,
    ActionPrevious = 7,
    ActionNext = 8,
    ActionParentFolder = 9,
    ActionStop = 10,
    ActionFastForward = 11,
    ActionRewind = 12,
    ActionEndSeek = 14,
    ActionFocusBackward = 15,
    ActionChangeFocus = 16,
    ActionSwitchList = 17, // between file list and playlist
    ActionDisplayOff = 18,
    ActionMute = 19,
    ActionLeaveFullscreen = 20,
};

// The player's key codes.
enum PlayerKey {
    KeyEscape = 0x1000,
    KeyTab = 0x1001,
    KeyBackspace = 0x1003,
    KeyReturn = 0x1004,
    KeyDelete = 0x1007,
    KeyLeft = 0x1012,
    KeyUp = 0x1013,
    KeyRight = 0x1014,
    KeyDown = 0x1015,
    KeySpace = 0x20,
    KeyShuttleUp = 0x3010, // Up from the shuttle device
    KeyShuttleDown = 0x3011, // Down from the shuttle device
};

// Modifier bit of keyToAction's state argument.
constexpr int KeyStateShift = 0x08;

struct KeyTableRow {
    int key;
    int action[ViewCount];
};

constexpr int KeyTableRows = 12;
extern KeyTableRow keyTable[KeyTableRows];
extern int keyTableRowCount;

// Puts the table back as it was at start (tests).
void resetKeyTable();

// The device the current key event came from: 1 the shuttle device, 0 the keyboard. Desktop
// keyboards have no shuttle; a view sets 1 for keys it knows came from one (and tests do).
void setKeyDevice(int device);
int keyDevice();

int keyToAction(int view, int key, bool pressed, bool autoRepeat, int state);
// The action the table assigns to a key in a view, before the press and release rules (a key from
// the shuttle device as keyToAction reads it); -1 for a key without a row.
int assignedAction(int view, int key);

void setCancelKeyMode(int mode); // "List-Cancel"
void setCursorKeyMode(int mode); // "List-LR"
void setShuttleKeyMode(int mode); // "Play-Shuttle"

// Qt 6 key code and modifiers to the player's codes (keys without a player code pass through)
// and state bits.
int fromQtKey(int qtKey);
int fromQtModifiers(int qtModifiers);
