// Picture objects on a structured page: which `object` elements are pictures, the size they are
// laid out at (through the page-image cache, sides upright), the alignment they take, and the
// decoded picture to draw. UI thread.
#pragma once

#include "reader/structured/image/PageImage.h"

#include <string>

struct DocNode;

struct ObjectImage {
    int type = kImageNone;
    const char* src = nullptr;
    std::string align; // "top", "middle", "bottom", "left", "right" or "large"
    int width = 0; // as the page is read: across and along follow the writing direction
    int height = 0;
    PageImagePtr image; // when asked to decode and it decoded
};

// The alignment an `object` asks for (long or short names), defaulted by the writing direction;
// empty for an object that is not a picture ("image/png", "image/jpeg", "image/x-ccf" with a
// `src`).
std::string objectImageAlign(const DocNode* node, bool vertical);
// The alignment to lay out with: "large" when both sides pass 479, or one does and the picture
// sits on a line, or fewer than three character cells of room are left across the page.
std::string effectiveImageAlign(
    int width, int height, const std::string& align, int roomAcross, int cellAcross);
// The picture of an `object`; false when it is not a picture. `decode` also decodes it (one-bit
// pictures repainted once in the page colours).
bool objectImage(
    const DocNode* node, bool vertical, bool decode, int roomAcross, int cellAcross, ObjectImage* out);

// A picture that sits on a line among the text ("top", "middle", "bottom"): its size along and
// across the line. False for any other object, and for pictures laid out "large" or to a side,
// which take a line of their own.
struct InlinePicture {
    int along = 0;
    int across = 0;
    std::string align;
};
bool inlinePictureSize(
    const DocNode* node, bool vertical, int roomAcross, int cellAcross, InlinePicture* out);
