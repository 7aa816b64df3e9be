// The reading engine's context: every value of the engine that lives longer than a call, in one
// object reached through engine(). The settings and view-state pointers point into the work block
// while the engine runs and are null before engine start and after engine stop; lineTableArea
// holds lineTableCapacity entries (linesPerPage since the last geometry recomputation), null while
// the engine is stopped. Engine start and stop fill it; the layers read and write their own
// fields. The drawing object itself belongs to the draw layer (currentDrawContext()). GUI thread
// only.
#pragma once

#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/EngineTypes.h"
#include "reader/engine/state/SettingsRecord.h"

#include <QString>

#include <cstdint>

class OpenBook;
struct RecordFileContext;
struct XmlReaderState;

struct ReaderEngine {
    // ---- The work block and the page
    EngineWorkBlock* engineWorkBlock = nullptr;
    ViewerSettings* theSettings = nullptr;
    ViewState* theViewState = nullptr;
    LineStart* lineTableArea = nullptr;
    int lineTableCapacity = 0;
    PageMetrics pageMetrics;
    LayoutCapacity layoutCapacity;
    int viewWidth = 0; // the page widget's size in pixels, set by the viewer frame
    int viewHeight = 0;

    // ---- The books, installed at engine start, and the one the open step chose
    OpenBook* plainTextBook = nullptr;
    OpenBook* structuredBook = nullptr;
    OpenBook* currentBook = nullptr;
    int plainBookOpen = 0;
    int bookLoadError = 0;
    int engineStopped = 0;

    // ---- The plain-text book's block of text and the page within it
    std::uint8_t* textBlockBuffer = nullptr;
    std::int32_t blockStart = 0; // file offset of the block's first byte
    std::int32_t blockLength = 0;
    const std::uint8_t* pageStartPtr = nullptr;
    const std::uint8_t* pageEndPtr = nullptr;
    std::int64_t pageIndicatorPosition = 0;
    std::int64_t pageIndicatorTotal = 0;

    // ---- Fonts and colours: the character cell of the current display font, set when the font
    // size is applied; the size asked of the font and the size it delivers (the native size of a
    // registered font); colours 0xRRGGBB.
    int fontCellWidth = 0;
    int fontCellHeight = 0;
    QString fontFamilyName;
    int requestedPixelSize = 16;
    int actualPixelSize = 16;
    int boldStyle = 0;
    std::uint32_t currentTextColour = 0x000000;
    std::uint32_t currentBackgroundColour = 0xFFFFFF;
    std::uint32_t currentMarkColour = 0x000000;

    // ---- Drawing: the one-character string drawChar builds; non-zero while the viewer frame
    // switches to or from full screen (begin and end of drawing do nothing); the page region the
    // last paint request named.
    QString drawCharScratch;
    int paintingSuspended = 0;
    int paintRegionFirst = 0;
    int paintRegionSecond = 0;

    // ---- The plain-text layout
    PlainLayoutState plainLayout;
    int plainPageReady = 1;

    // ---- Input
    EngineInputEvent engineInputEvent;
    int selectionState = selectionNone;

    // ---- The page geometry's recomputation, installed at engine start: the layers below it (a
    // font applied to the drawing, a book opened) ask for it through here.
    int (*recomputeGeometry)() = nullptr;
    void relayout()
    {
        if (recomputeGeometry)
            recomputeGeometry();
    }

    // ---- The record file being read or written, and the XML reader of structured-book text
    RecordFileContext* recordContext = nullptr;
    XmlReaderState* xmlReaderState = nullptr;
    bool xmlEncodingIsSjis = false;
};

namespace reader_engine_detail {
extern ReaderEngine instance;
} // namespace reader_engine_detail

// The engine's context. One per process; inline, so that a hot loop pays no call for it.
inline ReaderEngine& engine()
{
    return reader_engine_detail::instance;
}
