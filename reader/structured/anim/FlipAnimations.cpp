// The slots of the page's animations and sound objects, their ticks and their sounds.
#include "reader/structured/anim/FlipAnimations.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::size_t kMaxSourceBytes = 255;
constexpr char kFrameLoadFailed[] = "GetPngImage失敗";

// Exactly "event" or "e", in lower case; null and other texts mean that the animation starts by
// itself.
bool startsOnEvent(const char* start)
{
    return start && (std::string(start) == "event" || std::string(start) == "e");
}

// A decimal count; what is not a number counts 0, a huge one is held at the largest int.
int loopCountOf(const char* text)
{
    if (!text)
        return 0;
    // The limit is tested after each digit, so the wider type cannot overflow however long the
    // text is. "12x" gives 12, "-3" gives 0 and "3000000000" gives the largest int.
    long long value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}

} // namespace

FlipAnimations::FlipAnimations(AnimationHost& host)
    : host_(host)
    , alive_(std::make_shared<bool>(true))
{
}

FlipAnimations::~FlipAnimations()
{
    cancelSound();
}

// Looks for the slot that holds the source, then for the first unused one, then for the first that
// neither runs nor has a sound state, which is freed for reuse. The result is -1 when all are
// busy. It also becomes current_, and callers must test `used` to tell a slot already filled from
// a fresh one.
int FlipAnimations::findSlot(const std::string& source)
{
    int chosen = -1;
    for (int i = 0; i < kAnimationSlots; ++i) {
        const AnimationSlot& s = slots_[static_cast<std::size_t>(i)];
        if (s.used && s.source == source) {
            current_ = i;
            return i;
        }
        if (!s.used && chosen < 0)
            chosen = i;
    }
    if (chosen < 0) {
        for (int i = 0; i < kAnimationSlots; ++i) {
            const AnimationSlot& s = slots_[static_cast<std::size_t>(i)];
            if (s.state == kSoundNone && !s.running) {
                freeSlot(i);
                chosen = i;
                break;
            }
        }
    }
    current_ = chosen;
    return chosen;
}

// Unlike findSlot this is a plain lookup: it neither frees a slot nor moves current_.
int FlipAnimations::slotOf(const std::string& source) const
{
    for (int i = 0; i < kAnimationSlots; ++i) {
        if (slots_[static_cast<std::size_t>(i)].used && slots_[static_cast<std::size_t>(i)].source == source)
            return i;
    }
    return -1;
}

// Returns 1 for an animation that waits for its event, 2 for one that starts by itself and -1 on
// failure; the slot's number comes from slotOf.
int FlipAnimations::load(const std::string& src, const char* start, const char* loop, const char* charId)
{
    if (src.empty() || src.size() > kMaxSourceBytes)
        return -1;
    const int i = findSlot(src);
    if (i < 0)
        return -1;
    AnimationSlot& s = slots_[static_cast<std::size_t>(i)];
    // A slot that already holds the source keeps its frame, loops and sound, so loading it again
    // for the same page does not restart it.
    if (!s.used) {
        std::vector<std::uint8_t> bytes;
        FlipAnimation parsed;
        if (!host_.readEntry(src, &bytes)
            || parseFlipAnimation(bytes.data(), bytes.size(), &parsed) != FlipStatus::Ok)
            return -1;
        // Marked as used after the entry was read and parsed, so a failed load leaves the slot
        // unused.
        s.used = true;
        s.animation = std::move(parsed);
        s.source = src;
        s.frameIndex = 0;
        s.currentFrame = 0;
        s.currentDelayMs = s.animation.defaultDelayMs;
        s.startOnEvent = startsOnEvent(start);
        // Cut to the same length as the id in eventToggle, or long ids would not match there.
        s.charId = charId ? std::string(charId).substr(0, kAnimationIdBytes) : std::string();
        s.loopCount = loopCountOf(loop);
        // A loopCount of 0 means without end: showFrame stops on a used-up count when loopCount is
        // not 0.
        s.loopsRemaining = s.loopCount;
        s.frameOnDisplay.clear();
    }
    return startsOnEvent(start) ? 1 : 2;
}

bool FlipAnimations::layoutFrame(int slot, int* type, std::string* name)
{
    if (slot < 0 || slot >= kAnimationSlots)
        return false;
    AnimationSlot& s = slots_[static_cast<std::size_t>(slot)];
    const std::vector<FlipFrame>& frames = s.animation.frames;
    if (frames.empty())
        return false;
    // The frame on display wins over the counters, because showFrame has already moved
    // currentFrame on to the next one. Laying the page out again thus gives the frame that the
    // reader sees.
    if (!s.frameOnDisplay.empty()) {
        for (const FlipFrame& frame : frames) {
            if (frame.entryName == s.frameOnDisplay) {
                *type = frameImageType(frame.mimeType);
                *name = frame.entryName;
                return true;
            }
        }
    }
    if (s.running)
        s.currentFrame = std::min<std::size_t>(static_cast<std::size_t>(s.frameIndex), frames.size() - 1);
    else if (s.started)
        s.currentFrame = frames.size() - 1; // played to its end, waiting for its event
    else
        s.currentFrame = 0;
    *type = frameImageType(frames[s.currentFrame].mimeType);
    *name = frames[s.currentFrame].entryName;
    return true;
}

void FlipAnimations::setBoxFrame(int slot, int type, const std::string& name)
{
    if (slot < 0 || slot >= kAnimationSlots || !slots_[static_cast<std::size_t>(slot)].used)
        return;
    AnimationSlot& s = slots_[static_cast<std::size_t>(slot)];
    s.boxKnown = true;
    s.boxType = type;
    s.boxFrame = name;
}

void FlipAnimations::placed(int slot, int x, int y)
{
    if (slot < 0 || slot >= kAnimationSlots || !slots_[static_cast<std::size_t>(slot)].used)
        return;
    AnimationSlot& s = slots_[static_cast<std::size_t>(slot)];
    s.x = x;
    s.y = y;
    // The page drawn again drew the frame on display: nothing moves, nothing restarts.
    if (!s.frameOnDisplay.empty())
        return;
    current_ = slot;
    // An animation that waits for its event skips this block; firstDraw then shows its first frame
    // and leaves it standing.
    if (!s.startOnEvent && !s.started) {
        if (s.animation.hasSound && !requested_) {
            // sounding_ has to be set before trigger, which marks the slot named there as playing.
            sounding_ = slot;
            trigger(slot);
        }
        s.started = true;
        s.running = true;
    }
    firstDraw();
}

void FlipAnimations::firstDraw()
{
    if (current_ < 0)
        return;
    if (slots_[static_cast<std::size_t>(current_)].running) {
        host_.startTimer();
        timerOn_ = true;
    }
    showFrame(current_);
}

// Counts one timer tick for each running animation and shows the next frame of those whose delay
// has passed. Among those due with a sound, it picks the one with the highest state, the lower
// slot on a tie, to resume an interrupted sound.
void FlipAnimations::tick()
{
    if (!anyRunning())
        return;
    int due = -1;
    for (int i = 0; i < kAnimationSlots; ++i) {
        AnimationSlot& s = slots_[static_cast<std::size_t>(i)];
        if (!s.used || !s.running || s.soundOnly)
            continue;
        ++s.ticks;
        // The frame changes on the first tick at which ticks times kAnimationTickMs reaches the
        // delay; showFrame sets the ticks back to 0.
        if (s.currentDelayMs > static_cast<std::int64_t>(s.ticks) * kAnimationTickMs)
            continue;
        if (!requested_ && s.animation.hasSound && s.loopsRemaining != 1
            && (due < 0 || s.state > slots_[static_cast<std::size_t>(due)].state))
            due = i;
        showFrame(i);
    }
    if (due < 0)
        return;
    // An interrupted sound resumes when its animation comes due and nothing else plays.
    AnimationSlot& d = slots_[static_cast<std::size_t>(due)];
    // The conditions are tested again because showFrame has run since the choice and may have used
    // up a loop or stopped the animation. A state from kSoundFirstPriority up is the rank of an
    // interrupted sound.
    if (d.state >= kSoundFirstPriority && !requested_ && d.loopsRemaining != 1) {
        if (sounding_ >= 0)
            slots_[static_cast<std::size_t>(sounding_)].state = kSoundNone;
        if (d.running) {
            sounding_ = due;
            trigger(due);
        }
    }
}

bool FlipAnimations::frameImage(int slot, const FlipFrame& frame, PageImagePtr* image)
{
    AnimationSlot& s = slots_[static_cast<std::size_t>(slot)];
    // The name is compared because the frame to show may have changed since the preload, as after
    // a restart; then the image is loaded now.
    if (s.nextImage && s.nextImageName == frame.entryName)
        *image = s.nextImage;
    else
        *image = host_.loadFrame(frameImageType(frame.mimeType), frame.entryName);
    return *image != nullptr;
}

// Loads the image of currentFrame ahead of its turn, so callers set currentFrame first. `warned`
// keeps a frame that cannot be loaded from giving its warning again on each loop.
void FlipAnimations::preload(int slot)
{
    AnimationSlot& s = slots_[static_cast<std::size_t>(slot)];
    if (s.currentFrame >= s.animation.frames.size())
        return;
    const FlipFrame& frame = s.animation.frames[s.currentFrame];
    s.nextImage = host_.loadFrame(frameImageType(frame.mimeType), frame.entryName);
    s.nextImageName = frame.entryName;
    if (!s.nextImage && !s.warned) {
        s.warned = true;
        host_.warn(kFrameLoadFailed);
    }
}

// Draws currentFrame, then moves the counters to the next frame and preloads it. After the call
// currentFrame is therefore the frame to come, while frameOnDisplay names the one drawn.
void FlipAnimations::showFrame(int slot)
{
    AnimationSlot& s = slots_[static_cast<std::size_t>(slot)];
    const std::vector<FlipFrame>& frames = s.animation.frames;
    const bool sounding = slot == sounding_;
    // The last step of a repeated sound: soundFinished requests it and waits for the wrap, the
    // wrap below sets this state, and the sound starts here together with the first frame.
    if (sounding && s.state == kSoundRestartAtNextFrame && requested_) {
        s.state = kSoundPlaying;
        startSound(false);
    }
    s.ticks = 0;
    if (s.currentFrame >= frames.size())
        return;
    const FlipFrame& shown = frames[s.currentFrame];
    PageImagePtr image;
    if (frameImage(slot, shown, &image)) {
        host_.drawFrame(image, s.x, s.y);
        s.shownImage = image;
    }
    // Set even if the image could not be loaded, so placed() treats the animation as shown and
    // does not start it again.
    s.frameOnDisplay = shown.entryName;
    // A standing animation is drawn without moving on, unless its own sound is playing.
    if (!s.running && !(sounding && requested_ && s.state == kSoundPlaying))
        return;
    // The delay belongs to the frame just drawn: it is the time until the next one replaces it.
    const std::int64_t shownDelay = shown.hasDelay ? shown.delayMs : s.animation.defaultDelayMs;
    ++s.frameIndex;
    ++s.currentFrame;
    if (s.currentFrame >= frames.size()) {
        s.currentFrame = 0;
        s.frameIndex = 0;
        // While its sound plays, a finished loop is not counted here; soundFinished counts it once
        // the sound ends. Without a sound, a loopCount of 3 goes 2, 1, 0 and stops at the third
        // wrap.
        const bool soundPlays = sounding && s.state == kSoundPlaying;
        if (s.loopsRemaining > 0 && !soundPlays)
            --s.loopsRemaining;
        // An animation with its sound still playing waits for the sound to end.
        if ((s.loopsRemaining == 0 && s.loopCount != 0) || soundPlays) {
            s.running = false;
            stopTimerWhenIdle();
        }
        if (sounding && s.state == kSoundWaitingForWrap)
            s.state = kSoundRestartAtNextFrame;
    }
    s.currentDelayMs = shownDelay;
    preload(slot);
}

bool FlipAnimations::eventToggle(const std::string& id)
{
    // Animations loaded without an id have an empty charId, which an empty id would match.
    if (id.empty())
        return false;
    int found = -1;
    for (int i = 0; i < kAnimationSlots && found < 0; ++i) {
        const AnimationSlot& s = slots_[static_cast<std::size_t>(i)];
        if (s.used && !s.soundOnly && s.charId == id.substr(0, kAnimationIdBytes))
            found = i;
    }
    if (found < 0)
        return false;
    current_ = found;
    AnimationSlot& s = slots_[static_cast<std::size_t>(found)];
    // An idle animation is started; one that runs, or stands waiting for its playing sound, is
    // stopped and set back to its first frame.
    if (!s.running && s.state != kSoundPlaying) {
        if (s.started) {
            // Played to its end: a new start plays it from its first frame, as often as at first.
            s.currentFrame = 0;
            s.frameIndex = 0;
            s.loopsRemaining = s.loopCount;
        }
        s.started = true;
        s.running = true;
        if (s.animation.hasSound) {
            // Remembered before cancelSound clears requested_, to know whether another slot's
            // sound was cut off. That slot then gets a rank, by which tick can resume it later.
            const bool had = requested_;
            startSound(true);
            cancelSound();
            if (had && sounding_ >= 0 && sounding_ != found)
                slots_[static_cast<std::size_t>(sounding_)].state = static_cast<std::uint8_t>(nextPriority());
            sounding_ = found;
            trigger(found);
        }
    } else {
        if (found == sounding_ && requested_) {
            startSound(true);
            cancelSound();
            s.state = kSoundNone;
        }
        s.started = false;
        s.running = false;
        s.frameIndex = 0;
        s.currentFrame = 0;
        // currentFrame is 0 again, so this fetches the first frame, which firstDraw shows below
        // without moving on.
        preload(found);
        stopTimerWhenIdle();
    }
    firstDraw();
    return true;
}

// Plays a sound object of the page in a slot of its own, without frames. A sound already playing
// is cut off and its slot ranked for resuming; if it was this same sound, it stays stopped.
void FlipAnimations::playSoundObject(const std::string& type, const std::string& source)
{
    if (type != "audio/mp3" || source.empty() || source.size() > kMaxSourceBytes)
        return;
    const int i = findSlot(source);
    if (i < 0)
        return;
    AnimationSlot& s = slots_[static_cast<std::size_t>(i)];
    if (!s.used) {
        s.used = true;
        s.soundOnly = true;
        s.startOnEvent = true;
        s.animation.hasSound = true;
        s.animation.soundMimeType = type;
        s.animation.soundEntry = source;
        s.source = source;
    }
    if (requested_) {
        startSound(true);
        cancelSound();
        // cancelSound clears the request but not sounding_, which still names the slot that was
        // cut off.
        const int had = sounding_;
        if (had >= 0) {
            AnimationSlot& h = slots_[static_cast<std::size_t>(had)];
            h.state = static_cast<std::uint8_t>(nextPriority());
            // This animation stood still waiting for its sound to end. soundFinished ignores a
            // cancelled sound, so the animation has to be set going here if loops remain.
            if (!h.soundOnly && !h.running && (h.loopCount == 0 || h.loopsRemaining != 0)) {
                if (h.loopCount == 0 || h.loopsRemaining > 1) {
                    h.running = true;
                    host_.startTimer();
                    timerOn_ = true;
                } else if (h.startOnEvent && h.loopsRemaining == 1) {
                    h.state = kSoundNone;
                    current_ = had;
                    firstDraw();
                }
            }
            if (had == i) {
                // A second tap on a playing sound stops it.
                s.state = kSoundNone;
                return;
            }
        }
    }
    sounding_ = i;
    startForSlot(source);
}

void FlipAnimations::trigger(int slot)
{
    const FlipAnimation& a = slots_[static_cast<std::size_t>(slot)].animation;
    if (a.hasSound && a.soundMimeType == "audio/mp3")
        startForSlot(a.soundEntry);
}

// Requests the entry's sound for the slot in sounding_, which the caller must have set.
void FlipAnimations::startForSlot(const std::string& entry)
{
    // A sound that cannot be requested is dropped; the slot keeps its state.
    if (!playEntry(entry) || sounding_ < 0)
        return;
    // The state comes first, because startSound starts nothing unless the slot is marked as
    // playing.
    slots_[static_cast<std::size_t>(sounding_)].state = kSoundPlaying;
    startSound(false);
}

bool FlipAnimations::playEntry(const std::string& entry)
{
    // Each request has its own number, so the late end of an earlier sound cannot be taken for the
    // end of the present one. The weak pointer lets the callback find out that this object is gone
    // before it touches it.
    const std::uint64_t generation = ++generation_;
    std::weak_ptr<bool> alive = alive_;
    requested_ = host_.requestSound(entry, [this, alive, generation] {
        if (alive.lock())
            soundFinished(generation);
    });
    return requested_;
}

void FlipAnimations::startSound(bool stop)
{
    if (stop)
        host_.stopSound();
    else if (sounding_ >= 0 && slots_[static_cast<std::size_t>(sounding_)].state == kSoundPlaying)
        host_.startSound();
}

void FlipAnimations::cancelSound()
{
    if (requested_)
        host_.stopSound();
    // With the request cleared, soundFinished ignores an end still reported for this sound.
    requested_ = false;
}

void FlipAnimations::soundFinished(std::uint64_t generation)
{
    // Only the sound held now; its request is already gone.
    if (generation != generation_ || !requested_)
        return;
    requested_ = false;
    if (sounding_ < 0)
        return;
    AnimationSlot& s = slots_[static_cast<std::size_t>(sounding_)];
    // A stopped animation was waiting for this sound, so its loop is counted now. With a loopCount
    // of 2 the first end leaves 1 and plays both again; the second leaves 0 and ends it.
    if (!s.running && !s.soundOnly && s.loopsRemaining > 0)
        --s.loopsRemaining;
    // A running animation with one loop left is already in its last one, so its sound is not
    // repeated.
    const bool again
        = !s.soundOnly && (s.loopsRemaining > 0 || s.loopCount == 0) && (s.loopsRemaining != 1 || !s.running);
    if (!again || !playEntry(s.animation.soundEntry)) {
        s.state = kSoundNone;
        return;
    }
    // The sound was shorter than the animation: the new request is held back until the frames
    // wrap, so that both begin together.
    if (s.running) {
        s.state = kSoundWaitingForWrap;
        return;
    }
    // An animation that waited for its sound goes on at once, its sound with it.
    s.running = true;
    host_.startTimer();
    timerOn_ = true;
    s.state = kSoundPlaying;
    startSound(false);
}

// One above the highest state in use, so the sound cut off last ranks first when tick picks one to
// resume. It is held at 255 because the state is stored in a byte.
int FlipAnimations::nextPriority() const
{
    int highest = 0;
    for (const AnimationSlot& s : slots_)
        highest = std::max<int>(highest, s.state);
    return std::min(255, std::max<int>(kSoundFirstPriority, highest + 1));
}

bool FlipAnimations::anyRunning() const
{
    return std::any_of(
        slots_.begin(), slots_.end(), [](const AnimationSlot& s) { return s.used && s.running; });
}

bool FlipAnimations::waitingForEvent() const
{
    if (current_ < 0)
        return false;
    const AnimationSlot& s = slots_[static_cast<std::size_t>(current_)];
    // Started but no longer running means played to its end, or held until its sound ends.
    return s.started && !s.running;
}

void FlipAnimations::freeSlot(int slot)
{
    // The sound goes before the slot is cleared, and sounding_ with it, so that no later step acts
    // on the emptied slot. The timer is left to the caller.
    if (slot == sounding_) {
        cancelSound();
        sounding_ = -1;
    }
    slots_[static_cast<std::size_t>(slot)] = AnimationSlot {};
    if (current_ == slot)
        current_ = -1;
}

void FlipAnimations::stopTimerWhenIdle()
{
    if (timerOn_ && !anyRunning()) {
        host_.stopTimer();
        timerOn_ = false;
    }
}

void FlipAnimations::reset()
{
    for (int i = 0; i < kAnimationSlots; ++i)
        freeSlot(i);
    // freeSlot has cancelled the sound of the sounding slot; this also drops a request held while
    // no slot was named.
    cancelSound();
    sounding_ = -1;
    current_ = -1;
    if (timerOn_) {
        host_.stopTimer();
        timerOn_ = false;
    }
}

void FlipAnimations::keepOnly(const std::vector<std::string>& sources)
{
    for (int i = 0; i < kAnimationSlots; ++i) {
        const AnimationSlot& s = slots_[static_cast<std::size_t>(i)];
        // A sound object that is still playing outlives the change of page, even if the new page
        // does not list it.
        if (s.soundOnly && i == sounding_ && requested_)
            continue;
        if (s.used && std::find(sources.begin(), sources.end(), s.source) == sources.end())
            freeSlot(i);
    }
    // The freed slots may have held the last running animation, and freeSlot does not stop the
    // timer.
    stopTimerWhenIdle();
}
