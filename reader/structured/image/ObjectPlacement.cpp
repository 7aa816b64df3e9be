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

// The size and alignment of a picture from its cache entry; false for a name no entry can hold,
// which lays out as the small square an unreadable picture gets.
bool placeEntry(const PageImageCacheEntry* entry, const std::string& align, int roomAcross, int cellAcross,
    const ImageContext& ctx, ObjectImage* out)
{
    if (!entry) {
        out->width = out->height = 20;
        out->align = effectiveImageAlign(20, 20, align, roomAcross, cellAcross);
        return false;
    }
    // Held sideways the cache keeps pictures turned; the page is laid out upright.
    out->width = ctx.view.sideways ? entry->height : entry->width;
    out->height = ctx.view.sideways ? entry->width : entry->height;
    out->align = effectiveImageAlign(out->width, out->height, align, roomAcross, cellAcross);
    return true;
}

// The decoded picture of an entry, one-bit pictures repainted once in the page colours.
void takeImage(PageImageCacheEntry* entry, const ImageContext& ctx, ObjectImage* out)
{
    if (!entry || !entry->image)
        return;
    if (entry->image->header.oneBit) {
        recolorImage(&entry->image->image, ctx.text, ctx.background);
        entry->image->header.oneBit = 0;
    }
    out->image = entry->image;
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
    const ImageContext ctx = currentImageContext();
    if (isFlipAnimation(node)) {
        // An animation takes the place of its first frame that can be read and shows each frame
        // in it; one that does not load takes none.
        AnimationFrames frames;
        if (!animationFrames(node, &frames))
            return false;
        PageImageCacheEntry* box
            = pageImageCache().load(frames.boxType, frames.box.c_str(), -1, -1, false, false, false, ctx);
        if (!placeEntry(box, align, roomAcross, cellAcross, ctx, out))
            return true;
        if (decode)
            takeImage(pageImageCache().load(
                          frames.shownType, frames.shown.c_str(), -1, -1, false, true, false, ctx),
                ctx, out);
        return true;
    }
    PageImageCacheEntry* entry
        = pageImageCache().load(out->type, out->src, -1, -1, false, decode, false, ctx);
    if (placeEntry(entry, align, roomAcross, cellAcross, ctx, out) && decode)
        takeImage(entry, ctx, out);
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
