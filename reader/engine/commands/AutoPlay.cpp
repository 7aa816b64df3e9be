// Automatic play on timer slot 1 and the guard that a running play puts before every command.
#include "reader/engine/commands/AutoPlay.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QString>

#include <algorithm>

namespace {

// Bytes of plain text from textStart.
std::int64_t plainTextLength()
{
    const ViewerSettings& s = *engine().theSettings;
    if (s.textLength > 0)
        return s.textLength;
    return std::max<std::int64_t>(0, std::int64_t { s.bookSize } - s.textStart);
}

} // namespace

bool plainPageAtTextEnd()
{
    if (!engine().textBlockBuffer || !engine().pageStartPtr)
        return true;
    // A page not drawn yet has no end: measure it.
    if (!engine().pageEndPtr)
        engine().pageEndPtr = measurePage(engine().pageStartPtr);
    if (!engine().pageEndPtr)
        return true;
    return *engine().pageEndPtr == 0 || blockOffsetOf(engine().pageEndPtr) >= plainTextLength();
}

namespace {

PagePoint point(int x, int y)
{
    PagePoint p;
    p.x = static_cast<std::int16_t>(x);
    p.y = static_cast<std::int16_t>(y);
    return p;
}

void clearBar(ViewState& view)
{
    std::fill(std::begin(view.autoPlayBar), std::end(view.autoPlayBar), std::int16_t { 0 });
}

// The progress bar is drawn in XOR, so drawing it again erases it.
void xorBar(const ViewState& view)
{
    const int w = view.autoPlayBar[2];
    const int h = view.autoPlayBar[3];
    if (w <= 0 || h <= 0)
        return;
    const int x = view.autoPlayBar[0];
    const int y = view.autoPlayBar[1];
    paintPageRect(point(x, y), point(x + w - 1, y + h - 1),
        engine().currentTextColour ^ engine().currentBackgroundColour, kPaintXor);
}

void revealNextLine(ViewState& view)
{
    if (view.autoPlayLine == 0)
        currentDrawContext()->fillRect(
            0, 0, engine().viewWidth, engine().viewHeight, engine().currentBackgroundColour);
    const int lines = std::min<int>(engine().pageMetrics.linesPerPage, engine().lineTableCapacity);
    if (view.autoPlayLine >= 0 && view.autoPlayLine < lines && engine().pageEndPtr) {
        engine().pageStartPtr = engine().pageEndPtr;
        const std::ptrdiff_t used = engine().pageStartPtr - engine().textBlockBuffer;
        const BlockPlan plan = blockPlan();
        if (engine().blockLength - used < plan.textAhead && !blockHoldsTextEnd()) {
            // The line keeps the text before it that the layout looks back at.
            const std::int64_t offset = blockOffsetOf(engine().pageStartPtr);
            const std::int64_t from = std::max<std::int64_t>(offset - plan.forwardLookBack, 0);
            if (readTextBlock(from, textBlockBytes()) == 0)
                engine().pageStartPtr = engine().textBlockBuffer + (offset - from);
        }
        engine().pageEndPtr = drawOneLine(engine().pageStartPtr, view.autoPlayLine);
        computePagePosition();
    }
    ++view.autoPlayLine;
    if (view.autoPlayLine >= lines)
        view.autoPlayLine = 0;
}

// Moves the page image by `move` pixels against the reading direction, the freed strip filled
// with the background colour; the page area is the across extent of the lines.
void scrollPageImage(int move)
{
    const int across = engine().pageMetrics.pageAcross;
    switch (engine().theSettings->layoutMode) {
    case 0:
        blitPageImage(point(0, 0), point(across - 1, engine().viewHeight - 1), point(move, 0),
            engine().currentBackgroundColour);
        break;
    case 1:
        blitPageImage(point(engine().viewWidth - across, 0),
            point(engine().viewWidth - 1, engine().viewHeight - 1), point(-move, 0),
            engine().currentBackgroundColour);
        break;
    default:
        blitPageImage(point(0, engine().viewHeight - across),
            point(engine().viewWidth - 1, engine().viewHeight - 1), point(0, -move),
            engine().currentBackgroundColour);
        break;
    }
}

void scrollStep(ViewState& view)
{
    const int lineStep = std::max<int>(1, engine().pageMetrics.lineStep);
    int move = view.autoScrollStep;
    if (view.autoPlayPhase + move > lineStep) {
        move = lineStep - view.autoPlayPhase;
        view.autoPlayPhase = 0;
    } else if (view.autoPlayPhase + move == lineStep) {
        view.autoPlayPhase = 0;
    } else {
        view.autoPlayPhase += move;
    }
    scrollPageImage(move);
    // A whole line has scrolled: the page now starts one line later. The redraw of that step
    // lands every line where the scroll left it and fills in the line that came into view.
    // A step that had to re-read the block first is taken again, as the dispatcher does.
    if (view.autoPlayPhase == 0 && pageForward(1) == 0 && !engine().plainPageReady)
        pageForward(1);
}

void barStep(ViewState& view)
{
    view.autoPlayPhase += view.autoScrollStep;
    xorBar(view);
    const int phase = view.autoPlayPhase;
    switch (engine().theSettings->layoutMode) {
    case 0:
        view.autoPlayBar[0] = static_cast<std::int16_t>(engine().viewWidth - phase);
        view.autoPlayBar[1] = static_cast<std::int16_t>(engine().viewHeight - 2);
        view.autoPlayBar[2] = 12;
        view.autoPlayBar[3] = 2;
        break;
    case 1:
        view.autoPlayBar[0] = static_cast<std::int16_t>(phase);
        view.autoPlayBar[1] = 0;
        view.autoPlayBar[2] = 12;
        view.autoPlayBar[3] = 2;
        break;
    default:
        view.autoPlayBar[0] = static_cast<std::int16_t>(engine().viewWidth - 2);
        view.autoPlayBar[1] = static_cast<std::int16_t>(phase);
        view.autoPlayBar[2] = 2;
        view.autoPlayBar[3] = 12;
        break;
    }
    if (phase < engine().pageMetrics.pageAcross) {
        xorBar(view);
        return;
    }
    view.autoPlayPhase = 0;
    clearBar(view);
    dispatchCommand(cmdPageForward, 0);
    if (isAutoPlayRunning() && !openBook().autoPlayMayContinue())
        toggleAutoPlay();
}

// Closing the book: the play ends where it stands, nothing redrawn.
void stopForClose()
{
    if (!isAutoPlayRunning())
        return;
    ViewState& view = *engine().theViewState;
    stopEngineTimer(kAutoPlayTimerSlot);
    view.autoPlayRunning = 0;
    view.autoPlayLine = -1;
    view.autoPlayPhase = 0;
    clearBar(view);
}

// A step of more than one line holds the play's timer (kind 2 keeps its own pace) and starts
// its timing afresh afterwards.
void pauseForStep()
{
    if (isAutoPlayRunning() && engine().theViewState->autoPlayKind != kAutoPlayStructured)
        stopEngineTimer(kAutoPlayTimerSlot);
}

void resumeAfterStep()
{
    if (isAutoPlayRunning() && engine().theViewState->autoPlayKind != kAutoPlayStructured)
        restartAutoPlay();
}

void installNavigationHooks()
{
    AutoPlayHooks hooks;
    hooks.stop = stopForClose;
    hooks.pauseForStep = pauseForStep;
    hooks.resumeAfterStep = resumeAfterStep;
    setAutoPlayHooks(hooks);
}

} // namespace

AutoPlayTiming autoPlayTiming(int intervalMs, int kind)
{
    AutoPlayTiming timing;
    if (kind == kAutoPlayLines) {
        timing.intervalTicks = intervalMs / 10;
        return timing;
    }
    const int x = intervalMs / 10 - 10;
    if (x < 80) {
        timing.stepPx = 9 - x / 10;
        timing.intervalTicks = 3;
    } else {
        timing.stepPx = 1;
        timing.intervalTicks = (x - 80) / 4 + 3;
    }
    return timing;
}

bool isAutoPlayRunning()
{
    return engine().theViewState && engine().theViewState->autoPlayRunning != 0;
}

bool canAutoScroll()
{
    return true;
}

int toggleAutoPlay()
{
    if (!engine().theViewState || !engine().theSettings)
        return 1;
    ViewState& view = *engine().theViewState;
    if (view.autoPlayRunning) {
        stopEngineTimer(kAutoPlayTimerSlot);
        view.autoPlayRunning = 0;
        if (view.autoPlayKind == kAutoPlayLines) {
            // Back to the first line revealed on this page; a counter of 0 (nothing revealed yet,
            // or a page just completed) steps back nothing.
            const int back = std::max(0, view.autoPlayLine - 1);
            if (back == 0 || !pageBack(back))
                redrawPage(0);
        } else {
            redrawPage(0);
        }
        view.autoPlayLine = -1;
        view.autoPlayPhase = 0;
        clearBar(view);
        return 1;
    }
    if (view.autoPlayKind == kAutoPlayScroll && !canAutoScroll()) {
        frontEnd().showWarning(QStringLiteral("自動再生できません。"));
        return 1;
    }
    if (engine().theSettings->autoPlayInterval == 0)
        engine().theSettings->autoPlayInterval = kAutoPlayDefaultMs;
    if (view.autoPlayKind == kAutoPlayScroll && view.positionMarker.left >= 0) {
        updatePositionMarker(nullptr);
        view.positionMarker.left = -1;
    }
    installNavigationHooks();
    view.autoPlayLine = 0;
    view.autoPlayPhase = 0;
    clearBar(view);
    const AutoPlayTiming timing = autoPlayTiming(engine().theSettings->autoPlayInterval, view.autoPlayKind);
    view.autoScrollStep = timing.stepPx;
    startEngineTimer(kAutoPlayTimerSlot, timing.intervalTicks, autoPlayStep, 0);
    view.autoPlayRunning = 1;
    return 1;
}

void setAutoPlaySpeed(bool faster)
{
    if (!engine().theSettings)
        return;
    int& ms = engine().theSettings->autoPlayInterval;
    // An interval never set (or out of range from an old settings file) starts from the default.
    if (ms < kAutoPlayFastestMs || ms > kAutoPlaySlowestMs)
        ms = ms <= 0 ? kAutoPlayDefaultMs : std::clamp(ms, kAutoPlayFastestMs, kAutoPlaySlowestMs);
    if (faster)
        ms = ms < 200 ? kAutoPlayFastestMs : ms - 100;
    else
        ms = ms <= 1900 ? ms + 100 : kAutoPlaySlowestMs;
    restartAutoPlay();
}

void restartAutoPlay()
{
    if (!engine().theViewState || !engine().theSettings)
        return;
    ViewState& view = *engine().theViewState;
    if (!view.autoPlayRunning) {
        view.autoPlayLine = -1;
        view.autoPlayPhase = 0;
        clearBar(view);
        return;
    }
    stopEngineTimer(kAutoPlayTimerSlot);
    const AutoPlayTiming timing = autoPlayTiming(engine().theSettings->autoPlayInterval, view.autoPlayKind);
    view.autoScrollStep = timing.stepPx;
    startEngineTimer(kAutoPlayTimerSlot, timing.intervalTicks, autoPlayStep, 0);
}

void autoPlayStep(std::intptr_t)
{
    if (!engine().theViewState || !engine().theSettings || !engine().theViewState->autoPlayRunning)
        return;
    ViewState& view = *engine().theViewState;
    if (openBook().autoPlayAtEnd()) {
        toggleAutoPlay();
        return;
    }
    switch (view.autoPlayKind) {
    case kAutoPlayLines:
        revealNextLine(view);
        break;
    case kAutoPlayScroll:
        scrollStep(view);
        break;
    default:
        barStep(view);
        break;
    }
}

bool autoPlayCommandGuard(int code)
{
    if (!isAutoPlayRunning())
        return false;
    ViewState& view = *engine().theViewState;
    switch (code) {
    case cmdLineForward:
        setAutoPlaySpeed(true);
        return true;
    case cmdLineBack:
        setAutoPlaySpeed(false);
        return true;
    case cmdPageForwardKeepLine:
    case cmdHalfPageForward:
    case cmdAutoPlayLines:
    case cmdAutoScroll:
        toggleAutoPlay();
        return true;
    case cmdPageBack:
    case cmdPageForward:
        if (code == cmdPageBack && openBook().pageBackKeepsAutoPlay())
            return false;
        if (view.autoPlayKind != kAutoPlayLines) {
            view.autoPlayPhase = 0;
            xorBar(view);
            clearBar(view);
            return false;
        }
        toggleAutoPlay();
        return code == cmdPageForward;
    default:
        toggleAutoPlay();
        return false;
    }
}
