// The reader's animations: the engine host and the page walk's hooks.
#include "reader/structured/anim/PageAnimations.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocNode.h"
#include "reader/engine/xml/GuardedEntryReads.h"
#include "reader/structured/book/BookOpen.h"
#include "reader/structured/container/BookContainer.h"
#include "reader/structured/document/DocumentModel.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/CharIdActions.h"
#include "reader/structured/sound/SoundThread.h"

#include <QRect>
#include <QString>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// An animation entry larger than this is not read: frames and delays are small.
constexpr int kMaxAnimationEntryBytes = 1 << 20;

// The holder is separate from readerSoundThread() so that the holder can be constructed without
// creating a thread. pageAnimations() relies on this to fix the order in which the statics are
// destroyed.
std::unique_ptr<SoundThread>& soundThreadHolder()
{
    static std::unique_ptr<SoundThread> thread;
    return thread;
}

// The thread is created at the first call, which comes from the host's sound methods, so a book
// that never asks for a sound gets none. Later calls return the same thread.
SoundThread& readerSoundThread()
{
    std::unique_ptr<SoundThread>& thread = soundThreadHolder();
    if (!thread)
        thread = std::make_unique<SoundThread>();
    return *thread;
}

// One host serves every book: it keeps a function, not a handle, and asks for the open book's
// handle at each read or sound request.
EngineAnimationHost& readerHost()
{
    static EngineAnimationHost host(
        [] { return static_cast<std::intptr_t>(openBookHandle()); }, readerSoundThread);
    return host;
}

void animationTimerTick(std::intptr_t)
{
    pageAnimations().tick();
}

// The sources placed during the current page walk. beginPageAnimations() empties the list,
// animationObjectPlaced() fills it, and endPageAnimations() hands it to keepOnly() as the slots to
// keep.
std::vector<std::string>& sourcesOnPage()
{
    static std::vector<std::string> sources;
    return sources;
}

// The boxes of the animation objects on the page, by their corner.
std::vector<QRect>& animationBoxes()
{
    static std::vector<QRect> boxes;
    return boxes;
}

// Turns a fixed-width id into a string: trailing spaces go first, then everything from the first
// NUL. "ab" padded with spaces gives "ab". With nothing but spaces, find_last_not_of returns npos,
// npos + 1 wraps to 0, and the whole text is erased, which dispatchEventObject() takes as "no id".
std::string trimmedId(const DocId& id)
{
    std::string text(id.data(), kIdLength);
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
    return text;
}

} // namespace

EngineAnimationHost::EngineAnimationHost(
    std::function<std::intptr_t()> bookHandle, std::function<SoundThread&()> sound)
    : bookHandle_(std::move(bookHandle))
    , sound_(std::move(sound))
{
}

bool EngineAnimationHost::readEntry(const std::string& name, std::vector<std::uint8_t>* bytes)
{
    const std::intptr_t handle = bookHandle_();
    const int size = bvfEntrySize(static_cast<int>(handle), name.c_str());
    // The size is checked before anything is allocated; an empty entry counts as unreadable, just
    // like a missing one.
    if (size <= 0 || size > kMaxAnimationEntryBytes)
        return false;
    bytes->assign(static_cast<std::size_t>(size), 0);
    const int read = readContainerBlockGuarded(handle, name.c_str(), bytes->data(), bytes->size());
    if (read < 0)
        return false;
    // A short read shrinks the buffer to the bytes that arrived, so the parser never sees the zero
    // filling. The min keeps a larger count from growing it.
    bytes->resize(std::min<std::size_t>(bytes->size(), static_cast<std::size_t>(read)));
    return true;
}

PageImagePtr EngineAnimationHost::loadFrame(int type, const std::string& name)
{
    if (type == kImageNone)
        return nullptr;
    const ImageContext ctx = currentImageContext();
    PageImageCacheEntry* entry = pageImageCache().load(type, name.c_str(), -1, -1, false, true, false, ctx);
    if (!entry || !entry->image)
        return nullptr;
    // A one-bit picture takes the current text and background colours. It is recoloured in place,
    // in the picture shared with the cache, so the flag is cleared to keep a later load from
    // recolouring it again.
    if (entry->image->header.oneBit) {
        recolorImage(&entry->image->image, ctx.text, ctx.background);
        entry->image->header.oneBit = 0;
    }
    // The slot holds its own reference: the cache may drop the picture while the frame shows.
    return entry->image;
}

void EngineAnimationHost::drawFrame(const PageImagePtr& image, int x, int y)
{
    const PagingState* state = pagingState();
    // During the page walk the walk draws the frames itself, so a frame shown from placed() is
    // dropped here. Without a paging state there is no geometry to make a canvas from.
    if (walking_ || !state || !image || image->image.isNull())
        return;
    // In a sideways view the picture's sides swap on the page: one of 100 by 40 covers 40 by 100.
    const bool sideways = currentImageContext().view.sideways;
    const int w = sideways ? image->image.height() : image->image.width();
    const int h = sideways ? image->image.width() : image->image.height();
    currentDrawContext()->begin();
    const std::unique_ptr<PageCanvas> canvas = contextCanvasFor(state->geometry);
    const std::vector<QRect>& boxes = animationBoxes();
    // The box is found by its exact corner, so x and y must be the very values given to
    // animationObjectPlaced(). If two boxes share a corner, the first one recorded is used.
    const auto box = std::find_if(
        boxes.begin(), boxes.end(), [&](const QRect& r) { return r.topLeft() == QPoint(x, y); });
    if (box == boxes.end()) {
        canvas->picture(x, y, w, h, image->image);
    } else {
        // The frame takes the box's place alone: what an earlier frame left goes, and a larger
        // frame never reaches the text beside the box.
        canvas->box(box->x(), box->y(), box->width(), box->height(), engine().currentBackgroundColour);
        canvas->clippedPicture(x, y, w, h, image->image, *box);
    }
    currentDrawContext()->end(true);
}

void EngineAnimationHost::warn(const char* message)
{
    frontEnd().showWarning(QString::fromUtf8(message));
}

void EngineAnimationHost::startTimer()
{
    startEngineTimer(kAnimationTimerSlot, kAnimationTimerInterval, animationTimerTick, 1);
}

void EngineAnimationHost::stopTimer()
{
    stopEngineTimer(kAnimationTimerSlot);
}

bool EngineAnimationHost::requestSound(const std::string& entry, std::function<void()> onFinished)
{
    // Decoding needs room: cached pictures (and fonts) may go first.
    pageImageCache().ensureFreeMemory(0, false, nullptr, nullptr, true);
    // A non-null result means the request was accepted. The callback is moved along with it, so it
    // must not be used here afterwards.
    return sound_().soundRequest(bookHandle_(), entry, std::move(onFinished)) != nullptr;
}

void EngineAnimationHost::startSound()
{
    sound_().soundStartThread();
}

void EngineAnimationHost::stopSound()
{
    sound_().soundStopThread();
}

FlipAnimations& pageAnimations()
{
    // The sound thread's holder is made first so that it outlives the animations, which stop
    // their sound when they go.
    soundThreadHolder();
    // The host is constructed while this argument is evaluated, before the animations are
    // complete. Statics are destroyed in reverse order, so the host too is still there when the
    // animations' destructor runs.
    static FlipAnimations animations(readerHost());
    return animations;
}

bool isFlipAnimation(const DocNode* node)
{
    const char* type = node ? findAttribute(node, "type", "t") : nullptr;
    return type && std::strcmp(type, kFlipAnimationType) == 0;
}

// Loads the animation, or finds it already loaded, and reports two frames: the one on display and
// the one that sizes the box. They differ once the animation has advanced, and keeping them apart
// stops the layout from shifting with each frame.
bool animationFrames(const DocNode* node, AnimationFrames* out)
{
    const char* src = findAttribute(node, "src", "s");
    if (!src)
        return false;
    FlipAnimations& animations = pageAnimations();
    if (animations.load(src, findAttribute(node, "start", "h"), findAttribute(node, "loop", "l"),
            findAttribute(node, "char_id", "c"))
        < 0)
        return false;
    // load() reports its slot only through currentSlot(), so this is read before anything else can
    // make another slot current.
    const int slot = animations.currentSlot();
    if (!animations.layoutFrame(slot, &out->shownType, &out->shown))
        return false;
    const AnimationSlot& s = animations.slot(slot);
    // The search runs once per slot. If frames 0 and 1 have no readable size and frame 2 has one,
    // chosen becomes 2; if none has, it stays 0. s is a reference into the slot, so the lines
    // after setBoxFrame() see the values it stored.
    if (!s.boxKnown) {
        const std::vector<FlipFrame>& frames = s.animation.frames;
        const ImageContext ctx = currentImageContext();
        std::size_t chosen = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const int type = frameImageType(frames[i].mimeType);
            int w = 0;
            int h = 0;
            if (type != kImageNone
                && pageImageCache().logicalSize(
                    type, frames[i].entryName.c_str(), &w, &h, nullptr, nullptr, ctx)) {
                chosen = i;
                break;
            }
        }
        animations.setBoxFrame(slot, frameImageType(frames[chosen].mimeType), frames[chosen].entryName);
    }
    out->boxType = s.boxType;
    out->box = s.boxFrame;
    return true;
}

// Must be paired with endPageAnimations(): until the walk flag is cleared there, drawFrame() draws
// nothing and the ticks change nothing on the page.
void beginPageAnimations()
{
    setEventObjectHandler(dispatchEventObject);
    sourcesOnPage().clear();
    animationBoxes().clear();
    readerHost().setPageWalk(true);
}

void animationObjectPlaced(const DocNode* node, int x, int y, int w, int h)
{
    const char* src = findAttribute(node, "src", "s");
    if (!src)
        return;
    // The box is recorded even when no slot holds the source. slotOf() is used rather than
    // findSlot(), since a search during the walk must not free or claim a slot.
    animationBoxes().push_back(QRect(x, y, w, h));
    FlipAnimations& animations = pageAnimations();
    const int slot = animations.slotOf(src);
    if (slot < 0)
        return;
    sourcesOnPage().push_back(src);
    animations.placed(slot, x, y);
}

// The flag goes down first so that frames can be drawn again. A page without animations hands over
// an empty list.
void endPageAnimations()
{
    readerHost().setPageWalk(false);
    pageAnimations().keepOnly(sourcesOnPage());
}

// The id alone decides: an object with an id never falls back to its sound, even when
// eventToggle() finds no animation carrying it.
void dispatchEventObject(const ObjectNode& object)
{
    const std::string id = trimmedId(object.id);
    if (!id.empty())
        pageAnimations().eventToggle(id);
    else
        pageAnimations().playSoundObject(object.mimeType, object.sourceEntry);
}

// The box and source lists stay as they are; the next beginPageAnimations() clears them.
void resetPageAnimations()
{
    pageAnimations().reset();
}
