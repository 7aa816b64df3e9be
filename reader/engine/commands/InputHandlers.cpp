// The engine's key handler (key assignments and the cursor-key table by layout mode) and pointer
// handler (tap areas and text selection).
#include "reader/engine/commands/InputHandlers.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/UiBridge.h"
#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/KeyCodes.h"
#include "reader/engine/commands/Search.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The selection's longest text: the key buffer of the search dialog.
constexpr std::size_t kSelectionTextCapacity = 1024;
// A selection this short and on one line only goes to the clipboard.
constexpr std::size_t kClipboardOnlyBelowBytes = 65;
// In searchMode 1 a selection of this many bytes or more is dropped instead of becoming the search
// key.
constexpr std::size_t kSearchTextBelowBytes = 128;

// Set on each press and used as the fixed end of the selection by the moves and the release that
// follow.
PagePoint pressPoint; // layout coordinates
// Carries from the press to the tap on release, so that one touch cannot stop automatic play and
// start it again.
bool pressStoppedAutoPlay = false;

bool anyBookOpen()
{
    return openBook().isOpen();
}

bool searchKeySet()
{
    return engine().theViewState->searchKey[0] != '\0';
}

// One key pair serves three purposes, tried in this order: the speed of running automatic play,
// the next or previous search hit, and paging. The search step needs a key, an open book,
// searchMode 1 and no book information on show.
void searchOrStep(bool forward)
{
    if (isAutoPlayRunning()) {
        setAutoPlaySpeed(forward);
        return;
    }
    const ViewState& view = *engine().theViewState;
    if (searchKeySet() && anyBookOpen() && !view.bookInfoMode && engine().theSettings->searchMode == 1) {
        // The history entry must be made before the search moves the position.
        pushPositionHistory();
        if (forward)
            openBook().searchForward();
        else
            openBook().searchBackward();
        return;
    }
    dispatchCommand(forward ? cmdPageForward : cmdPageBack, 0);
}

// Takes page-widget pixels, not layout coordinates. A negative left edge means there is no marker
// to hit, and all four edges count as inside.
bool insideMarker(int x, int y)
{
    const PositionMarker& m = engine().theViewState->positionMarker;
    return m.left >= 0 && x >= m.left && x <= m.right && y >= m.top && y <= m.bottom;
}

// Plain text: a selection starts only on a line of the page that holds text.
bool pressOnTextLine()
{
    // The line follows from x alone. The bounds and the table pointer are tested before the entry
    // is read, and a null entry is a line without text.
    const int line = selectionLineAt(pressPoint.x);
    return line < lineTableCount() && engine().lineTableArea && engine().lineTableArea[line] != nullptr;
}

void tap(int x, int y)
{
    // Objects on the page come before the tap areas and are looked up at the press point in layout
    // coordinates, while the area below comes from the release point in widget pixels.
    if (openBook().tapPageObjects(pressPoint.x, pressPoint.y))
        return;
    const int area = tapAreaAt(x, y, engine().theSettings->layoutMode);
    const int command = engine().theSettings->touchCommands[area];
    if (pressStoppedAutoPlay && (command == cmdAutoPlayLines || command == cmdAutoScroll))
        return;
    dispatchCommand(command, 0);
}

// Acts on a finished selection according to searchMode: 0 and 2 copy it and keep its last line as
// the search key, 1 searches for it. The text must be zero-terminated as well as match length,
// because the clipboard call gets no length.
void useSelectedText(const char* text, std::size_t length)
{
    ViewerSettings& s = *engine().theSettings;
    ViewState& view = *engine().theViewState;
    if (s.searchMode == 0 || s.searchMode == 2) {
        copyToClipboard(text);
        const char* lastLine = text;
        // Each line end moves the start of the last line past it. For "ab\r\ncd" (6 bytes)
        // lastLine ends at offset 4, so the key is the 2 bytes "cd".
        for (std::size_t i = 0; i < length; ++i)
            if (text[i] == '\r' || text[i] == '\n')
                lastLine = text + i + 1;
        setSearchKey(lastLine, length - static_cast<std::size_t>(lastLine - text));
        const bool holdsLineEnd = std::memchr(text, '\r', length) || std::memchr(text, '\n', length);
        if (length < kClipboardOnlyBelowBytes && !holdsLineEnd)
            return;
    }
    if (!anyBookOpen() || length >= kSearchTextBelowBytes || s.searchMode != 1 || view.bookInfoMode)
        return;
    setSearchKey(text, length);
    // A nonzero savedSearchMode marks a search mode set for one selection only. The search runs at
    // once, then searchMode goes back to 1 if the saved value is 2 and to 0 otherwise, and
    // clearing the saved value makes the next selection follow the ordinary path.
    if (view.savedSearchMode) {
        pushPositionHistory();
        searchForward(false);
        s.searchMode = view.savedSearchMode == 2 ? 1 : 0;
        view.savedSearchMode = 0;
        return;
    }
    searchCommand(0);
}

void pointerPress()
{
    pressStoppedAutoPlay = false;
    if (isAutoPlayRunning()) {
        toggleAutoPlay();
        pressStoppedAutoPlay = true;
    }
    if (engine().selectionState == selectionStarted || engine().selectionState == selectionShown) {
        clearPlainSelection();
        engine().selectionState = selectionNone;
    }
}

// Drives the selection state. It leaves selectionNone only after enough movement from a valid
// starting place; plain text then switches to shown or cancelled with each update, while a book
// that selects anywhere stays at started. Marker hits use x and y, everything else uses the layout
// point.
void pointerMove(int x, int y, const PagePoint& point)
{
    // A drag across the position marker starts no selection, but one already under way may pass
    // over it.
    if (engine().theSettings->scrollBarShown && anyBookOpen() && engine().selectionState == selectionNone
        && insideMarker(x, y))
        return;
    // Cancelled lasts until the release, so moving on cannot revive the selection during the same
    // touch.
    if (engine().selectionState == selectionCancelled)
        return;
    if (engine().selectionState == selectionNone) {
        // Both distances must be short to count as still: 15 and 15 pixels start nothing, 16 and 0
        // do.
        if (std::abs(point.x - pressPoint.x) < kSelectionStartDistancePx
            && std::abs(point.y - pressPoint.y) < kSelectionStartDistancePx)
            return;
        if (!openBook().selectsAnywhere() && !pressOnTextLine())
            return;
        engine().selectionState = selectionStarted;
    }
    if (openBook().selectsAnywhere()) {
        openBook().updateSelection(pressPoint.x, pressPoint.y, point.x, point.y);
        return;
    }
    if (updatePlainSelection(pressPoint.x, pressPoint.y, point.x, point.y))
        engine().selectionState = selectionShown;
    else
        engine().selectionState = selectionCancelled;
}

void pointerRelease(int x, int y, const PagePoint& point)
{
    // A cancelled selection ends without text and without a tap, so a failed drag does not trigger
    // the command of the area under it.
    if (engine().selectionState == selectionCancelled) {
        engine().selectionState = selectionNone;
        return;
    }
    // No selection was started during this touch, which makes it a tap.
    if (engine().selectionState == selectionNone) {
        tap(x, y);
        return;
    }
    // Reset before the text is used, so the search or copy already runs with no selection in
    // progress.
    engine().selectionState = selectionNone;
    if (openBook().selectsAnywhere()) {
        char traced[kTraceBufferSize];
        const std::size_t length
            = openBook().finishSelection(pressPoint.x, pressPoint.y, point.x, point.y, traced, sizeof traced);
        if (length > 0)
            useSelectedText(traced, length);
        return;
    }
    char text[kSelectionTextCapacity];
    const std::size_t length = finishPlainSelection(text, sizeof text);
    if (length > 0)
        useSelectedText(text, length);
}

} // namespace

// Turns the arrow keys with the layout mode so that an assignment keeps its meaning when the page
// is turned. In mode 0 Up gives index 0; in mode 1 Left gives it, and Right gives table[1][2] = 1.
int cursorKeyIndex(int key, int layoutMode)
{
    // Columns Left, Up, Right, Down; rows by layout mode.
    static const int table[4][4] = {
        { 2, 0, 3, 1 },
        { 0, 2, 1, 3 },
        { 0, 3, 1, 2 },
        { 3, 0, 2, 1 },
    };
    // The range test and the column arithmetic need the four key codes to be consecutive, in the
    // order Left, Up, Right, Down.
    if (key < kKeyLeft || key > kKeyDown)
        return -1;
    // A mode outside 0..3 uses the row of mode 0 rather than reading past the table.
    const int mode = layoutMode >= 0 && layoutMode <= 3 ? layoutMode : 0;
    return table[mode][key - kKeyLeft];
}

// Only looks up the assignment and has no side effects. For Forward and Backward the command is
// informative: handleKeyEvent passes just the direction to searchOrStep, which picks the command
// itself.
KeyMapping keyMapping(int key, int layoutMode)
{
    const ViewerSettings& s = *engine().theSettings;
    switch (key) {
    case kKeySpace:
        return { KeyAction::Command, s.spaceKeyCommand };
    case kKeyMinus:
    case kKeyDigit1:
        return { KeyAction::Command, cmdLineForward };
    case kKeyDigit2:
    case kKeyBackspace:
        return { KeyAction::Command, cmdLineBack };
    case kKeyQ:
    case kKeyPageDown:
        return { KeyAction::Forward, cmdPageForward };
    case kKeyV:
    case kKeyW:
    case kKeyPageUp:
        return { KeyAction::Backward, cmdPageBack };
    case kKeyEscape:
        return { KeyAction::Escape, s.escapeKeyCommand };
    case kKeyReturn:
    case kKeyEnter:
    case kKeyDeviceAction:
        return { KeyAction::Enter, s.enterKeyCommand };
    case kKeySaveSettings:
        return { KeyAction::SaveSettings, 0 };
    case kKeyMenu:
        return { KeyAction::Command, cmdPopup };
    default:
        break;
    }
    // Cursor keys are handled after the fixed keys because their command depends on the layout
    // mode; a key that is none of these yields Ignored.
    const int index = cursorKeyIndex(key, layoutMode);
    if (index >= 0)
        return { KeyAction::Command, s.cursorKeyCommands[index] };
    return {};
}

void engineKeyEvent(int key)
{
    engine().engineInputEvent.xOrKey = static_cast<std::uint16_t>(key);
    handleKeyEvent(engine().engineInputEvent);
}

void handleKeyEvent(const EngineInputEvent& event)
{
    if (!engine().theSettings || !engine().theViewState)
        return;
    const int key = event.xOrKey;
    ViewState& view = *engine().theViewState;
    // The image view takes over all keys, so the assignments do not apply while it is shown.
    if (view.imageViewMode) {
        structured().imageViewKeyEvent(key);
        return;
    }
    const KeyMapping mapping = keyMapping(key, engine().theSettings->layoutMode);
    switch (mapping.action) {
    case KeyAction::Ignored:
        return;
    case KeyAction::Command:
        dispatchCommand(mapping.command, 0);
        // The command may have changed the layout mode, but that only selects the table row;
        // whether the index is negative depends on the key alone.
        if (cursorKeyIndex(key, engine().theSettings->layoutMode) >= 0)
            frontEnd().processPendingEvents();
        return;
    case KeyAction::Forward:
        searchOrStep(true);
        return;
    case KeyAction::Backward:
        searchOrStep(false);
        return;
    case KeyAction::Escape:
        if (view.bookInfoMode)
            structured().exitBookInfoView(0);
        else
            dispatchCommand(mapping.command, 0);
        return;
    case KeyAction::Enter:
        if (isAutoPlayRunning())
            toggleAutoPlay();
        else
            dispatchCommand(mapping.command, 0);
        return;
    case KeyAction::SaveSettings:
        if (!view.bookInfoMode)
            saveSettings(true, false);
        return;
    }
}

// Turns the point into the reader's frame, where first runs across the two halves and second along
// the quarters. Mode 3 in a 600 by 800 view with a tap at (100, 500): first is 500, past the
// middle, giving 4; second is 500, and 2000 < 2400 gives quarter 2, so the area is 6.
int tapAreaAt(int x, int y, int layoutMode)
{
    int first = x;
    int second = y;
    int width = engine().pageMetrics.pageAcross;
    int height = engine().pageMetrics.pageAlong;
    switch (layoutMode) {
    case 1:
        first = y;
        second = x;
        width = engine().viewHeight;
        height = engine().viewWidth;
        break;
    case 2:
        first = engine().viewHeight - y;
        second = x;
        break;
    case 3:
        first = engine().viewWidth - x;
        width = engine().viewWidth;
        height = engine().viewHeight;
        break;
    default:
        break;
    }
    const int half = first * 2 < width ? 0 : 4;
    // The last quarter is the default, so a point beyond the far edge still gets a valid area.
    int quarter = 3;
    for (int q = 1; q <= 3; ++q) {
        // Multiplying instead of dividing the height avoids rounding at the quarter borders.
        if (second * 4 < height * q) {
            quarter = q - 1;
            break;
        }
    }
    return half + quarter;
}

int enginePointerEvent(int x, int y, int kind)
{
    static const std::uint16_t codes[3] = { kEventPress, kEventMove, kEventRelease };
    if (kind < 0 || kind > 2)
        return 1;
    engine().engineInputEvent.code = codes[kind];
    engine().engineInputEvent.reserved1 = 0;
    engine().engineInputEvent.reserved2 = 0;
    // The event fields hold 16 bits. Without the clamp, a drag to x = -5 outside the widget would
    // wrap to 65531.
    engine().engineInputEvent.xOrKey = static_cast<std::uint16_t>(std::clamp(x, 0, 0xFFFF));
    engine().engineInputEvent.y = static_cast<std::uint16_t>(std::clamp(y, 0, 0xFFFF));
    return handlePointerEvent(engine().engineInputEvent);
}

int handlePointerEvent(const EngineInputEvent& event)
{
    if (engine().bookLoadError)
        return 0;
    if (!engine().theSettings || !engine().theViewState)
        return 1;
    const int x = event.xOrKey;
    const int y = event.y;
    if (engine().theViewState->imageViewMode) {
        structured().imageViewPointerEvent(event.code, x, y);
        return 1;
    }
    PagePoint point;
    // Layout points are signed 16-bit values, so larger coordinates stop at 32767 instead of
    // turning negative.
    point.x = static_cast<std::int16_t>(std::min(x, 0x7FFF));
    point.y = static_cast<std::int16_t>(std::min(y, 0x7FFF));
    // Converts the point in place; x and y stay in widget pixels for the tap areas and the marker
    // test.
    touchToLayout(point);
    switch (event.code) {
    case kEventPress:
        pointerPress();
        pressPoint = point;
        break;
    case kEventMove:
        pointerMove(x, y, point);
        break;
    case kEventRelease:
        pointerRelease(x, y, point);
        break;
    default:
        break;
    }
    return 1;
}
