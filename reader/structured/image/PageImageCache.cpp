// The page-image cache.
#include "reader/structured/image/PageImageCache.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/geometry/LowMemory.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/structured/image/ImageDecoding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Fetches pictures from an ImageSource, fits and turns them for the current view, and files them
// in an array ordered by last use. `load` asks `lookup` first; on a miss it takes the upright size
// from `logicalSize`, makes room, decodes, scales, turns, and stores the result at the front. Held
// pictures are turned for one way of holding the device, so a change of that empties the array.
// Freeing memory drops pictures but keeps their entries and sizes, and a later decoding `load`
// fills them again. Returned pointers point into the array, so they hold only until entries next
// move.
constexpr std::uint64_t kMemoryMargin = 4194304; // 4 MiB
constexpr std::uint64_t kLargeRequest = 2638400;
constexpr std::uint64_t kDecodeBase = 1000000;
constexpr long long kWaitPixels = 76800; // 320 x 240
constexpr int kUnreadableSide = 20;

class ContainerImageSource final : public ImageSource {
public:
    int probe(int type, const char* name, ImageHeader* header) override
    {
        return probeImage(type, containerEntryReader(name), header);
    }
    PageImagePtr decode(int type, const char* name) override { return decodeImage(type, name); }
};

// Checked before a name is compared, probed or copied: up to 255 bytes leave room for the
// terminating zero in the entry's 256-byte field.
bool nameFits(const char* name)
{
    return name && *name && std::strlen(name) <= kImageNameMax;
}

bool differsByMoreThanOne(int a, int b)
{
    return std::abs(a - b) > 1;
}

} // namespace

ImageSource& containerImageSource()
{
    static ContainerImageSource source;
    return source;
}

ImageContext currentImageContext()
{
    ImageContext ctx;
    ctx.view = currentImageViewRules();
    ctx.text = engine().currentTextColour;
    ctx.background = engine().currentBackgroundColour;
    return ctx;
}

MemoryHooks engineMemoryHooks()
{
    MemoryHooks hooks;
    hooks.available = [] { return availableMemoryBytes(); };
    hooks.unloadFonts = [] { unloadFontsOnLowMemory(); };
    hooks.waitNotice = [] { frontEnd().drawLabelText(kEucPleaseWait); };
    return hooks;
}

// A null source means the open book. The source is not owned, so one that is passed in must
// outlive the cache.
PageImageCache::PageImageCache(ImageSource* source, MemoryHooks hooks)
    : source_(source ? source : &containerImageSource())
    , hooks_(std::move(hooks))
{
}

// Gives the entry nearest the front. One name can be held more than once, because `load` adds an
// entry when the requested size differs from the one found.
int PageImageCache::find(const char* name) const
{
    for (int i = 0; i < count_; ++i) {
        if (std::strcmp(entries_[static_cast<std::size_t>(i)].name, name) == 0)
            return i;
    }
    return -1;
}

void PageImageCache::moveToFront(int i)
{
    // Only the entries before `i` shift, each by one place: A B C with i = 2 becomes C A B, so the
    // order of last use holds for the rest.
    std::rotate(entries_.begin(), entries_.begin() + i, entries_.begin() + i + 1);
}

void PageImageCache::removeAt(int i)
{
    // Needs 0 <= i < count_. The entry is moved behind the others and then cleared, which gives up
    // the cache's share of its picture and leaves the slot blank for reuse.
    std::rotate(entries_.begin() + i, entries_.begin() + i + 1, entries_.begin() + count_);
    entries_[static_cast<std::size_t>(count_ - 1)] = PageImageCacheEntry {};
    --count_;
}

void PageImageCache::release()
{
    for (PageImageCacheEntry& entry : entries_)
        entry = PageImageCacheEntry {};
    count_ = 0;
}

void PageImageCache::trim()
{
    // Goes from the back so that no removal shifts an entry still to be visited; with an empty
    // cache the loop does not run.
    for (int i = count_ - 1; i >= 1; --i)
        removeAt(i);
}

PageImageCacheEntry* PageImageCache::lookup(
    const char* name, int requestedWidth, int requestedHeight, const ImageContext& ctx)
{
    // Done before the name is checked, so a change of holding empties the cache whatever the name.
    // Pictures and sizes of the old holding have their sides the other way round.
    if (ctx.view.sideways != filledSideways_) {
        release();
        filledSideways_ = ctx.view.sideways;
    }
    if (!nameFits(name))
        return nullptr;
    const int i = find(name);
    if (i < 0)
        return nullptr;
    PageImageCacheEntry& entry = entries_[static_cast<std::size_t>(i)];
    // A request of -1 accepts the entry at whatever size it has. A mismatch leaves the entry where
    // it is.
    if (requestedWidth > 0
        && (entry.requestedWidth != requestedWidth || entry.requestedHeight != requestedHeight))
        return nullptr;
    if (entry.background != ctx.background || entry.text != ctx.text) {
        removeAt(i);
        return nullptr;
    }
    moveToFront(i);
    // The entry has just moved to slot 0, so its old index no longer applies.
    return &entries_[0];
}

bool PageImageCache::logicalSize(int type, const char* name, int* width, int* height, int* naturalWidth,
    int* naturalHeight, const ImageContext& ctx)
{
    // Asking for a size does not move the entry forward: laying out a page leaves the order of
    // last use alone. A held picture is read as turned for `ctx`, which holds after a `lookup`
    // with the same context.
    const int i = nameFits(name) ? find(name) : -1;
    if (i >= 0) {
        const PageImagePtr& held = entries_[static_cast<std::size_t>(i)].image;
        // A scaled copy cannot tell the natural size, so for one of those the header is probed
        // again.
        if (held && !held->scaledCopy && !held->image.isNull()) {
            // Stored turned while sideways: exchanged back, this is the upright size.
            *width = ctx.view.sideways ? held->image.height() : held->image.width();
            *height = ctx.view.sideways ? held->image.width() : held->image.height();
            if (naturalWidth)
                *naturalWidth = *width;
            if (naturalHeight)
                *naturalHeight = *height;
            return true;
        }
    }
    ImageHeader header;
    // A probe returns 0 when it succeeds. The name is tested first, so an unfit one never reaches
    // the source.
    if (!nameFits(name) || source_->probe(type, name, &header) != 0 || header.width <= 0
        || header.height <= 0) {
        *width = *height = kUnreadableSide;
        if (naturalWidth)
            *naturalWidth = kUnreadableSide;
        if (naturalHeight)
            *naturalHeight = kUnreadableSide;
        return false;
    }
    if (naturalWidth)
        *naturalWidth = header.width;
    if (naturalHeight)
        *naturalHeight = header.height;
    *width = header.width;
    *height = header.height;
    fitImageToView(ctx.view, header.width, header.height, width, height);
    return true;
}

PageImageCacheEntry* PageImageCache::load(int type, const char* name, int requestedWidth, int requestedHeight,
    bool showWait, bool decode, bool fixedSize, const ImageContext& ctx)
{
    if (!nameFits(name))
        return nullptr;
    PageImageCacheEntry* found = lookup(name, requestedWidth, requestedHeight, ctx);
    // An entry that was only laid out has no picture. It satisfies a caller that wants sizes,
    // while a caller that wants to draw goes on and has the same entry filled in place.
    if (found && !(decode && !found->image))
        return found;
    // Drops the least recently used entry now, because the insertion below needs a free slot after
    // the last one.
    if (!found && count_ == kPageImageCacheSize)
        removeAt(count_ - 1);

    int width = 0;
    int height = 0;
    int naturalWidth = 0;
    int naturalHeight = 0;
    const bool readable = logicalSize(type, name, &width, &height, &naturalWidth, &naturalHeight, ctx);
    const int factor = std::max(1, ctx.view.magnification);
    PageImagePtr image;
    int targetWidth = 0;
    int targetHeight = 0;
    bool scaled = false;

    if (!decode) {
        // Fitted after magnifying, as a decoded picture is: the size laid out is the size drawn.
        if (!fixedSize && requestedWidth < 0 && isSmallImage(ctx.view, width, height)) {
            width *= factor;
            height *= factor;
            fitImageToView(ctx.view, width, height, &width, &height);
        }
    } else {
        // Counted in 64 bits so that large sides cannot overflow. A picture of exactly 320 x 240
        // brings no notice by its pixels; 321 x 240 = 77040 does.
        const long long naturalPixels = static_cast<long long>(naturalWidth) * naturalHeight;
        bool wait = showWait && naturalPixels > kWaitPixels;
        // A smaller picture still brings the notice when it will have to be scaled, so the target
        // size is worked out here ahead of the decode.
        if (!wait && !fixedSize && showWait) {
            int tw = naturalWidth;
            int th = naturalHeight;
            if (requestedWidth < 0 && isSmallImage(ctx.view, naturalWidth, naturalHeight)) {
                tw *= factor;
                th *= factor;
            }
            fitImageToView(ctx.view, tw, th, &tw, &th);
            wait = differsByMoreThanOne(tw, naturalWidth) || differsByMoreThanOne(th, naturalHeight);
        }
        if (wait && hooks_.waitNotice)
            hooks_.waitNotice();
        const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(width, 0))
            * static_cast<std::uint64_t>(std::max(height, 0));
        const PageImage* spare = found ? found->image.get() : nullptr;
        // A picture whose header gave no size keeps the small square it was laid out with, and one
        // that decodes to another size than its header gave is not shown: the page drawn is the
        // page laid out.
        if (readable && ensureFreeMemory(kDecodeBase + 4 * pixels, false, spare, nullptr, true))
            image = source_->decode(type, name);
        if (image && (image->header.width != naturalWidth || image->header.height != naturalHeight))
            image.reset();
        if (image) {
            const int w = image->header.width;
            const int h = image->header.height;
            if (!fixedSize && requestedWidth < 0) {
                image->magnified = isSmallImage(ctx.view, w, h);
                targetWidth = image->magnified ? w * factor : w;
                targetHeight = image->magnified ? h * factor : h;
                fitImageToView(ctx.view, targetWidth, targetHeight, &targetWidth, &targetHeight);
            } else {
                // With a fixed size of -1 by -1 the targets stay negative, the test below fails,
                // and the picture keeps its decoded size.
                image->magnified = false;
                targetWidth = requestedWidth;
                targetHeight = requestedHeight;
            }
            // A difference of one pixel is left alone: 100 wide for a target of 101 is drawn as
            // decoded, saving a scaling pass and its loss of sharpness.
            if (targetWidth > 0 && targetHeight > 0
                && (differsByMoreThanOne(targetWidth, w) || differsByMoreThanOne(targetHeight, h))) {
                // The decoded picture and its copy exist together while scaling. The result can be
                // ignored: a request of 0 that is not strict always returns true. The new picture
                // is not in the cache yet, so it cannot be freed here.
                ensureFreeMemory(0, false, nullptr, nullptr, true);
                // If the copy fails, the unscaled picture is kept and `scaled` stays false.
                if (PageImagePtr copy = scalePageImage(*image, static_cast<double>(targetWidth) / w,
                        static_cast<double>(targetHeight) / h)) {
                    copy->header.oneBit = image->header.oneBit;
                    image = std::move(copy);
                    scaled = true;
                }
            }
        }
    }

    // Everything above works with upright sides; only here are picture and size turned together. A
    // turn that fails leaves no picture, only the exchanged size.
    if (ctx.view.sideways) {
        if (image) {
            PageImagePtr turned = rotatePageImage(*image);
            if (turned)
                turned->header.oneBit = image->header.oneBit;
            image = std::move(turned);
        }
        std::swap(width, height);
    }
    filledSideways_ = ctx.view.sideways;

    PageImageCacheEntry* entry = found;
    if (!entry) {
        // Brings the blank slot after the last entry to the front and moves the others back by
        // one. This needs count_ below 32, which the eviction above ensures.
        std::rotate(entries_.begin(), entries_.begin() + count_, entries_.begin() + count_ + 1);
        entries_[0] = PageImageCacheEntry {};
        std::memcpy(entries_[0].name, name, std::strlen(name) + 1);
        ++count_;
        entry = &entries_[0];
    }
    entry->image = image;
    // Kept upright even when the picture is turned, because `lookup` compares it with upright
    // requests.
    entry->requestedWidth = scaled ? clampSide(targetWidth) : 0;
    entry->requestedHeight = scaled ? clampSide(targetHeight) : 0;
    // Taken from the picture after turning: one of 300 x 200 is stored as 200 x 300 while
    // sideways.
    entry->width = clampSide(image ? image->image.width() : width);
    entry->height = clampSide(image ? image->image.height() : height);
    entry->background = ctx.background;
    entry->text = ctx.text;
    return entry;
}

bool PageImageCache::ensureFreeMemory(
    std::uint64_t size, bool strict, const PageImage* spareA, const PageImage* spareB, bool mayUnloadFonts)
{
    // Without `strict` the need is the margin alone, and `size` only decides whether the request
    // is large. For the decode in `load` that starts above 409600 pixels: 640 x 640 gives 1000000
    // + 1638400 = 2638400, which is not yet large.
    const std::uint64_t need = strict ? size + kMemoryMargin : kMemoryMargin;
    const bool large = !strict && size > kLargeRequest;
    const auto met = [&] {
        // Without a hook memory counts as unlimited. The test for a positive number comes before
        // the cast, as a negative one would turn into a huge unsigned value.
        const std::int64_t free = hooks_.available ? hooks_.available() : INT64_MAX;
        return free > 0 && static_cast<std::uint64_t>(free) > need;
    };
    if (met())
        return true;
    // From the back, so the pictures used longest ago go first. Memory comes back only for
    // pictures that nobody else still shares.
    for (int i = count_ - 1; i >= 0; --i) {
        PageImagePtr& held = entries_[static_cast<std::size_t>(i)].image;
        if (!held || held.get() == spareA || held.get() == spareB)
            continue;
        held.reset();
        // A large request does not stop here: it gives up every picture that is not spared before
        // memory is measured again.
        if (!large && met())
            return true;
    }
    if (!met() && mayUnloadFonts && hooks_.unloadFonts)
        hooks_.unloadFonts();
    if (met())
        return true;
    // When memory is still short, a small request goes ahead all the same; a large or strict one
    // is refused.
    return !(large || strict);
}

PageImageCache& pageImageCache()
{
    static PageImageCache cache;
    return cache;
}

void releasePageImages()
{
    pageImageCache().release();
}

void trimPageImageCache()
{
    pageImageCache().trim();
}
