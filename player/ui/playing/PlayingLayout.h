// Where the playing view draws. The skin lays its elements out for the handheld's screens only
// (320 x 240 or 240 x 320, doubled at scale 2). A view as wide as one of those screens draws
// into a buffer of its own size, one to one. Any other view (an ordinary desktop window) draws
// the playing area of a handheld screen of the window's orientation into a buffer of that size,
// which is then painted scaled to fit the view, centred, aspect kept, so that nothing is cut off
// or pushed out of place; taps are mapped back into the buffer's coordinates.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

class PlayingLayout {
public:
    // `view` is the playing view's size, `window` its top-level window's (for the orientation),
    // `scale` the screen's resolution scale (1, or 2 above).
    static PlayingLayout choose(const QSize& view, const QSize& window, int scale);

    // The handheld screen the skin is told about.
    QSize screen() const { return screen_; }
    // The size the skin draws into.
    QSize buffer() const { return buffer_; }
    // Where the buffer shows in the view.
    QRect target() const { return target_; }
    // True when the buffer is the view, one to one.
    bool isDirect() const { return target_ == QRect(QPoint(0, 0), buffer_); }

    // A point of the view in buffer coordinates (outside the buffer when outside the target).
    QPoint toBuffer(const QPointF& viewPoint) const;
    // The view's pixels a rectangle of the buffer covers, with a pixel of margin for smoothing.
    QRect toView(const QRect& bufferRect) const;

    bool operator==(const PlayingLayout& other) const
    {
        return screen_ == other.screen_ && buffer_ == other.buffer_ && target_ == other.target_;
    }
    bool operator!=(const PlayingLayout& other) const { return !(*this == other); }

private:
    QSize screen_;
    QSize buffer_;
    QRect target_;
};
