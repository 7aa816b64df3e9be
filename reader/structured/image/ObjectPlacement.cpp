// Picture objects.
#include "reader/structured/image/ObjectPlacement.h"

#include "reader/engine/xml/DocNode.h"
#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/image/PageImageCache.h"

#include <cstring>
#include <utility>

namespace {

constexpr int kLargeSide = 479;

bool isOneOf(const std::string& value, const char* longForm, const char* shortForm)
{
    return value == longForm || value == shortForm;
}

// The long name of an alignment written either way.
std::string longAlign(const std::string& value)
{
    static const char* const names[][2]
        = { { "top", "t" }, { "middle", "m" }, { "bottom", "b" }, { "left", "l" }, { "right", "r" } };
    for (const auto& name : names) {
        if (isOneOf(value, name[0], name[1]))
            return name[0];
    }
    return value;
}

} // namespace

std::string objectImageAlign(const DocNode* node, bool vertical)
{
    if (!node || (imageTypeOf(findAttribute(node, "type", "t")) == kImageNone && !isFlipAnimation(node))
        || !findAttribute(node, "src", "s"))
        return std::string();
    const char* align = findAttribute(node, "align", "a");
    if (!align || !*align)
        return vertical ? "middle" : "bottom";
    return longAlign(align);
}

std::string effectiveImageAlign(
    int width, int height, const std::string& align, int roomAcross, int cellAcross)
{
    const bool wide = width > kLargeSide;
    const bool tall = height > kLargeSide;
    if (wide && tall)
        return "large";
    const bool onLine = align == "top" || align == "middle" || align == "bottom";
    if ((wide || tall) && onLine)
        return "large";
    if (roomAcross < 3 * cellAcross)
        return "large";
    return align;
}

bool objectImage(
    const DocNode* node, bool vertical, bool decode, int roomAcross, int cellAcross, ObjectImage* out)
{
    const std::string align = objectImageAlign(node, vertical);
    if (align.empty())
        return false;
    out->type = imageTypeOf(findAttribute(node, "type", "t"));
    out->src = findAttribute(node, "src", "s");
    std::string frame;
    if (isFlipAnimation(node)) {
        // An animation takes the place of the frame it shows; one that does not load takes none.
        if (!animationLayoutFrame(node, &out->type, &frame))
            return false;
    }
    const char* picture = frame.empty() ? out->src : frame.c_str();
    const ImageContext ctx = currentImageContext();
    PageImageCacheEntry* entry = pageImageCache().load(out->type, picture, -1, -1, false, decode, false, ctx);
    if (!entry) {
        // A name no entry can hold: the small square an unreadable picture gets.
        out->width = out->height = 20;
        out->align = effectiveImageAlign(20, 20, align, roomAcross, cellAcross);
        return true;
    }
    // Held sideways the cache keeps pictures turned; the page is laid out upright.
    out->width = ctx.view.sideways ? entry->height : entry->width;
    out->height = ctx.view.sideways ? entry->width : entry->height;
    out->align = effectiveImageAlign(out->width, out->height, align, roomAcross, cellAcross);
    if (decode && entry->image) {
        if (entry->image->header.oneBit) {
            recolorImage(&entry->image->image, ctx.text, ctx.background);
            entry->image->header.oneBit = 0;
        }
        out->image = entry->image;
    }
    return true;
}

bool inlinePictureSize(const DocNode* node, bool vertical, int roomAcross, int cellAcross, InlinePicture* out)
{
    ObjectImage picture;
    if (!objectImage(node, vertical, false, roomAcross, cellAcross, &picture))
        return false;
    if (picture.align != "top" && picture.align != "middle" && picture.align != "bottom")
        return false;
    out->along = vertical ? picture.height : picture.width;
    out->across = vertical ? picture.width : picture.height;
    out->align = picture.align;
    return true;
}
