// Picture sizes.
#include "reader/structured/image/ImageSizing.h"

#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>

namespace {

constexpr int kBarRoom = 30;
constexpr int kSmallLong = 336;
constexpr int kSmallShort = 256;

} // namespace

ImageViewRules currentImageViewRules()
{
    ImageViewRules rules;
    if (engine().theSettings) {
        rules.magnification = std::max<int>(1, engine().theSettings->imageEnlarge);
        rules.fit = engine().theSettings->fitMode != 1;
    }
    // Width and height are taken only as a pair; otherwise the 480 by 640 defaults stand.
    if (engine().viewWidth > 0 && engine().viewHeight > 0) {
        rules.viewWidth = engine().viewWidth;
        rules.viewHeight = engine().viewHeight;
    }
    rules.sideways = isLandscapeHold();
    const bool rotated = engine().theViewState && engine().theViewState->rotated != 0;
    // True when the view is rotated in a portrait hold, or neither rotated nor in a portrait hold.
    rules.smallBoxUpright = rotated == isPortraitHold();
    return rules;
}

void fitImageToView(const ImageViewRules& rules, int width, int height, int* targetWidth, int* targetHeight)
{
    if (!rules.fit || width <= 0 || height <= 0)
        return;
    // A 480 by 640 view leaves room for 480 by 610 upright and 640 by 450 sideways; the bars
    // always cost height.
    const int roomWidth = rules.sideways ? rules.viewHeight : rules.viewWidth;
    const int roomHeight = (rules.sideways ? rules.viewWidth : rules.viewHeight) - kBarRoom;
    if (width <= roomWidth && height <= roomHeight)
        return;
    // The smaller ratio keeps the proportions: 960 by 1000 in a room of 480 by 610 uses 0.5 and
    // gives 480 by 500. The floor of 1 below keeps very thin pictures from vanishing.
    const double factor
        = std::min(static_cast<double>(roomWidth) / width, static_cast<double>(roomHeight) / height);
    *targetWidth = std::max(1, static_cast<int>(width * factor));
    *targetHeight = std::max(1, static_cast<int>(height * factor));
}

bool isSmallImage(const ImageViewRules& rules, int width, int height)
{
    const int boxWidth = rules.smallBoxUpright ? kSmallLong : kSmallShort;
    const int boxHeight = rules.smallBoxUpright ? kSmallShort : kSmallLong;
    return width <= boxWidth && height <= boxHeight;
}

std::int16_t clampSide(long long side)
{
    // Without the clamp a side of 40000 would wrap to -25536; it becomes 32767 instead.
    return static_cast<std::int16_t>(std::clamp<long long>(side, -32768, 32767));
}
