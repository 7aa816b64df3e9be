// The greyed rows of the image view's popups.
#include "reader/structured/zoom/ImageMenuChecks.h"

#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/zoom/ImageView.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr double kReserve = 1000000.0;
constexpr int kSmallestToShrink = 64;

// Whether `bytes` can be made free without touching the view's pictures or the fonts.
bool roomFor(const ImageViewState& view, double bytes)
{
    // A negative amount means that less memory is needed than is in use now. It is raised to 0, as
    // converting a negative double to an unsigned integer is undefined.
    const std::uint64_t request = bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
    return pageImageCache().ensureFreeMemory(request, true, view.full.get(), view.scaled.get(), false);
}

double shownPixels(const ImageViewState& view)
{
    return double(view.shown->image.width()) * double(view.shown->image.height());
}

// Counts the growth from the shown picture to a full screen at 4 bytes a pixel. A 1000 x 1000
// picture on a 600 x 800 view gives -2080000 + 1000000, which roomFor treats as 0.
bool fitDisabled(const ImageViewState& view)
{
    return !roomFor(
        view, (double(engine().viewWidth) * double(engine().viewHeight) - shownPixels(view)) * 4 + kReserve);
}

} // namespace

bool imageMenuItemDisabled(int item)
{
    const ImageViewState* view = imageView();
    // With no picture shown no row is greyed.
    if (!view || !view->shown)
        return false;
    const int w = view->shown->image.width();
    const int h = view->shown->image.height();
    switch (item) {
    case 1:
        // Both sides must be under 64 to forbid shrinking: 50 x 200 may still shrink.
        return !roomFor(*view, 0) || (w < kSmallestToShrink && h < kSmallestToShrink);
    case 2:
        return !roomFor(*view, shownPixels(*view) * 4 * 1.5 + kReserve) || w > 2 * engine().viewWidth
            || h > 2 * engine().viewHeight;
    case 3:
        return fitDisabled(*view);
    case 4:
        // The exact comparison works because setImageScale turns scales near 1 into exactly 1.0.
        return view->scale == 1.0;
    default:
        return false;
    }
}

bool zoomMenuItemDisabled(int item)
{
    static const double factors[] = { 3.0, 2.0, 1.5, 1.0, 0.75, 0.5 };
    const ImageViewState* view = imageView();
    // Keeps the table index in range; row 7 is answered before the table is used.
    if (!view || !view->shown || item <= 0 || item > 7)
        return false;
    if (item == 7)
        return fitDisabled(*view);
    const double f = factors[item - 1];
    // The factor applies to both sides, hence its square: 400 x 300 at 2.0 asks for 120000 * 4 * 4
    // + 1000000 = 2920000 bytes.
    return !roomFor(*view, shownPixels(*view) * 4 * f * f + kReserve);
}
