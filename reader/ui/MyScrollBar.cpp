// The position bar: its range from the book, its placement by layout mode, and what a drag or an
// arrow click asks of the engine.
#include "reader/ui/MyScrollBar.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/FrontEndBridgeImpl.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include <algorithm>
#include <limits>

int rangeSetUpPending = 0;
MyScrollBar* viewScrollBar = nullptr;

namespace {

// Two pages of cells when the page holds none yet.
constexpr int kFallbackStep = 120;
// The page step is at least this fraction of the book.
constexpr double kMinimumStepFraction = 0.1;

int clampToInt(std::int64_t value)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The length the bar spans: a plain-text book's text from textStart to its end, the same span
// the fraction jump divides; a structured book's text as its page indicator counts it.
std::int64_t bookTotal()
{
    if (!viewerSettings())
        return 0;
    return openBook().indicatorLength();
}

} // namespace

ScrollRange scrollRangeFor(std::int64_t total, int linesPerPage, int charsPerLine)
{
    ScrollRange range;
    std::int64_t step = 2LL * linesPerPage * charsPerLine;
    if (step <= 0)
        step = kFallbackStep;
    const std::int64_t firstStep = step;
    if (total <= 0)
        return range;
    if (static_cast<double>(step) / static_cast<double>(total) <= kMinimumStepFraction)
        step = static_cast<std::int64_t>(static_cast<double>(total) * kMinimumStepFraction);
    range.valid = true;
    range.minimum = 0;
    range.maximum = clampToInt(total - firstStep / 2);
    range.pageStep = clampToInt(step);
    return range;
}

bool scrollBarIsVertical(int layoutMode)
{
    return layoutMode == 0 || layoutMode == 2;
}

bool scrollBarRunsBackwards(int)
{
    return false;
}

QRect scrollBarGeometry(int layoutMode, QSize frameSize, int barWidth)
{
    const int w = frameSize.width();
    const int h = frameSize.height();
    if (scrollBarIsVertical(layoutMode))
        return QRect(w - barWidth, 0, barWidth, h);
    return QRect(0, h - barWidth, w, barWidth);
}

ScrollTarget scrollTargetFor(int value, const ScrollRange& range, std::int64_t total, bool backwards)
{
    ScrollTarget target;
    const double f = total > 0 ? static_cast<double>(value) / static_cast<double>(total) : 0.0;
    if (backwards) {
        if (value <= range.minimum)
            target.toEnd = true;
        else
            target.fraction = 1.0 - f;
    } else {
        if (value >= range.maximum)
            target.toEnd = true;
        else
            target.fraction = f;
    }
    return target;
}

MyScrollBar::MyScrollBar(QWidget* frame)
    : QScrollBar(Qt::Vertical, frame)
{
    setTracking(false);
    connect(this, &QAbstractSlider::actionTriggered, this, &MyScrollBar::onAction);
    connect(this, &QAbstractSlider::valueChanged, this, &MyScrollBar::evNext);
}

void MyScrollBar::onAction(int action)
{
    // The position has moved but the value not yet. At either end of the range it does not move,
    // no value change follows, and the next drag must not be taken for this step's echo.
    stepWillMove_ = sliderPosition() != value();
    if (action == QAbstractSlider::SliderSingleStepAdd)
        nextL();
    else if (action == QAbstractSlider::SliderSingleStepSub)
        prevL();
    stepWillMove_ = true;
}

void MyScrollBar::setUpRange()
{
    total_ = bookTotal();
    const ScrollRange range = scrollRangeFor(
        total_, engineView().pageMetrics.linesPerPage, engineView().pageMetrics.charsPerLine);
    if (!range.valid)
        return;
    const bool wasSetting = settingValue_;
    settingValue_ = true;
    setRange(range.minimum, range.maximum);
    setPageStep(range.pageStep);
    settingValue_ = wasSetting;
    rangeSetUpPending = 0;
}

void MyScrollBar::refresh()
{
    settingValue_ = true;
    if (rangeSetUpPending)
        setUpRange();
    const int cells = engineView().pageMetrics.linesPerPage * engineView().pageMetrics.charsPerLine;
    if (cells == 0 || !viewerSettings())
        return;
    const int layoutMode = viewerSettings()->layoutMode;
    const bool shown = viewerSettings()->scrollBarShown != 0;
    if (!shown) {
        hide();
    } else if (needsRefresh_ || shown != lastShown_ || layoutMode != lastLayoutMode_ || cells != lastCells_) {
        needsRefresh_ = false;
        shownLayoutMode_ = layoutMode;
        setOrientation(scrollBarIsVertical(layoutMode) ? Qt::Vertical : Qt::Horizontal);
        if (parentWidget())
            setGeometry(scrollBarGeometry(layoutMode, parentWidget()->size(), scrollBarWidth()));
        show();
    }
    lastLayoutMode_ = layoutMode;
    lastShown_ = shown;
    lastCells_ = cells;
    settingValue_ = false;
}

void MyScrollBar::setPosition(std::int64_t position)
{
    settingValue_ = true;
    // The range first: the first position of a newly opened book must be read against that
    // book's length, not the previous one's.
    setUpRange();
    const bool backwards = viewerSettings() && scrollBarRunsBackwards(viewerSettings()->layoutMode);
    const int shownValue = clampToInt(backwards ? total_ - position : position);
    setValue(shownValue);
    lastValue_ = value();
    // Setting the value moved the slider too, so an arrow step being carried out sends no later
    // value change of its own.
    lineStepPending_ = false;
    settingValue_ = false;
}

void MyScrollBar::nextL()
{
    lineStepPending_ = stepWillMove_;
    const bool backwards = viewerSettings() && scrollBarRunsBackwards(viewerSettings()->layoutMode);
    engineCommand(backwards ? cmdLineBack : cmdLineForward);
}

void MyScrollBar::prevL()
{
    lineStepPending_ = stepWillMove_;
    const bool backwards = viewerSettings() && scrollBarRunsBackwards(viewerSettings()->layoutMode);
    engineCommand(backwards ? cmdLineForward : cmdLineBack);
}

void MyScrollBar::evNext(int v)
{
    closeActivePopup();
    if (settingValue_ || !viewerSettings() || !viewState() || !viewerSettings()->scrollBarShown)
        return;
    if (!openBook().pagesFromTextBlock() && total_ <= 0)
        return;
    if (lineStepPending_) {
        lineStepPending_ = false;
        return;
    }
    if (v == lastValue_)
        return;
    lastValue_ = v;
    restartAutoPlayBar();
    ScrollRange range;
    range.minimum = minimum();
    range.maximum = maximum();
    const ScrollTarget target
        = scrollTargetFor(v, range, total_, scrollBarRunsBackwards(viewerSettings()->layoutMode));
    if (target.toEnd)
        engineCommand(cmdGoEnd);
    else
        jumpToFraction(target.fraction);
}
