// The animations and sound objects of a structured page: eight slots, each holding a parsed
// flip animation (frames shown at one place, each for its own delay, a number of times or
// endlessly, perhaps with a sound that plays along) or a sound object. Frames advance on a 30 ms
// tick; only one sound plays at a time, and a sound cut off by another gets a priority so that
// it resumes when its animation next comes due and nothing else plays. UI thread: sound
// completions arrive on it too.
#pragma once

#include "reader/structured/anim/FlipAnimationFormat.h"
#include "reader/structured/image/PageImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kAnimationSlots = 8;
inline constexpr int kAnimationTickMs = 30;
inline constexpr int kAnimationTimerInterval = 3; // engine timer units of 10 ms
inline constexpr std::size_t kAnimationIdBytes = 6;

// What the animations need of the reader: entries, pictures, the page, the timer and the sound.
class AnimationHost {
public:
    virtual ~AnimationHost() = default;
    // The whole entry; false when it cannot be read.
    virtual bool readEntry(const std::string& name, std::vector<std::uint8_t>* bytes) = 0;
    // A frame picture at its natural size; null when it does not load.
    virtual PageImagePtr loadFrame(int type, const std::string& name) = 0;
    virtual void drawFrame(const PageImagePtr& image, int x, int y) = 0;
    virtual void warn(const char* message) = 0;
    virtual void startTimer() = 0;
    virtual void stopTimer() = 0;
    // Requests a sound; false when the request was refused (the sound is dropped).
    virtual bool requestSound(const std::string& entry, std::function<void()> onFinished) = 0;
    virtual void startSound() = 0;
    virtual void stopSound() = 0;
};

// The sound state of a slot.
enum : std::uint8_t {
    kSoundNone = 0,
    kSoundPlaying = 1,
    kSoundRestartAtNextFrame = 2,
    kSoundWaitingForWrap = 3,
    kSoundFirstPriority = 4, // and above: interrupted, the higher the more recent
};

struct AnimationSlot {
    bool used = false; // holds an animation or a sound object
    std::string charId; // at most kAnimationIdBytes
    std::string source; // the object's entry
    bool running = false;
    std::uint8_t state = kSoundNone;
    int frameIndex = 0; // frames shown since the last wrap
    int ticks = 0; // since the current frame was shown
    bool started = false;
    int loopsRemaining = 0;

    FlipAnimation animation;
    bool soundOnly = false;
    bool startOnEvent = false;
    int loopCount = 0; // 0: endless
    std::size_t currentFrame = 0;
    std::int64_t currentDelayMs = 0;
    int x = 0;
    int y = 0;
    std::string frameOnDisplay;
    // Kept here so that the cache may drop them while the animation runs.
    PageImagePtr shownImage;
    PageImagePtr nextImage;
    std::string nextImageName;
    bool warned = false; // a frame did not load: said once, not at every pass
    // The frame whose size the object is laid out with: the first one that can be read, so that
    // a frame that cannot be shown gives the object no size of its own. Found once by the reader.
    bool boxKnown = false;
    int boxType = 0;
    std::string boxFrame;
};

class FlipAnimations {
public:
    explicit FlipAnimations(AnimationHost& host);
    ~FlipAnimations();
    FlipAnimations(const FlipAnimations&) = delete;
    FlipAnimations& operator=(const FlipAnimations&) = delete;

    // Loads the animation of an object: 2 starts at once, 1 waits for its event, -1 failed.
    int load(const std::string& src, const char* start, const char* loop, const char* charId);
    // The frame an object of the slot shows when the page is laid out (the frame on display
    // when the page is drawn again): its type and entry.
    bool layoutFrame(int slot, int* type, std::string* name);
    // Keeps the frame the slot's object is laid out with.
    void setBoxFrame(int slot, int type, const std::string& name);
    // The page drew the animation's object at (x, y). The first time it starts the animation
    // when it starts at once and shows its frame; a page drawn again only moves it.
    void placed(int slot, int x, int y);
    // The 30 ms tick.
    void tick();
    // A tap on the char_id span of an animation: starts or stops it. False when no animation of
    // the page carries the id.
    bool eventToggle(const std::string& id);
    // A tap on a sound object: plays it, or stops it while it plays.
    void playSoundObject(const std::string& type, const std::string& source);
    // Frees every slot (closing the book, a new entry).
    void reset();
    // Frees the slots whose source is not among those the page shows; a sound object that
    // plays goes on.
    void keepOnly(const std::vector<std::string>& sources);

    // Finds the slot for a source, or a free one, or frees a stopped one; made current. -1: none.
    int findSlot(const std::string& source);
    // The slot holding the source, else -1; nothing changes.
    int slotOf(const std::string& source) const;
    int currentSlot() const { return current_; }
    int soundingSlot() const { return sounding_; }
    bool soundRequested() const { return requested_; }
    bool anyRunning() const;
    bool waitingForEvent() const;
    const AnimationSlot& slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }

private:
    void firstDraw();
    void showFrame(int slot);
    bool frameImage(int slot, const FlipFrame& frame, PageImagePtr* image);
    void preload(int slot);
    void trigger(int slot);
    void startForSlot(const std::string& entry);
    bool playEntry(const std::string& entry);
    void startSound(bool stop);
    void cancelSound();
    void soundFinished(std::uint64_t generation);
    int nextPriority() const;
    void freeSlot(int slot);
    void stopTimerWhenIdle();

    AnimationHost& host_;
    std::array<AnimationSlot, kAnimationSlots> slots_ {};
    int current_ = -1;
    int sounding_ = -1;
    bool requested_ = false;
    bool timerOn_ = false;
    std::uint64_t generation_ = 0; // of the held request
    std::shared_ptr<bool> alive_;
};
