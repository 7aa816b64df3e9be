// The key-assignment table and the press/release rules of keyToAction.
#include "player/core/KeyTable.h"

#include <algorithm>
#include <iterator>

namespace {

// Rows as they are at start: key, then the action in the list view, the playing view, with the
// display off and in full screen. -1: the view handles the key itself; 0: ignored.
constexpr KeyTableRow InitialKeyTable[KeyTableRows] = {
    { KeyReturn, { 1, 2, 2, 2 } },
    { KeyEscape, { 10, 4, 0, 20 } },
    { KeySpace, { 1, 2, 0, 0 } },
    { KeyUp, { -1, 5, 5, 5 } },
    { KeyDown, { -1, 6, 6, 6 } },
    { KeyLeft, { 9, 7, 7, 7 } },
    { KeyRight, { 1, 8, 8, 8 } },
    { KeyBackspace, { 9, 0, 0, 0 } },
    { KeyShuttleUp, { -1, 7, 7, 7 } },
    { KeyShuttleDown, { -1, 8, 8, 8 } },
    { KeyTab, { 16, -1, 0, 0 } },
    { KeyDelete, { 18, 18, 0, 0 } },
};

// A previous/next key turned into rewind or fast forward by being held; its release ends the seek.
bool isHeld = false;
int currentKeyDevice = 0;

KeyTableRow* rowOf(int key)
{
    for (int i = keyTableRowCount - 1; i >= 0; --i) {
        if (keyTable[i].key == key)
            return &keyTable[i];
    }
    return nullptr;
}

} // namespace

KeyTableRow keyTable[KeyTableRows] = {
    InitialKeyTable[0],
    InitialKeyTable[1],
    InitialKeyTable[2],
    InitialKeyTable[3],
    InitialKeyTable[4],
    InitialKeyTable[5],
    InitialKeyTable[6],
    InitialKeyTable[7],
    InitialKeyTable[8],
    InitialKeyTable[9],
    InitialKeyTable[10],
    InitialKeyTable[11],
};
int keyTableRowCount = KeyTableRows;

void resetKeyTable()
{
    std::copy(std::begin(InitialKeyTable), std::end(InitialKeyTable), keyTable);
    keyTableRowCount = KeyTableRows;
    isHeld = false;
    currentKeyDevice = 0;
}

void setKeyDevice(int device)
{
    currentKeyDevice = device;
}

int keyDevice()
{
    return currentKeyDevice;
}

int assignedAction(int view, int key)
{
    if (keyDevice() == 1) {
        if (key == KeyUp)
            key = KeyShuttleUp;
        else if (key == KeyDown)
            key = KeyShuttleDown;
    }
    const KeyTableRow* row = rowOf(key);
    if (!row)
        return ActionNotMapped;
    return row->action[((view % ViewCount) + ViewCount) % ViewCount];
}

int keyToAction(int view, int key, bool pressed, bool autoRepeat, int state)
{
    const int action = assignedAction(view, key);
    switch (action) {
    case ActionNotMapped:
        return ActionNotMapped;
    case ActionOpen:
    case ActionVolumeUp:
    case ActionVolumeDown:
    case ActionParentFolder:
        return pressed ? action : ActionNone;
    case ActionPrevious:
    case ActionNext:
        if (pressed) {
            if (!autoRepeat)
                return ActionNone;
            isHeld = true;
            return action == ActionPrevious ? ActionRewind : ActionFastForward;
        }
        if (autoRepeat)
            return ActionNone;
        {
            const bool wasHeld = isHeld;
            isHeld = false;
            return wasHeld ? ActionEndSeek : action;
        }
    case ActionChangeFocus:
        if (!pressed)
            return ActionNone;
        return (state & KeyStateShift) ? ActionFocusBackward : ActionChangeFocus;
    default:
        return (pressed && !autoRepeat) ? action : ActionNone;
    }
}

void setCancelKeyMode(int mode)
{
    static constexpr int Actions[3] = { ActionStop, ActionParentFolder, ActionChangeFocus };
    if (mode < 0 || mode > 2)
        return;
    if (KeyTableRow* row = rowOf(KeyEscape))
        row->action[ViewList] = Actions[mode];
}

void setCursorKeyMode(int mode)
{
    static constexpr int LeftActions[3] = { ActionParentFolder, ActionPrevious, ActionSwitchList };
    static constexpr int RightActions[3] = { ActionOpen, ActionNext, ActionSwitchList };
    if (mode < 0 || mode > 2)
        return;
    if (KeyTableRow* row = rowOf(KeyLeft))
        row->action[ViewList] = LeftActions[mode];
    if (KeyTableRow* row = rowOf(KeyRight))
        row->action[ViewList] = RightActions[mode];
}

void setShuttleKeyMode(int mode)
{
    static constexpr int UpActions[3] = { ActionPrevious, ActionVolumeUp, ActionNone };
    static constexpr int DownActions[3] = { ActionNext, ActionVolumeDown, ActionNone };
    if (mode < 0 || mode > 2)
        return;
    for (int view = ViewPlaying; view < ViewCount; ++view) {
        if (KeyTableRow* row = rowOf(KeyShuttleUp))
            row->action[view] = UpActions[mode];
        if (KeyTableRow* row = rowOf(KeyShuttleDown))
            row->action[view] = DownActions[mode];
    }
}

// Qt 6 codes special keys as 0x01000000 | n where the player's codes are 0x1000 | n.
int fromQtKey(int qtKey)
{
    if ((qtKey & 0xff000000) == 0x01000000 && (qtKey & 0x00ffffff) < 0x1000)
        return 0x1000 | (qtKey & 0xfff);
    return qtKey;
}

// Qt 6 modifiers (Shift 0x02000000, Control 0x04000000, Alt 0x08000000) to the player's state
// bits (Shift 0x08, Control 0x10, Alt 0x20).
int fromQtModifiers(int qtModifiers)
{
    int state = 0;
    if (qtModifiers & 0x02000000)
        state |= KeyStateShift;
    if (qtModifiers & 0x04000000)
        state |= 0x10;
    if (qtModifiers & 0x08000000)
        state |= 0x20;
    return state;
}
