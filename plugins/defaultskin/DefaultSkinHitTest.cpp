// The skin's hit tests (taps to button ids and seek positions) and its text-cutting rule.
#include "plugins/defaultskin/DefaultSkin.h"

#include <QPoint>

#include <algorithm>

using namespace skinlayout;

namespace {

// Play-area buttons tested before the rating zones, in this order.
struct AreaButton {
    int id;
    AreaRect rect;
};
constexpr AreaButton kAreaButtons[] = {
    { 8, AreaProgress },
    { 9, AreaComment },
    { 10, AreaNextTitle1 },
    { 11, AreaNextTitle2 },
    { 12, AreaNextTitle3 },
};
constexpr int kEffectImageButton = 18;

int cutWeight(QChar c)
{
    return c.unicode() < 0x100 ? 1 : 2;
}

} // namespace

int DefaultSkin::getButton(int area, const QPoint& point)
{
    if (area != 0) {
        for (int id = 0; id < kPanelButtonCount; ++id)
            if (panelButtonRect(id).contains(point))
                return id;
        return -1;
    }
    for (const AreaButton& button : kAreaButtons)
        if (areaRect(button.rect).contains(point))
            return button.id;
    // The rating zones: five zones of the scaled mark width, stepped by the unscaled width; all
    // of them cycle the rating alike. Tested from id 17 (left) to 13.
    const QRect rating = areaRect(AreaRating);
    const int step = kAreaRects[orientation()][AreaRating].w + 1;
    for (int zone = 0; zone < 5; ++zone) {
        const QRect hit(rating.x() + (zone - 1) * step, rating.y(), rating.width(), rating.height());
        if (hit.contains(point))
            return 17 - zone;
    }
    if (effectOn_ && areaRect(AreaEffectImage).contains(point))
        return kEffectImageButton;
    return -1;
}

int DefaultSkin::getProgressPos(int area, const QPoint& point)
{
    if (area == 1)
        return -1;
    const LayoutRect& bar = kAreaRects[orientation()][AreaProgress];
    const int left = xOffset_ + scale_ * bar.x;
    const int right = xOffset_ + scale_ * (bar.x + bar.w);
    const int x = point.x();
    if (x < left || x > right)
        return -1;
    const int halfKnob = knobWidth_ / 2;
    if (x <= left + halfKnob)
        return 0;
    if (x >= right - halfKnob)
        return 1000;
    return (x - left - halfKnob) * 1000 / (right - left - knobWidth_);
}

int DefaultSkin::getStrCutLength(const QString& text, int width, int back)
{
    int used = 0;
    int passing = 0; // the first character past `width`
    for (; passing < text.size(); ++passing) {
        used += cutWeight(text.at(passing));
        if (used > width)
            break;
    }
    if (passing == text.size())
        return -1;
    int keep = passing - 1;
    if (back > 0) {
        int freed = 0;
        int step = passing;
        while (true) {
            freed += cutWeight(text.at(step));
            if (freed >= back || step == 0)
                break;
            --step;
        }
        keep = step - 1;
    }
    // A text whose first character is already too wide keeps nothing; -1 would claim it fits.
    keep = std::max(keep, 0);
    if (keep > 0 && text.at(keep).isLowSurrogate())
        --keep;
    return keep;
}
