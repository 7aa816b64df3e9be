// The pictures of structured pages, decoded once and kept across page turns: up to 32 entries,
// the most recently used first, keyed by entry name and the page colours they were made for.
// Pictures are shared: one that is evicted, flushed or freed for memory stays alive for whoever
// still draws it (the enlarged view, an animation). UI thread.
#pragma once

#include "reader/structured/image/ImageProbes.h"
#include "reader/structured/image/ImageSizing.h"
#include "reader/structured/image/PageImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

constexpr int kPageImageCacheSize = 32;
constexpr std::size_t kImageNameMax = 255; // bytes of an entry name

struct PageImageCacheEntry {
    char name[kImageNameMax + 1] = {};
    std::int16_t requestedWidth = 0; // the size it was scaled to; 0 when not scaled
    std::int16_t requestedHeight = 0;
    std::int16_t width = 0; // of the picture held, else the logical size
    std::int16_t height = 0;
    std::uint32_t background = 0xFFFFFF;
    std::uint32_t text = 0;
    PageImagePtr image;
};

// Where pictures come from: the open book, or a stand-in in tests.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual int probe(int type, const char* name, ImageHeader* header) = 0;
    virtual PageImagePtr decode(int type, const char* name) = 0;
};
// The open book's entries.
ImageSource& containerImageSource();

// What loading reads of the reader's state.
struct ImageContext {
    ImageViewRules view;
    std::uint32_t text = 0;
    std::uint32_t background = 0xFFFFFF;
};
ImageContext currentImageContext();

struct MemoryHooks {
    std::function<std::int64_t()> available; // bytes free
    std::function<void()> unloadFonts; // the external-character fonts
    std::function<void()> waitNotice; // "お待ちください..." before a long decode
};
MemoryHooks engineMemoryHooks();

class PageImageCache {
public:
    explicit PageImageCache(ImageSource* source = nullptr, MemoryHooks hooks = engineMemoryHooks());

    // The entry for the name in these colours (and, for a positive width, this requested size),
    // moved to the front; null otherwise. A change of holding empties the cache first; an entry
    // made in other colours is stale and goes.
    PageImageCacheEntry* lookup(
        const char* name, int requestedWidth, int requestedHeight, const ImageContext& ctx);
    // The entry of the picture, made or found; requested -1 by -1 is the natural size. Null when
    // the name is empty or longer than an entry name may be.
    PageImageCacheEntry* load(int type, const char* name, int requestedWidth, int requestedHeight,
        bool showWait, bool decode, bool fixedSize, const ImageContext& ctx);
    // The logical size to lay out; natural sizes out. False, and 20 by 20, when the header
    // cannot be read.
    bool logicalSize(int type, const char* name, int* width, int* height, int* naturalWidth,
        int* naturalHeight, const ImageContext& ctx);
    // Frees cached pictures (least recently used first), then unloads fonts, until `size` bytes
    // (plus a 4 MiB margin when strict) are free.
    bool ensureFreeMemory(std::uint64_t size, bool strict, const PageImage* spareA, const PageImage* spareB,
        bool mayUnloadFonts);

    void release(); // empties the cache
    void trim(); // keeps only the first entry
    int count() const { return count_; }
    const PageImageCacheEntry& entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
    bool filledSideways() const { return filledSideways_; }

private:
    void moveToFront(int i);
    void removeAt(int i);
    int find(const char* name) const;

    ImageSource* source_;
    MemoryHooks hooks_;
    std::array<PageImageCacheEntry, kPageImageCacheSize> entries_ {};
    int count_ = 0;
    bool filledSideways_ = false;
};

// The cache of the open book's pages.
PageImageCache& pageImageCache();
void releasePageImages();
void trimPageImageCache();
