// The enlarged-image view: opening and closing, zoom commands, clamping, drawing and input.
#include "reader/structured/zoom/ImageView.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/KeyCodes.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/xml/DocNode.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/links/CharIdActions.h"
#include "reader/structured/links/PageLinks.h"
#include "reader/structured/zoom/ImageMenuChecks.h"

#include <QFont>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Set while the view is open. The pointer that imageView() hands out dies when the view is closed,
// discarded or replaced.
std::unique_ptr<ImageViewState> theView;
// The screen outside the view, put back when it closes.
int savedScrollBarSetting = 0;
// Written by switchScreenForView and read back by closeImageView and screenBeforeImageView.
bool savedFullScreen = false;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr int kLabelPixelSize = 24;
constexpr int kLabelHalfWidth = 50;
constexpr std::int64_t kScalingReserve = 1000000;

int pictureWidth(const PageImage& image)
{
    return image.image.width();
}

int pictureHeight(const PageImage& image)
{
    return image.image.height();
}

// Leaves the origin and `scaled` as they are; setImageScale drops the scaled copy itself.
void showFullSize(ImageViewState& view)
{
    view.shown = view.full;
    view.width = pictureWidth(*view.full);
    view.height = pictureHeight(*view.full);
    view.scale = 1.0;
}

bool inCloseBox(int x, int y)
{
    // The box sits in the right-hand corner at the bottom of the page, or at the top in a
    // landscape holding. It must agree with the place where drawCloseBox paints it.
    if (x < engine().viewWidth - kImageViewCloseBox)
        return false;
    return isLandscapeHold() ? y <= kImageViewCloseBox : y >= engine().viewHeight - kImageViewCloseBox;
}

// The scroll bar goes and the window fills the screen while the view is shown.
void switchScreenForView()
{
    frontEnd().hideScrollBar();
    if (!engine().theSettings)
        return;
    // Both values are saved before they are overwritten. Without settings nothing is saved, and
    // closeImageView then restores nothing either.
    savedScrollBarSetting = engine().theSettings->scrollBarShown;
    savedFullScreen = engine().theSettings->fullScreen != 0;
    engine().theSettings->scrollBarShown = 0;
    // The front end offers a toggle, so calling it when the window already fills the screen would
    // take it out of full screen.
    if (!savedFullScreen)
        frontEnd().toggleFullScreen();
}

// The label's corner is stored in the view as well as used for drawing, because
// imageViewPointerEvent compares a tap with it.
void drawZoomLabel(ImageViewState& view, DrawContext& dc)
{
    const int w = engine().viewWidth;
    const int h = engine().viewHeight;
    const bool landscape = isLandscapeHold();
    if (landscape) {
        // On a 600 x 800 view the box covers x 576 to 600 and y 350 to 450. The stored corner is
        // (576, 450), the lower end, from which the turned text runs up to y 350.
        view.labelX = w - kLabelPixelSize;
        view.labelY = h / 2 + kLabelHalfWidth;
        dc.fillRect(
            w - kLabelPixelSize, h / 2 - kLabelHalfWidth, kLabelPixelSize, 2 * kLabelHalfWidth, kWhite);
    } else {
        view.labelX = w / 2 - kLabelHalfWidth;
        view.labelY = h - kLabelPixelSize;
        dc.fillRect(
            w / 2 - kLabelHalfWidth, h - kLabelPixelSize, 2 * kLabelHalfWidth, kLabelPixelSize, kWhite);
    }
    QPainter* painter = dc.painter();
    // Without a painter the white box stays empty, but the label's place is already stored for the
    // taps.
    if (!painter)
        return;
    QFont font(QStringLiteral("lcfont"));
    font.setPixelSize(kLabelPixelSize);
    font.setWeight(QFont::Normal);
    const QString text = QString::asprintf("「%3.0f％」", view.scale * 100.0);
    painter->save();
    painter->setFont(font);
    painter->setPen(rgbToColor(kBlack));
    // The box spans the label's extent along the text; the text starts at its far end in a
    // landscape holding, where it runs up the page so that it reads upright once turned.
    const QRect box(0, 0, 2 * kLabelHalfWidth, kLabelPixelSize);
    if (landscape) {
        painter->translate(view.labelX, view.labelY);
        // Turning by -90 degrees sends the text's direction up the page and its height to the
        // right, so the upright box of 100 x 24 lands on the rectangle filled above.
        painter->rotate(-90);
    } else {
        painter->translate(view.labelX, view.labelY);
    }
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

void drawCloseBox(DrawContext& dc)
{
    const int w = engine().viewWidth;
    const int top = isLandscapeHold() ? 0 : engine().viewHeight - kImageViewCloseBox;
    const int left = w - kImageViewCloseBox;
    dc.fillRect(left, top, kImageViewCloseBox, kImageViewCloseBox, kWhite);
    dc.drawRect(left, top, kImageViewCloseBox, kImageViewCloseBox, kBlack);
    // A box that starts at w minus its size has its last pixel at w - 1, so the diagonals end
    // there.
    dc.drawLine(left, top, w - 1, top + kImageViewCloseBox - 1, kBlack);
    dc.drawLine(left, top + kImageViewCloseBox - 1, w - 1, top, kBlack);
}

// Codes that set or multiply the zoom; false for any other.
bool zoomForCode(int code, double current, double* scale, bool* centre, bool* fit)
{
    *centre = false;
    *fit = false;
    // Codes 89 and 90 multiply the current scale: from 2.0 they give 2.5 and 1.5. The others set
    // it outright.
    switch (code) {
    case 89:
        *scale = current * 1.25;
        return true;
    case 90:
        *scale = current * 0.75;
        *centre = true;
        return true;
    // `scale` is not written here; execImageViewCommand works it out from the full picture and the
    // view size.
    case 91:
        *fit = true;
        return true;
    case 92:
        *scale = 1.0;
        return true;
    case 117:
        *scale = 3.0;
        *centre = true;
        return true;
    case 118:
        *scale = 2.0;
        *centre = true;
        return true;
    case 119:
        *scale = 1.5;
        *centre = true;
        return true;
    case 121:
        *scale = 0.75;
        *centre = true;
        return true;
    case 122:
        *scale = 0.5;
        *centre = true;
        return true;
    default:
        return false;
    }
}

} // namespace

ImageViewState* imageView()
{
    return theView.get();
}

// Adjusts the origin in two stages. The first keeps at least a margin's width of the picture in
// view; the second closes gaps wider than the margin. A picture that fits between the margins ends
// up wholly between them, while a larger one can be dragged until its edge stands one margin
// inside the view.
void clampImageOrigin(int* px, int* py, int w, int h, int viewW, int viewH)
{
    const int m = kImageViewMargin;
    int x = *px;
    int y = *py;
    if (x > viewW - m)
        x = viewW - m;
    if (y > viewH - m)
        y = viewH - m;
    if (x + w < m)
        x = m - w;
    if (y + h < m)
        y = m - h;
    // The picture is too far right. With margin 20, view width 600, picture width 400 and x 300,
    // the right edge at 700 passes 580, so x becomes max(20, 180) = 180. A width of 590 gives
    // max(20, -10) = 20.
    if (x > m && x + w > viewW - m)
        x = std::max(m, viewW - m - w);
    if (y > m && y + h > viewH - m)
        y = std::max(m, viewH - m - h);
    // The mirror case, too far left. A 900 wide picture at -400 ends at 500, short of 580, so x
    // becomes min(20, -320) = -320 and its right edge lands on 580.
    if (x < m && x + w < viewW - m)
        x = std::min(m, viewW - m - w);
    if (y < m && y + h < viewH - m)
        y = std::min(m, viewH - m - h);
    *px = x;
    *py = y;
}

bool createImageView(const PageImagePtr& image, const ImagePlacement* placement)
{
    // The view state is needed below for the mode flag, so nothing is created without it.
    if (!image || image->image.isNull() || !engine().theViewState)
        return false;
    auto view = std::make_unique<ImageViewState>();
    view->full = image;
    showFullSize(*view);
    if (placement) {
        view->originX = placement->x;
        view->originY = placement->y;
        view->width = placement->width;
        view->height = placement->height;
    } else {
        const int w = view->width;
        const int h = view->height;
        // A picture wider than the screen shows its left part first, or its right part in a
        // landscape holding: 1000 on 600 gives -400. A narrower one is centred by the next step.
        view->originX = isLandscapeHold() ? engine().viewWidth - w : 0;
        if (w < engine().viewWidth)
            view->originX = (engine().viewWidth - w) / 2;
        view->originY = h < engine().viewHeight ? (engine().viewHeight - h) / 2 : 0;
    }
    theView = std::move(view);
    engine().theViewState->imageViewMode = 1;
    return true;
}

bool openImageView(const DocNode* node, const ImagePlacement* placement)
{
    frontEnd().processPendingEvents();
    if (!node)
        return false;
    const char* source = findAttribute(node, "src", "s");
    const int type = imageTypeOf(node);
    if (!source || !*source || type == kImageNone)
        return false;
    // The checks that need no picture come before this, so their returns have no timers to resume.
    // After a successful opening the timers stay paused until closeImageView.
    pauseEngineTimers();
    const PageImageCacheEntry* entry
        = pageImageCache().load(type, source, -1, -1, false, true, false, currentImageContext());
    // Keep the picture alive on our own: a later eviction must not take it from the view.
    const PageImagePtr image = entry ? entry->image : nullptr;
    if (!image || image->image.isNull() || !createImageView(image, placement)) {
        resumeEngineTimers();
        return false;
    }
    // A move of nothing still clamps the starting origin before drawing.
    drawImageView(0, 0);
    return true;
}

bool openImageViewAtPointer(int x, int y)
{
    if (theView || (engine().theViewState && engine().theViewState->bookInfoMode))
        return false;
    const LinkArea* area = findLinkAreaAt(shownPageRegions(), x, y);
    if (!area)
        return false;
    // An area's size reaches its last pixel (its bounds are inclusive): the picture is one more.
    const ImagePlacement placement { area->x, area->y, area->width + 1, area->height + 1 };
    if (!openImageView(area->node, &placement))
        return false;
    // A move that follows without a new press is then measured from the point that opened the
    // view.
    theView->lastX = x;
    theView->lastY = y;
    // Done after the view has opened, so a failed opening leaves the scroll bar and the window
    // alone.
    switchScreenForView();
    return true;
}

bool openImageViewForCurrentObject()
{
    const StructuredBookState* state = bookState();
    if (theView || !state || !state->currentObjectNode)
        return false;
    // No placement is given, so the picture starts at full size, centred on each side where it is
    // smaller than the screen.
    if (!openImageView(state->currentObjectNode, nullptr))
        return false;
    switchScreenForView();
    return true;
}

void closeImageView()
{
    // The mode is cleared even when no view is held, so the flag cannot outlive the view.
    if (engine().theViewState)
        engine().theViewState->imageViewMode = 0;
    if (!theView)
        return;
    // The view goes before the page is redrawn, so code run by the redraw already finds
    // imageView() null.
    theView.reset();
    redrawPage(0);
    resumeEngineTimers();
    if (engine().theSettings) {
        engine().theSettings->scrollBarShown = savedScrollBarSetting;
        if (savedScrollBarSetting)
            frontEnd().showScrollBar();
        // Undoes the toggle of switchScreenForView, which was made under the same condition.
        if (!savedFullScreen)
            frontEnd().toggleFullScreen();
    }
}

bool screenBeforeImageView(std::int32_t* scrollBar, std::int32_t* fullScreen)
{
    // The outputs are untouched on false. The saved values can be asked for while the view exists,
    // so call this before discardImageView.
    if (!theView)
        return false;
    *scrollBar = savedScrollBarSetting;
    *fullScreen = savedFullScreen ? 1 : 0;
    return true;
}

void discardImageView()
{
    if (!theView)
        return;
    // Unlike closeImageView this draws nothing, resumes no timers and leaves the screen settings
    // as the view set them.
    theView.reset();
    if (engine().theViewState)
        engine().theViewState->imageViewMode = 0;
}

void setImageScale(double scale)
{
    ImageViewState* view = theView.get();
    if (!view)
        return;
    // Scales close to 1 become the full picture at exactly 1.0. Code 89 followed by 90 from 1.0
    // gives 1.25 * 0.75 = 0.9375, which ends here.
    if (scale > 0.9 && scale < 1.1) {
        view->scaled.reset();
        showFullSize(*view);
        return;
    }
    view->scaled.reset();
    // Each zoom starts from the full picture and not from the shown copy, so repeated zooming does
    // not add up scaling losses.
    const PageImage& full = *view->full;
    const std::uint64_t need = std::uint64_t(pictureWidth(full)) * std::uint64_t(pictureHeight(full)) * 4
        + std::uint64_t(kScalingReserve);
    PageImagePtr copy;
    if (pageImageCache().ensureFreeMemory(need, true, view->full.get(), nullptr, true))
        copy = scalePageImage(full, scale, scale);
    // Too little memory or a failed scaling falls back to the full size with a warning, so
    // `shown`, the size and the scale still agree.
    if (!copy || copy->image.isNull()) {
        showFullSize(*view);
        frontEnd().showWarningUnlessSilent(QStringLiteral("動作メモリが足りません"), 3);
        return;
    }
    view->scaled = copy;
    view->shown = copy;
    view->width = pictureWidth(*copy);
    view->height = pictureHeight(*copy);
    view->scale = scale;
}

void drawImageView(int dx, int dy)
{
    ImageViewState* view = theView.get();
    DrawContext* dc = currentDrawContext();
    if (!view || !dc || !view->shown)
        return;
    const int w = engine().viewWidth;
    const int h = engine().viewHeight;
    view->originX += dx;
    view->originY += dy;
    // The clamped origin is written back to the view, so dragging past the limit does not build up
    // a distance that must be dragged back.
    clampImageOrigin(&view->originX, &view->originY, view->width, view->height, w, h);
    const int x = view->originX;
    const int y = view->originY;
    dc->begin();
    dc->drawImage(x, y, view->shown->image);
    // The bands the picture leaves uncovered.
    const int right = x + view->width;
    const int bottom = y + view->height;
    // Each band is tested before filling, so no rectangle of zero or negative size is passed on
    // when the picture reaches past that edge.
    if (y > 0)
        dc->fillRect(0, 0, w, y, kWhite);
    if (bottom < h)
        dc->fillRect(0, bottom, w, h - bottom, kWhite);
    if (x > 0)
        dc->fillRect(0, 0, x, h, kWhite);
    if (right < w)
        dc->fillRect(right, 0, w - right, h, kWhite);
    // The label and the close box come last because they lie over the picture and the bands.
    drawZoomLabel(*view, *dc);
    drawCloseBox(*dc);
    dc->end(true);
}

// Returns 1 when there is no view or the command closed it, and 0 while the view stays open.
int execImageViewCommand(int code)
{
    ImageViewState* view = theView.get();
    if (!view)
        return 1;
    if (code == 88) {
        closeImageView();
        // `view` points to a destroyed object after closing, so nothing below may run.
        return 1;
    }
    double scale = view->scale;
    bool centre = false;
    bool fit = false;
    // Anything else (120 among them) leaves the view as it is: the shown copy stays valid.
    if (!zoomForCode(code, view->scale, &scale, &centre, &fit))
        return 0;
    const int w = engine().viewWidth;
    const int h = engine().viewHeight;
    // The page is blanked and the wait text shown before the scaling, which runs to its end on
    // this thread.
    fillPageRect(PagePoint { 0, 0 }, PagePoint { std::int16_t(w), std::int16_t(h) }, kWhite);
    frontEnd().drawLabelText(kEucPleaseWait);
    if (fit) {
        const double fw = pictureWidth(*view->full);
        const double fh = pictureHeight(*view->full);
        // The smaller ratio makes both sides fit: 1200 x 800 on 600 x 800 gives min(0.5, 1.0) =
        // 0.5, a picture of 600 x 400.
        scale = std::min(w / fw, h / fh);
    }
    setImageScale(scale);
    if (fit) {
        view->originX = 0;
        view->originY = 0;
    } else if (centre) {
        // Must follow setImageScale, which sets the new size, or the full size if scaling failed.
        // A larger picture gets a negative origin: (600 - 1000) / 2 = -200.
        view->originX = (w - view->width) / 2;
        view->originY = (h - view->height) / 2;
    }
    drawImageView(0, 0);
    return 0;
}

void imageViewPointerEvent(int eventCode, int x, int y)
{
    ImageViewState* view = theView.get();
    if (!view)
        return;
    switch (eventCode) {
    case kEventPress:
        // The press point stays fixed to tell a tap from a drag at release, while the last point
        // follows each move.
        view->lastX = view->pressX = x;
        view->lastY = view->pressY = y;
        return;
    case kEventMove:
        // The last point is not updated here, so a drag that crosses the box catches up with the
        // pen at the next move outside it.
        if (inCloseBox(x, y))
            return;
        drawImageView(x - view->lastX, y - view->lastY);
        view->lastX = x;
        view->lastY = y;
        return;
    case kEventRelease:
        break;
    default:
        return;
    }
    // Farther than the slop on either axis ends a drag, which was already drawn move by move. A
    // distance equal to the slop still counts as a tap.
    if (std::abs(x - view->pressX) > kImageViewTapSlop || std::abs(y - view->pressY) > kImageViewTapSlop)
        return;
    // Tested before the label, because the label's test takes in the whole edge strip and the
    // close box's corner lies in it.
    if (inCloseBox(x, y)) {
        engineCommand(88);
        return;
    }
    // One coordinate is compared, so a tap beside the label along the same edge opens the zoom
    // popup too.
    const bool onLabel = isLandscapeHold() ? x >= view->labelX : y >= view->labelY;
    if (onLabel)
        frontEnd().showQuickPopup(kZoomPopupKind, 1);
    else
        frontEnd().showQuickPopup(kImagePopupKind, 0);
}

void imageViewKeyEvent(int key)
{
    if (!theView)
        return;
    switch (key) {
    // The arrow keys close the view like Escape; the picture is moved by dragging.
    case kKeyEscape:
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
        closeImageView();
        return;
    case kKeyReturn:
    case kKeyEnter:
    case kKeyDeviceAction:
    case kKeyMenu:
        frontEnd().showQuickPopup(kImagePopupKind, 0);
        return;
    default:
        return;
    }
}
