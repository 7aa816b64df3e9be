// The page-image cache over a stand-in source that counts probes and decodes: sizes, eviction,
// staleness, the holding flush, memory freeing and pictures that outlive their entry.
#include "reader/structured/image/ObjectPlacement.h"
#include "reader/structured/image/PageImageCache.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Headers and pixels are answered from separate maps, so a test can make the two disagree or let
// only one of them work. The counters show whether the cache went to the source or answered from
// what it held.
class CountingSource : public ImageSource {
public:
    std::map<std::string, std::pair<int, int>> sizes; // missing: the header cannot be read
    std::map<std::string, std::pair<int, int>> decoded; // pictures whose pixels differ from it
    int probes = 0;
    int decodes = 0;

    int probe(int /*type*/, const char* name, ImageHeader* header) override
    {
        ++probes;
        const auto it = sizes.find(name);
        // The header is left untouched on failure, so no size can slip through to the cache.
        if (it == sizes.end())
            return -1;
        header->width = it->second.first;
        header->height = it->second.second;
        return 0;
    }

    PageImagePtr decode(int /*type*/, const char* name) override
    {
        ++decodes;
        const auto own = decoded.find(name);
        const auto probed = sizes.find(name);
        if (own == decoded.end() && probed == sizes.end())
            return nullptr;
        // A size in `decoded` wins over the probed one; without it the pixels agree with the
        // header.
        const std::pair<int, int> size = own != decoded.end() ? own->second : probed->second;
        if (size.first > 4000)
            return nullptr;
        ImageHeader header;
        header.width = size.first;
        header.height = size.second;
        PageImagePtr image = newPageImage(header);
        image->image = QImage(header.width, header.height, QImage::Format_RGB16);
        // A new QImage has undefined pixels, so they are given a colour.
        image->image.fill(Qt::red);
        return image;
    }
};

// The view of 480 x 640 is what the fitted sizes expected below are worked out from.
ImageContext upright(int magnification = 1, bool fit = true)
{
    ImageContext ctx;
    ctx.view.magnification = magnification;
    ctx.view.fit = fit;
    ctx.view.viewWidth = 480;
    ctx.view.viewHeight = 640;
    return ctx;
}

// Reports 2^40 free, far beyond what these pictures need, so that memory never decides the outcome
// of a test that is about something else.
MemoryHooks plenty()
{
    MemoryHooks hooks;
    hooks.available = [] { return std::int64_t { 1 } << 40; };
    return hooks;
}

std::string nameOf(int n)
{
    return "img/" + std::to_string(n) + ".png";
}

struct SizeCase {
    std::string name;
    int width;
    int height;
    int magnification;
    bool fit;
    bool sideways;
    int laidWidth; // the picture as laid out, upright
    int laidHeight;
};

// Worked through: 200 x 150 doubled is 400 x 300. 1000 x 800 in a view 480 wide shrinks by 0.48 to
// 480 x 384. 240 x 160 four times is 960 x 640, then halved to fit the width: 480 x 320. Held
// sideways, 800 comes down to 450 and the width follows, 1000 * 450 / 800 = 562.5, cut to 562. A
// picture 337 wide is not magnified at all.
TEST(PageImageCacheTest, SizesMagnifySmallAndFitLargePictures)
{
    const SizeCase cases[] = {
        { "small magnified", 200, 150, 2, true, false, 400, 300 },
        { "factor below one counts as one", 200, 150, 0, true, false, 200, 150 },
        { "large fitted to the view", 1000, 800, 2, true, false, 480, 384 },
        { "fitting off", 1000, 800, 1, false, false, 1000, 800 },
        { "fitted sideways", 1000, 800, 1, true, true, 562, 450 },
        { "just outside the small box", 337, 100, 2, true, false, 337, 100 },
        { "magnified then fitted", 240, 160, 4, true, false, 480, 320 },
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Run once for the size alone and once with the pixels: both must give the same sides, or
        // text laid out from the header would not match the picture drawn later.
        for (const bool decode : { false, true }) {
            // A new source and cache each time, so that the second pass cannot be answered by the
            // entry of the first.
            CountingSource source;
            source.sizes["a.png"] = { c.width, c.height };
            PageImageCache cache(&source, plenty());
            ImageContext ctx = upright(c.magnification, c.fit);
            ctx.view.sideways = c.sideways;
            const PageImageCacheEntry* entry
                = cache.load(kImagePng, "a.png", -1, -1, false, decode, false, ctx);
            ASSERT_TRUE(entry);
            // Held sideways the cache keeps the picture turned: its sides are exchanged.
            EXPECT_EQ(c.sideways ? entry->height : entry->width, c.laidWidth) << decode;
            EXPECT_EQ(c.sideways ? entry->width : entry->height, c.laidHeight) << decode;
            EXPECT_EQ(static_cast<bool>(entry->image), decode);
            if (decode) {
                // The source decodes at the picture's own size, so this also shows that the pixels
                // were scaled, and turned where needed, to the entry's sides.
                EXPECT_EQ(entry->image->image.size(), QSize(entry->width, entry->height));
            }
        }
    }
}

// The source knows no names, so both probe and decode would fail. The load still gives an entry,
// which lets the page be laid out around a square of 20.
TEST(PageImageCacheTest, UnreadableHeadersLayOutTwentySquare)
{
    CountingSource source;
    PageImageCache cache(&source, plenty());
    const PageImageCacheEntry* entry
        = cache.load(kImageCcf, "broken.ccf", -1, -1, false, true, false, upright());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->width, 20);
    EXPECT_EQ(entry->height, 20);
    EXPECT_FALSE(entry->image);
}

TEST(PageImageCacheTest, PicturesAreDrawnOnlyAtTheSizeTheyWereLaidOutWith)
{
    CountingSource source;
    source.decoded["noheader.jpg"] = { 30, 30 }; // decodes, but its header gives no size
    source.sizes["liar.png"] = { 40, 40 };
    source.decoded["liar.png"] = { 41, 40 };
    PageImageCache cache(&source, plenty());
    const PageImageCacheEntry* noHeader
        = cache.load(kImageJpeg, "noheader.jpg", -1, -1, false, true, false, upright());
    ASSERT_TRUE(noHeader);
    EXPECT_FALSE(noHeader->image);
    EXPECT_EQ(noHeader->width, 20);
    EXPECT_EQ(source.decodes, 0) << "nothing to decode for a picture laid out as the small square";
    // The header says 40 x 40 and the pixels come out 41 x 40. The entry keeps the header's size,
    // which the layout relies on, and goes without a picture.
    const PageImageCacheEntry* liar
        = cache.load(kImagePng, "liar.png", -1, -1, false, true, false, upright());
    ASSERT_TRUE(liar);
    EXPECT_FALSE(liar->image);
    EXPECT_EQ(liar->width, 40);
    EXPECT_EQ(liar->height, 40);
}

// Each picture has its own width, 10 + n, so the pixels alone tell which one is held.
TEST(PageImageCacheTest, ThirtyThirdPictureEvictsTheLeastRecentlyUsed)
{
    CountingSource source;
    for (int n = 0; n < 34; ++n)
        source.sizes[nameOf(n)] = { 10 + n, 10 };
    PageImageCache cache(&source, plenty());
    const ImageContext ctx = upright();
    for (int n = 0; n < 32; ++n)
        ASSERT_TRUE(cache.load(kImagePng, nameOf(n).c_str(), -1, -1, false, true, false, ctx));
    EXPECT_EQ(cache.count(), 32);
    // Entry 0 is the most recently used and the highest index the oldest.
    EXPECT_EQ(std::string(cache.entry(0).name), nameOf(31));

    // A hit moves the oldest to the front; the next oldest is then the one evicted.
    ASSERT_TRUE(cache.lookup(nameOf(0).c_str(), -1, -1, ctx));
    EXPECT_EQ(std::string(cache.entry(0).name), nameOf(0));
    // After the hit the order is 0, 31, 30 and so on down to 1, so picture 1 stands last. Copying
    // the pointer makes the test a second owner of it.
    const PageImagePtr held = cache.entry(31).image;
    EXPECT_EQ(std::string(cache.entry(31).name), nameOf(1));
    ASSERT_TRUE(cache.load(kImagePng, nameOf(32).c_str(), -1, -1, false, true, false, ctx));
    EXPECT_EQ(cache.count(), 32);
    EXPECT_FALSE(cache.lookup(nameOf(1).c_str(), -1, -1, ctx));
    EXPECT_TRUE(cache.lookup(nameOf(0).c_str(), -1, -1, ctx));
    // Whoever still held the evicted picture keeps it whole.
    ASSERT_TRUE(held);
    EXPECT_EQ(held->image.width(), 11);
    // A count of one means the cache let go of its own share on eviction, so the memory returns as
    // soon as the last holder is done.
    EXPECT_EQ(held.use_count(), 1);

    // A picture found again is not decoded again.
    const int decodes = source.decodes;
    // Picture 5 survived the one eviction, so this load must be a hit even though it asks for the
    // pixels.
    ASSERT_TRUE(cache.load(kImagePng, nameOf(5).c_str(), -1, -1, false, true, false, ctx));
    EXPECT_EQ(source.decodes, decodes);
}

// The three loads leave the order 2, 1, 0, so the entry looked up stands in the middle, with
// neighbours on both sides that must close up in order.
TEST(PageImageCacheTest, OtherColoursMakeEntriesStaleWhereverTheyStand)
{
    CountingSource source;
    for (int n = 0; n < 3; ++n)
        source.sizes[nameOf(n)] = { 30, 30 };
    PageImageCache cache(&source, plenty());
    ImageContext ctx = upright();
    for (int n = 0; n < 3; ++n)
        cache.load(kImagePng, nameOf(n).c_str(), -1, -1, false, true, false, ctx);
    ctx.background = 0x202020;
    ctx.text = 0xE0E0E0;
    // Only the entry that was asked for is dropped. The other two were made with the old colours
    // as well, but stay until they are looked up themselves.
    EXPECT_FALSE(cache.lookup(nameOf(1).c_str(), -1, -1, ctx));
    EXPECT_EQ(cache.count(), 2);
    EXPECT_EQ(std::string(cache.entry(0).name), nameOf(2));
    EXPECT_EQ(std::string(cache.entry(1).name), nameOf(0));
    const int decodes = source.decodes;
    // Picture 0 still has an entry with the old colours. The load replaces it and decodes again,
    // which is why the count stays at 2 and does not grow to 3.
    const PageImageCacheEntry* fresh
        = cache.load(kImagePng, nameOf(0).c_str(), -1, -1, false, true, false, ctx);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(source.decodes, decodes + 1);
    EXPECT_EQ(fresh->background, 0x202020u);
    EXPECT_EQ(cache.count(), 2);
}

// Unlike a change of colours, a turn drops the whole cache at the first lookup, since every entry
// keeps its sides and pixels for the way the device was held.
TEST(PageImageCacheTest, TurningTheDeviceEmptiesTheCache)
{
    CountingSource source;
    source.sizes["a.png"] = { 30, 20 };
    PageImageCache cache(&source, plenty());
    ImageContext ctx = upright();
    cache.load(kImagePng, "a.png", -1, -1, false, true, false, ctx);
    ctx.view.sideways = true;
    EXPECT_FALSE(cache.lookup("a.png", -1, -1, ctx));
    EXPECT_EQ(cache.count(), 0);
    const PageImageCacheEntry* turned = cache.load(kImagePng, "a.png", -1, -1, false, true, false, ctx);
    ASSERT_TRUE(turned && turned->image);
    EXPECT_EQ(turned->image->image.size(), QSize(20, 30));
    EXPECT_TRUE(cache.filledSideways());
    int width = 0;
    int height = 0;
    // Gives the upright size, 30 x 20, although the entry is now kept as 20 x 30. The null
    // pointers stand for results the caller does not want.
    cache.logicalSize(kImagePng, "a.png", &width, &height, nullptr, nullptr, ctx);
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 20);
}

// Both names have a readable header in the source, so the refusal can come only from the length:
// 255 characters pass, 256 do not. An empty name is refused too, and a refused load leaves no
// entry behind.
TEST(PageImageCacheTest, NamesLongerThanAnEntryHoldsAreRefused)
{
    CountingSource source;
    const std::string longest(255, 'n');
    const std::string tooLong(256, 'n');
    source.sizes[longest] = { 5, 5 };
    source.sizes[tooLong] = { 5, 5 };
    PageImageCache cache(&source, plenty());
    EXPECT_TRUE(cache.load(kImagePng, longest.c_str(), -1, -1, false, true, false, upright()));
    EXPECT_FALSE(cache.load(kImagePng, tooLong.c_str(), -1, -1, false, true, false, upright()));
    EXPECT_FALSE(cache.load(kImagePng, "", -1, -1, false, true, false, upright()));
    EXPECT_EQ(cache.count(), 1);
}

// Kept in a signed 16-bit side, 40000 would wrap to -25536 and 70000 to 4464. Fitting is off so
// that the sides reach the limit unshrunk, and no pixels are asked for.
TEST(PageImageCacheTest, SidesBeyondSixteenBitsAreClampedNotWrapped)
{
    CountingSource source;
    source.sizes["wide.png"] = { 40000, 70000 };
    PageImageCache cache(&source, plenty());
    const PageImageCacheEntry* entry
        = cache.load(kImagePng, "wide.png", -1, -1, false, false, false, upright(1, false));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->width, 32767);
    EXPECT_EQ(entry->height, 32767);
}

TEST(PageImageCacheTest, LowMemoryFreesOldestPicturesButSparesThoseInUse)
{
    CountingSource source;
    for (int n = 0; n < 4; ++n)
        source.sizes[nameOf(n)] = { 10, 10 };
    std::int64_t available = std::int64_t { 1 } << 40;
    int fontUnloads = 0;
    MemoryHooks hooks;
    // Reads the variable by reference, so the test can take the memory away and give it back while
    // the cache lives.
    hooks.available = [&available] { return available; };
    hooks.unloadFonts = [&fontUnloads] { ++fontUnloads; };
    PageImageCache cache(&source, hooks);
    for (int n = 0; n < 4; ++n)
        cache.load(kImagePng, nameOf(n).c_str(), -1, -1, false, true, false, upright());
    // Entry 3 is the oldest; it is in use elsewhere and stays.
    const PageImage* spare = cache.entry(3).image.get();
    int freed = 0;
    // Stays 0 however much is freed, so the cache has to go through all the pictures it may free
    // before it decides.
    available = 0;
    // Not strict and small: goes ahead on what is left, after freeing everything but the spare.
    EXPECT_TRUE(cache.ensureFreeMemory(1000, false, spare, nullptr, true));
    for (int i = 0; i < 4; ++i)
        freed += cache.entry(i).image ? 0 : 1;
    EXPECT_EQ(freed, 3);
    EXPECT_TRUE(cache.entry(3).image);
    EXPECT_EQ(cache.count(), 4) << "entries keep their sizes";
    EXPECT_EQ(cache.entry(0).width, 10);
    // Dropping the pictures was not enough, so the fonts were unloaded too, once for the whole
    // request.
    EXPECT_EQ(fontUnloads, 1);
    // Strict or large requests fail when memory stays short.
    EXPECT_FALSE(cache.ensureFreeMemory(1000, true, nullptr, nullptr, false));
    EXPECT_FALSE(cache.ensureFreeMemory(3000000, false, nullptr, nullptr, false));
    available = std::int64_t { 1 } << 40;
    // With memory back, the large request passes even when strict, so the refusals leave nothing
    // behind that blocks later ones.
    EXPECT_TRUE(cache.ensureFreeMemory(3000000, true, nullptr, nullptr, false));
}

// The limit on size is 480 and depends on the side asked for: 500 x 300 turns "top" into "large"
// but leaves "left", which changes only when both sides reach 480. The limit on room is three
// times the last argument: 3 * 24 = 72, so 72 keeps "middle" and 71 does not.
TEST(PageImageCacheTest, AlignmentBecomesLargeForBigPicturesOrLittleRoom)
{
    struct Case {
        int width;
        int height;
        const char* align;
        int room;
        const char* expected;
    };
    const Case cases[] = {
        { 500, 300, "top", 400, "large" },
        { 500, 300, "left", 400, "left" },
        { 300, 500, "right", 400, "right" },
        { 480, 480, "left", 400, "large" },
        { 479, 479, "bottom", 400, "bottom" },
        { 100, 100, "middle", 71, "large" },
        { 100, 100, "middle", 72, "middle" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(effectiveImageAlign(c.width, c.height, c.align, c.room, 24), c.expected)
            << c.width << "x" << c.height << " " << c.align << " room " << c.room;
}

} // namespace
