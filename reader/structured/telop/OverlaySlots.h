// Scrolling telops: a `telop` whose text does not fit the room left on its line becomes a band
// that engine timer slot 2 scrolls by 8 pixels every tick, from the end of the line toward its
// start, starting again from the end once the text has passed. Eight slots at most; a ninth
// long telop stays as it was laid out. The page walk marks every slot stale before it draws a
// page, registers the telops it lays out and purges the stale slots after the page, which stops
// the timer when no telop of the page scrolls. UI thread.
#pragma once

#include <array>
#include <cstdint>

struct DocNode;

inline constexpr int kOverlaySlots = 8;
inline constexpr int kTelopScrollStep = 8; // pixels per tick
inline constexpr int kOverlayTimerInterval = 40; // engine timer units of 10 ms

// A band in the page's line coordinates: across the lines from acrossStart to acrossEnd (from
// the page's first line edge), along the line from alongStart to alongEnd (the page length).
struct OverlayBand {
    std::int16_t acrossStart = 0;
    std::int16_t alongStart = 0;
    std::int16_t acrossEnd = 0;
    std::int16_t alongEnd = 0;
};

struct OverlaySlot {
    const DocNode* node = nullptr; // free when null
    OverlayBand band;
    std::int16_t room = 0; // along the line for the text
    std::int16_t scrollOffset = 0; // grows by kTelopScrollStep a step
    std::int16_t drawnLength = 0; // of the text at the last step; 0 before the first
    bool stale = false; // not stepped; cleared when the page's walk finds the telop scrolls
};

// What the page layout does for the telops: measure a telop's content on one line without
// wrapping, and redraw its band with the text starting at a place along the line.
class TelopPainter {
public:
    virtual ~TelopPainter() = default;
    // The length along the line of the telop's whole text laid out on one line; 0 when it has
    // no content.
    virtual int measureTelop(const DocNode* telop) = 0;
    // Fills the band with the page background and draws the text from `lineStart` along the
    // line; returns the place along the line the text reached.
    virtual int drawTelopLine(const DocNode* telop, const OverlayBand& band, int lineStart) = 0;
};

// The layout's painter (null: registering and stepping do nothing).
void setTelopPainter(TelopPainter* painter);
TelopPainter* telopPainter();

// Where a telop stands when the page walk reaches it.
struct TelopPlace {
    int linePosition = 0; // across the lines
    int charSize = 0;
    int lineStart = 0; // along the line, where its text would begin
    int pageLength = 0; // along the line
};

void overlayMarkAllStale();
// For each telop the walk lays out while it draws a page: a telop that does not fit from the
// line start to the page length takes a slot (the slot it had keeps its scrolling) and starts
// the timer.
void overlayRegister(const DocNode* telop, const TelopPlace& place);
// After a page is drawn: clears the stale slots; stops the timer when no slot is left active.
void overlayPurgeStale();
// The engine timer's callback: steps every active slot.
void overlayTimerTick(std::intptr_t argument);
// One scrolling step of a slot.
void overlayStep(OverlaySlot& slot);
// The slot holding the node, else the last free slot, else the last stale one, else -1.
int overlayFindSlot(const DocNode* node);
// Clears every slot and stops the timer (a change of entry, closing the book).
void overlayReset();

const std::array<OverlaySlot, kOverlaySlots>& overlaySlots();
bool overlayTimerRunning();
