// The telop slots and their timer.
#include "reader/structured/telop/OverlaySlots.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/book/StructuredBookState.h"

#include <algorithm>
#include <limits>

namespace {

struct OverlayState {
    std::array<OverlaySlot, kOverlaySlots> table {};
    bool timerRunning = false;
    TelopPainter* painter = nullptr;
};

OverlayState theOverlays;

std::int16_t toI16(int value)
{
    return static_cast<std::int16_t>(std::clamp(
        value, int(std::numeric_limits<std::int16_t>::min()), int(std::numeric_limits<std::int16_t>::max())));
}

bool timerSlotInUse()
{
    return engine().theViewState
        && engine().theViewState->timerSlots[kOverlayTimerSlot - 1].callback == overlayTimerTick;
}

void overlayStartTimer()
{
    // Closing a book stops every engine timer behind the slots' back.
    if (theOverlays.timerRunning && timerSlotInUse())
        return;
    theOverlays.timerRunning = true;
    startEngineTimer(kOverlayTimerSlot, kOverlayTimerInterval, overlayTimerTick, 0);
}

void overlayStopTimer()
{
    if (!theOverlays.timerRunning)
        return;
    theOverlays.timerRunning = false;
    stopEngineTimer(kOverlayTimerSlot);
}

} // namespace

void setTelopPainter(TelopPainter* painter)
{
    theOverlays.painter = painter;
}

TelopPainter* telopPainter()
{
    return theOverlays.painter;
}

void overlayMarkAllStale()
{
    for (OverlaySlot& slot : theOverlays.table)
        slot.stale = true;
}

int overlayFindSlot(const DocNode* node)
{
    int freeSlot = -1;
    int staleSlot = -1;
    for (int i = 0; i < kOverlaySlots; ++i) {
        const OverlaySlot& slot = theOverlays.table[static_cast<std::size_t>(i)];
        if (node && slot.node == node)
            return i;
        if (!slot.node)
            freeSlot = i;
        else if (slot.stale)
            staleSlot = i;
    }
    // A slot the page being drawn has not claimed (a telop of the page left) is as good as free:
    // otherwise turning from a page of scrolling telops would hold back the new page's.
    return freeSlot >= 0 ? freeSlot : staleSlot;
}

void overlayRegister(const DocNode* telop, const TelopPlace& place)
{
    if (!telop || !theOverlays.painter)
        return;
    const int length = theOverlays.painter->measureTelop(telop);
    // A telop that fits its line, or has no content, is laid out like any text.
    if (length <= 0 || place.lineStart + length < place.pageLength)
        return;
    const int index = overlayFindSlot(telop);
    if (index < 0)
        return;
    OverlaySlot& slot = theOverlays.table[static_cast<std::size_t>(index)];
    if (slot.node != telop)
        slot = OverlaySlot {};
    slot.node = telop;
    slot.band.acrossStart = toI16(place.linePosition);
    slot.band.acrossEnd = toI16(place.linePosition + place.charSize);
    slot.band.alongStart = 0;
    slot.band.alongEnd = toI16(place.pageLength);
    slot.room = toI16(place.pageLength);
    slot.stale = false;
    overlayStartTimer();
}

void overlayPurgeStale()
{
    if (!theOverlays.timerRunning)
        return;
    bool active = false;
    for (OverlaySlot& slot : theOverlays.table) {
        if (slot.stale)
            slot = OverlaySlot {};
        else if (slot.node)
            active = true;
    }
    if (!active)
        overlayStopTimer();
}

void overlayStep(OverlaySlot& slot)
{
    if (!slot.node || !theOverlays.painter)
        return;
    const int length = slot.band.alongEnd - slot.band.alongStart;
    // The text has passed the line's start completely: it comes in again from the end.
    if (slot.drawnLength != 0 && length - slot.scrollOffset + slot.drawnLength <= 0)
        slot.scrollOffset = 0;
    slot.scrollOffset = toI16(slot.scrollOffset + kTelopScrollStep);
    const int lineStart = slot.band.alongEnd - slot.scrollOffset;
    const int reached = theOverlays.painter->drawTelopLine(slot.node, slot.band, lineStart);
    slot.drawnLength = toI16(reached - lineStart);
}

void overlayTimerTick(std::intptr_t /*argument*/)
{
    if (openBook().kind() != BookKind::Structured || !bookState())
        return;
    bookState()->overlayDrawing = true;
    for (OverlaySlot& slot : theOverlays.table) {
        if (slot.node && !slot.stale)
            overlayStep(slot);
    }
    bookState()->overlayDrawing = false;
}

void overlayReset()
{
    theOverlays.table = {};
    overlayStopTimer();
}

const std::array<OverlaySlot, kOverlaySlots>& overlaySlots()
{
    return theOverlays.table;
}

bool overlayTimerRunning()
{
    return theOverlays.timerRunning;
}
