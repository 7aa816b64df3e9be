// The choice of the playing view's drawing size and the mapping between view and buffer.
#include "player/ui/playing/PlayingLayout.h"

#include "player/ui/playing/PanelWidget.h"

#include <algorithm>
#include <cmath>

namespace {

// The handheld's screens at scale 1: landscape, then portrait.
constexpr int kScreenWidth[2] = { 320, 240 };
constexpr int kScreenHeight[2] = { 240, 320 };

} // namespace

PlayingLayout PlayingLayout::choose(const QSize& view, const QSize& window, int scale)
{
    const int s = scale >= 2 ? 2 : 1;
    PlayingLayout layout;
    // A view of a handheld screen's width, no taller than that screen's playing area, is drawn
    // as it is: the skin's layout is anchored at the top and its background stretches.
    for (int o = 0; o < 2; ++o) {
        const int areaHeight = (kScreenHeight[o] - PanelWidget::Height) * s;
        if (view.width() == kScreenWidth[o] * s && view.height() > 0 && view.height() <= areaHeight) {
            layout.screen_ = QSize(kScreenWidth[o] * s, kScreenHeight[o] * s);
            layout.buffer_ = view;
            layout.target_ = QRect(QPoint(0, 0), view);
            return layout;
        }
    }
    const int o = window.width() < window.height() ? 1 : 0;
    layout.screen_ = QSize(kScreenWidth[o] * s, kScreenHeight[o] * s);
    layout.buffer_ = QSize(kScreenWidth[o] * s, (kScreenHeight[o] - PanelWidget::Height) * s);
    if (view.width() <= 0 || view.height() <= 0)
        return layout; // nothing shows; the target stays empty
    const double factor = std::min(
        double(view.width()) / layout.buffer_.width(), double(view.height()) / layout.buffer_.height());
    const int width = std::max(1, int(std::lround(layout.buffer_.width() * factor)));
    const int height = std::max(1, int(std::lround(layout.buffer_.height() * factor)));
    layout.target_ = QRect((view.width() - width) / 2, (view.height() - height) / 2, width, height);
    return layout;
}

QPoint PlayingLayout::toBuffer(const QPointF& viewPoint) const
{
    if (isDirect())
        return viewPoint.toPoint();
    if (target_.isEmpty())
        return QPoint(-1, -1);
    const double x = (viewPoint.x() - target_.x()) * buffer_.width() / target_.width();
    const double y = (viewPoint.y() - target_.y()) * buffer_.height() / target_.height();
    return QPoint(int(std::floor(x)), int(std::floor(y)));
}

QRect PlayingLayout::toView(const QRect& bufferRect) const
{
    if (isDirect())
        return bufferRect;
    if (target_.isEmpty() || bufferRect.isEmpty())
        return QRect();
    const double fx = double(target_.width()) / buffer_.width();
    const double fy = double(target_.height()) / buffer_.height();
    const QRectF mapped(target_.x() + bufferRect.x() * fx, target_.y() + bufferRect.y() * fy,
        bufferRect.width() * fx, bufferRect.height() * fy);
    return mapped.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(target_);
}
