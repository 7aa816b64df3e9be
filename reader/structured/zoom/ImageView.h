// The enlarged-image view: one picture of the book alone on the whole page image, at a zoom
// factor the reader chooses, dragged with the pen. It exists from its opening to its closing and
// replaces the page meanwhile; the engine routes keys and pointer events here while it is shown.
// Coordinates are the page image's (W = viewWidth, H = viewHeight); in a landscape holding the
// pictures come turned already and the frame turns the page upright. UI thread.
#pragma once

#include "reader/structured/image/PageImage.h"

#include <cstdint>

struct DocNode;

// Pixels kept between a dragged picture and the page's edges.
inline constexpr int kImageViewMargin = 16;
// Side of the close box in a corner of the view.
inline constexpr int kImageViewCloseBox = 26;
// A release this far (or less) from its press in both directions is a tap, not a drag.
inline constexpr int kImageViewTapSlop = 7;

struct ImageViewState {
    PageImagePtr shown; // the full-size picture or the scaled copy
    PageImagePtr scaled; // owned by the view, or null
    PageImagePtr full; // held beside the page-image cache, so eviction cannot free it
    int originX = 0; // top-left of the shown picture; may be negative
    int originY = 0;
    int width = 0; // extent used for clamping
    int height = 0;
    int lastX = 0; // pointer at the last press or move
    int lastY = 0;
    int pressX = 0;
    int pressY = 0;
    int labelX = 0; // top-left of the zoom label, written by each draw
    int labelY = 0;
    double scale = 1.0; // 1.0: the full-size picture is shown
};

// Where the picture starts: its position and extent on the page it was tapped on.
struct ImagePlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The open view, or null.
ImageViewState* imageView();

// Moves an origin so that a picture of w by h keeps inside the view's margins.
void clampImageOrigin(int* x, int* y, int w, int h, int viewW, int viewH);

// Shows `image` in the view; with a placement its position and extent are taken as they stand,
// else the picture is placed by the holding. False when there is no picture.
bool createImageView(const PageImagePtr& image, const ImagePlacement* placement);
// Opens the picture of an `object` node: false without a source, of no image type, or when it
// cannot be decoded.
bool openImageView(const DocNode* node, const ImagePlacement* placement);
// From the page: the object under a press at (x, y) of the page image, or the page's current
// object. Both hide the scroll bar and go full screen when the view opened.
bool openImageViewAtPointer(int x, int y);
bool openImageViewForCurrentObject();
// Puts the page, the timers, the scroll bar and the window state back.
void closeImageView();
// While the view is open: the settings' scroll-bar word and full-screen flag from before it.
bool screenBeforeImageView(std::int32_t* scrollBar, std::int32_t* fullScreen);
// Forgets the view without drawing: the book it belongs to is closing.
void discardImageView();

// A factor near 1 shows the full-size picture; otherwise a scaled copy, or the full-size picture
// at 1.0 with a warning when memory or scaling fails.
void setImageScale(double scale);
// Moves the picture by (dx, dy), clamps and draws the view.
void drawImageView(int dx, int dy);

// Commands 88 to 92 and 117 to 122; 1 when no view is open or it was closed, else 0.
int execImageViewCommand(int code);
void imageViewPointerEvent(int eventCode, int x, int y);
void imageViewKeyEvent(int key);
