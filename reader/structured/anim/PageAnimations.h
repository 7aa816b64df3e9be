// The open book's animations and sound objects wired to the reader: entries and pictures from
// the book (pictures through the page-image cache), frames drawn on the page through the
// drawing context, ticks from engine timer slot 3, sounds through the viewer's sound thread, and
// taps on event objects. The page walk tells them which animations stand on the page. UI thread.
#pragma once

#include "reader/structured/anim/FlipAnimations.h"

#include <cstdint>
#include <functional>
#include <string>

class SoundThread;
struct DocNode;
struct ObjectNode;

inline constexpr char kFlipAnimationType[] = "application/x-bvf-flip-animation";

// The reader's side of the animations. The book handle and the sound thread come from outside,
// so that a test can play a book's animation through a sound thread of its own.
class EngineAnimationHost : public AnimationHost {
public:
    EngineAnimationHost(std::function<std::intptr_t()> bookHandle, std::function<SoundThread&()> sound);

    bool readEntry(const std::string& name, std::vector<std::uint8_t>* bytes) override;
    PageImagePtr loadFrame(int type, const std::string& name) override;
    void drawFrame(const PageImagePtr& image, int x, int y) override;
    void warn(const char* message) override;
    void startTimer() override;
    void stopTimer() override;
    bool requestSound(const std::string& entry, std::function<void()> onFinished) override;
    void startSound() override;
    void stopSound() override;

    // While the page walk draws, it draws the frames itself.
    void setPageWalk(bool walking) { walking_ = walking; }

private:
    std::function<std::intptr_t()> bookHandle_;
    std::function<SoundThread&()> sound_;
    bool walking_ = false;
};

FlipAnimations& pageAnimations();
bool isFlipAnimation(const DocNode* node);
// The frames of an animation object: the one its box is laid out from (the first frame that can
// be read; the first frame when none can) and the one drawn in the box when the page is drawn.
struct AnimationFrames {
    int boxType = 0;
    std::string box;
    int shownType = 0;
    std::string shown;
};
// False when the animation's entry does not load.
bool animationFrames(const DocNode* node, AnimationFrames* out);
// The page walk: begins a drawing, places each animation object drawn in its box of w by h at
// (x, y), ends the drawing (which frees the animations no longer on the page). Every frame is
// drawn inside its object's box, whatever its own size.
void beginPageAnimations();
void animationObjectPlaced(const DocNode* node, int x, int y, int w, int h);
void endPageAnimations();
// A tap on an event object: with an id it starts or stops the animation carrying it, without
// one it plays or stops its sound.
void dispatchEventObject(const ObjectNode& object);
// A new entry or closing the book: every slot freed, the sound stopped, the timer stopped.
void resetPageAnimations();
