// The position bar on the viewer frame: shows where the page lies in the book, jumps to any
// fraction of it when dragged and turns its arrow buttons into one-line steps. GUI thread only.
//
// Holding: the frame shows every layout mode upright (ViewFrame.h), so on the desktop the bar
// stands at the right edge while lines are vertical on screen (modes 0 and 2) and lies at the
// bottom edge while they are horizontal (modes 1 and 3), and always runs forwards. The mapping
// helpers still take `backwards` for a bar that runs against the reading direction.
#pragma once

#include <QRect>
#include <QScrollBar>
#include <QSize>

#include <cstdint>

// The bar's range for a book of `total` bytes on a page of linesPerPage x charsPerLine cells.
struct ScrollRange {
    bool valid = false; // false: no book length yet, the range stays unset
    int minimum = 0;
    int maximum = 0;
    int pageStep = 0;
};
ScrollRange scrollRangeFor(std::int64_t total, int linesPerPage, int charsPerLine);

// Where the bar goes on a frame of `frameSize` for `layoutMode` (bar width `barWidth`), and
// whether it stands vertically.
QRect scrollBarGeometry(int layoutMode, QSize frameSize, int barWidth);
bool scrollBarIsVertical(int layoutMode);
// On the desktop the bar never runs backwards (see above).
bool scrollBarRunsBackwards(int layoutMode);

// What a value the user chose means: the end of the book (command 2) or a jump to a fraction.
struct ScrollTarget {
    bool toEnd = false;
    double fraction = 0.0;
};
ScrollTarget scrollTargetFor(int value, const ScrollRange& range, std::int64_t total, bool backwards);

// Set when a book is opened, cleared once the range has been set up from it.
extern int rangeSetUpPending;

class MyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit MyScrollBar(QWidget* frame);

    // Range and steps from the open book.
    void setUpRange();
    // Geometry and visibility for the current layout.
    void refresh();
    // The page position (bytes from the start of the text) the engine computed.
    void setPosition(std::int64_t position);
    // Forces a geometry update at the next refresh (after opening a book or a resize).
    void markForRefresh() { needsRefresh_ = true; }
    std::int64_t total() const { return total_; }
    bool isLineStepPending() const { return lineStepPending_; }

public slots:
    void evNext(int value);
    void nextL();
    void prevL();

private:
    void onAction(int action);

    int shownLayoutMode_ = -1;
    int lastLayoutMode_ = -1;
    bool lastShown_ = false;
    int lastValue_ = -1;
    int lastCells_ = 0;
    std::int64_t total_ = 0;
    bool needsRefresh_ = true;
    bool settingValue_ = true; // until the first refresh
    bool lineStepPending_ = false;
    bool stepWillMove_ = true; // the arrow step being handled will change the value
};

extern MyScrollBar* viewScrollBar;
