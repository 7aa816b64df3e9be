// The records of the reading engine's long-lived state: the view state and the work block made at
// engine start and freed at engine stop (it holds the settings record and the view state), the
// page geometry and what it asks of the layout, and the colour tables. The engine's context
// (ReaderEngine.h) holds them. Touched only on the GUI thread.
#pragma once

#include "reader/engine/state/EngineTypes.h"
#include "reader/engine/state/SettingsRecord.h"

#include <cstdint>

// Hard bounds of the page geometry, whatever the window: a 3840 x 2160 page with the smallest
// font offers about 550 lines of 360 characters, or 320 of 640.
inline constexpr int kMaxLinesPerPage = 2048;
inline constexpr int kMaxCharsPerLine = 4096;
inline constexpr int kPositionHistorySize = 8;
inline constexpr int kRegisteredFontCapacity = 32;
inline constexpr int kDisplayFontLimit = 9;
inline constexpr int kFontSlotNotLoaded = -1;
inline constexpr int kFontSlotFailed = -998;
inline constexpr int kEngineTimerSlots = 4;
inline constexpr int kSearchKeySize = 128;

struct PositionMarker {
    std::int16_t left = -1; // -1 = none
    std::int16_t top = 0;
    std::int16_t right = 0;
    std::int16_t bottom = 0;
};

struct EngineTimerSlot {
    std::int32_t reserved = 0;
    std::int32_t interval = 0; // ticks of 10 ms
    void (*callback)(std::intptr_t) = nullptr; // in use when set
    std::int32_t remaining = 0;
    std::intptr_t argument = 0;
};

struct ViewState {
    char searchKey[kSearchKeySize] = {};
    std::int32_t dialogResult = 0;
    // The percent dialog's position in percent, fraction and all: in, where the reader is; out, the
    // accepted value.
    float dialogPercent = 0.0f;
    const std::uint8_t* contentsSearchStart = nullptr; // into the block buffer; null = none
    std::int32_t savedSearchMode = 0;
    PositionMarker positionMarker;
    JumpSlot positionHistory[kPositionHistorySize]; // newest first; offset < 0 = empty
    RecentBookEntry* currentBookEntry = nullptr; // always &settings.recentBooks[0] when set
    std::int32_t autoPlayRunning = 0;
    std::int32_t autoPlayKind = 0;
    std::int16_t autoPlayBar[4] = {};
    std::int32_t autoPlayLine = -1;
    std::int32_t autoPlayPhase = 0;
    std::int32_t oneLineStep = 0;
    std::int32_t autoScrollStep = 1;
    // The head of the open plain-text book ends its lines with a bare LF. Only a note: every bare
    // LF of a block ends a line, whatever the rest of the file uses.
    std::int32_t bareLfText = 0;

    // Registry of display and external-character fonts: display fonts first, book fonts after.
    std::uint8_t fontTableBusy = 0;
    std::int16_t fontCount = -1; // registered fonts; -1 = display fonts not scanned yet
    std::int16_t displayFontCount = 0;
    // Indexed by the 1-based registered font number (entry 0 unused), so that every font choice
    // 1..32 lands inside the array: the registry slot, kFontSlotNotLoaded or kFontSlotFailed.
    std::int32_t fontHandles[kRegisteredFontCapacity + 1] = {};
    std::int16_t fontNativeSizes[kRegisteredFontCapacity + 1] = {};
    TecCatalogEntry fontCatalogue[kRegisteredFontCapacity]; // 0-based: font n at n - 1

    std::uint8_t imageViewMode = 0;
    std::uint8_t bookInfoMode = 0;
    std::uint8_t noRedraw = 0;

    std::uint16_t timerCount = 0;
    EngineTimerSlot timerSlots[kEngineTimerSlots];
    std::uint8_t tickRunning = 0;
    std::int32_t tickPeriod = 0; // 10 ms units; only the low byte counts

    std::uint8_t rotated = 0;
};

// One entry of the plain-text page's line table: where the line starts in the block buffer.
using LineStart = const std::uint8_t*;

struct EngineWorkBlock {
    ViewerSettings settings;
    ViewState view;
};

// Page geometry, recomputed after every display change.
struct PageMetrics {
    std::int16_t pageAcross = 0; // across the lines: frame width in vertical writing
    std::int16_t pageAlong = 0; // along a line
    std::int16_t linesPerPage = 1;
    std::int16_t charsPerLine = 1;
    std::int16_t lineStep = 0;
    std::int16_t charStep = 0;
};

// What the page geometry asks of the layout's tables and the text block, recomputed with it.
struct LayoutCapacity {
    int lines = 1; // line table entries and line-start ring entries: linesPerPage
    int rowCells = 1; // cells a composed row can hold: one per pixel along the line at most
    int pageTextBytes = 0; // text a full page can take: lines x characters x the widest cell
};
// Source bytes one cell may stand for: a cell holding two full-width characters ("！？", two
// full-width digits), or as many half-width letters as fit in a full-width cell.
inline constexpr int kWidestCellBytes = 4;

extern const std::uint32_t textColourTable[kTextColourCount];
extern const std::uint32_t backgroundColourTable[kBackgroundColourCount];

// True when `path` is a regular file that opens for reading.
bool fileExists(const char* path);
