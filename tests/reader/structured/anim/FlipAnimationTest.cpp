// Flip animations and sound objects over a recording host: time records and entries read byte
// by byte, frames advanced by ticks the test drives, event starts and stops, and the one sound
// that plays at a time (interrupted, resumed, stopped by a tap).
#include "reader/structured/anim/FlipAnimations.h"
#include "reader/structured/document/RecordCursor.h"
#include "writers/container/FlipAnimationWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// QByteArray holds char, which may be signed; the copy turns each one into the unsigned byte that
// the parser and the expected values use.
std::vector<std::uint8_t> bytesOf(const QByteArray& data)
{
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

// Plays the part of the reader around the animations. Entries come from a map, the timer is a flag
// and no clock, so time passes only when a test calls tick(), and one sound can be held at a time,
// from a granted request until stopSound() or endSound().
class RecordingHost : public AnimationHost {
public:
    bool readEntry(const std::string& name, std::vector<std::uint8_t>* bytes) override
    {
        const auto found = entries.find(name);
        if (found == entries.end())
            return false;
        *bytes = found->second;
        return true;
    }
    PageImagePtr loadFrame(int, const std::string& name) override
    {
        // This one name fails on purpose, so a plan can hold a frame whose picture cannot be had.
        if (name == "missing.png")
            return nullptr;
        // The images are empty and told apart by address. If a new image lands on the address of a
        // freed one, its name replaces the old entry, so drawFrame still reports the right frame.
        PageImagePtr image = std::make_shared<PageImage>();
        names[image.get()] = name;
        return image;
    }
    void drawFrame(const PageImagePtr& image, int, int) override { drawn.push_back(names[image.get()]); }
    void warn(const char* message) override { warnings.push_back(message); }
    void startTimer() override { timer = true; }
    void stopTimer() override { timer = false; }
    bool requestSound(const std::string& entry, std::function<void()> onFinished) override
    {
        if (held)
            return false; // the earlier sound has not let go
        held = true;
        // Refused requests have returned already, so the list holds the granted ones only.
        requests.push_back(entry);
        heldEntry = entry;
        finished = std::move(onFinished);
        return true;
    }
    // Requesting and starting are two steps: a start without a held request plays nothing.
    void startSound() override
    {
        if (held)
            playing = heldEntry;
    }
    // The completion is dropped without being run, so a sound that was stopped does not look like
    // one that came to its end.
    void stopSound() override
    {
        held = false;
        playing.clear();
        finished = nullptr;
    }
    // The sound thread reaching the end of the sound: it lets go of the request, then the
    // completion runs.
    void endSound()
    {
        ASSERT_TRUE(held && !playing.empty());
        // The request is let go and the completion moved out before it runs, because the
        // completion may ask for the next sound: that would be refused while held is set, and its
        // callback would overwrite the one still running.
        held = false;
        playing.clear();
        std::function<void()> done = std::move(finished);
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
        finished = nullptr;
        done();
    }

    std::map<std::string, std::vector<std::uint8_t>> entries;
    std::map<const PageImage*, std::string> names;
    std::vector<std::string> drawn;
    std::vector<std::string> warnings;
    bool timer = false;
    // Set from the granted request on, whereas playing has a name only once startSound() has run.
    bool held = false;
    std::string heldEntry;
    std::string playing;
    std::vector<std::string> requests;
    std::function<void()> finished;
};

// Delays of 100, 200 and 300 ms last 4, 7 and 10 ticks, so one pass takes 21 ticks; the tick
// counts in the tests below rest on that. The prefix tells the frames of two animations apart.
FlipAnimationPlan threeFrames(const QByteArray& prefix, const QByteArray& sound = QByteArray())
{
    FlipAnimationPlan plan;
    plan.defaultDelayMs = 100;
    plan.soundEntry = sound;
    plan.soundMimeType = "audio/mp3";
    plan.frames = { { "image/png", prefix + "1.png", 100 }, { "image/png", prefix + "2.png", 200 },
        { "image/png", prefix + "3.png", 300 } };
    return plan;
}

TEST(FlipAnimationFormat, TimeRecordsGiveMillisecondsAndTellErrorsFromFlags)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        FlipStatus status;
        std::uint8_t flags;
        std::int64_t ms;
    };
    // A record is a two-byte tag, a four-byte length, a flags byte and the fields the flags
    // announce. In the first case 0x18 is 0x08, two bytes of milliseconds (0x01F4 is 500), plus
    // 0x10, one byte of seconds (2), so 2500. In the second, the two bytes after the hours are
    // read past and add no time.
    const std::vector<Case> cases = {
        { "ms and seconds", { 0x00, 0x11, 0, 0, 0, 4, 0x18, 0x01, 0xF4, 2 }, FlipStatus::Ok, 0x18, 2500 },
        { "every unit", { 0x00, 0x11, 0, 0, 0, 8, 0xF8, 0, 1, 1, 1, 1, 0xAB, 0xCD }, FlipStatus::Ok, 0xF8,
            1 + 1000 + 60000 + 3600000 },
        // Flags of 9 are a valid record, not an error.
        { "flags nine", { 0x00, 0x11, 0, 0, 0, 3, 0x09, 0x00, 0x07 }, FlipStatus::Ok, 0x09, 7 },
        { "body longer than its fields", { 0x00, 0x11, 0, 0, 0, 5, 0x10, 3, 9, 9, 9 }, FlipStatus::Ok, 0x10,
            3000 },
        { "wrong tag", { 0x00, 0x12, 0, 0, 0, 1, 0x00 }, FlipStatus::WrongTag, 0, 0 },
        { "fields past the body", { 0x00, 0x11, 0, 0, 0, 1, 0x18, 0x01, 0xF4, 2 }, FlipStatus::Truncated, 0,
            0 },
        { "body past the data", { 0x00, 0x11, 0, 0, 0, 9, 0x08, 0, 1 }, FlipStatus::Truncated, 0, 0 },
        { "header cut", { 0x00, 0x11, 0 }, FlipStatus::Truncated, 0, 0 },
    };
    for (const Case& c : cases) {
        RecordCursor cursor(c.bytes.data(), c.bytes.size());
        std::uint8_t flags = 0;
        std::int64_t ms = -1;
        EXPECT_EQ(readTimeRecord(cursor, &flags, &ms), c.status) << c.name;
        // The outputs are compared for records that were read; after a failure the status alone
        // counts.
        if (c.status == FlipStatus::Ok) {
            EXPECT_EQ(flags, c.flags) << c.name;
            EXPECT_EQ(ms, c.ms) << c.name;
            // The cursor must end behind the whole body, not behind the last field used: with a
            // length of 5 it stands at 11, although flags and seconds fill only two of those
            // bytes. What follows the record could not be found otherwise.
            EXPECT_EQ(cursor.position(), 6 + std::size_t(c.bytes[5])) << c.name;
        }
    }
}

TEST(FlipAnimationFormat, EntryReadsWholeAndEveryCutIsRefused)
{
    FlipAnimationPlan plan = threeFrames("f", "s.mp3");
    // A delay of -1 makes the writer leave the frame's own time out, which the parser reports as
    // hasDelay being false.
    plan.frames[1].delayMs = -1;
    const std::vector<std::uint8_t> bytes = bytesOf(makeFlipAnimation(plan));
    FlipAnimation parsed;
    ASSERT_EQ(parseFlipAnimation(bytes.data(), bytes.size(), &parsed), FlipStatus::Ok);
    EXPECT_EQ(parsed.defaultDelayMs, 100);
    EXPECT_TRUE(parsed.hasSound);
    EXPECT_EQ(parsed.soundMimeType, "audio/mp3");
    EXPECT_EQ(parsed.soundEntry, "s.mp3");
    ASSERT_EQ(parsed.frames.size(), 3u);
    EXPECT_EQ(parsed.frames[2].entryName, "f3.png");
    EXPECT_EQ(parsed.frames[2].delayMs, 300);
    EXPECT_FALSE(parsed.frames[1].hasDelay);
    // Each shorter length, from nothing up to one byte less than the whole, must be refused, so no
    // field may be read without checking that its bytes are there.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(size));
        EXPECT_EQ(parseFlipAnimation(cut.data(), cut.size(), &parsed), FlipStatus::Truncated) << size;
    }
    // The data is complete again and only the second tag byte differs, so the answer must be
    // WrongTag and not Truncated.
    std::vector<std::uint8_t> wrong = bytes;
    wrong[1] = 0x21;
    EXPECT_EQ(parseFlipAnimation(wrong.data(), wrong.size(), &parsed), FlipStatus::WrongTag);
}

TEST(FlipAnimationFormat, LyingCountsAndLongNamesAreRefused)
{
    FlipAnimationPlan plan = threeFrames("f");
    std::vector<std::uint8_t> bytes = bytesOf(makeFlipAnimation(plan));
    FlipAnimation parsed;
    // The frame count sits after the header (6), the time record (9) and the sound byte.
    ASSERT_EQ(bytes[16], 0);
    // The count is two bytes, high byte first, and 6 + 9 + 1 puts it at 16 and 17. Checking both
    // before the change makes sure the next line alters the count and nothing else.
    ASSERT_EQ(bytes[17], 3);
    // 200 frames are announced where the data holds three, so the parser has to run out of bytes
    // instead of trusting the count.
    bytes[17] = 200;
    EXPECT_EQ(parseFlipAnimation(bytes.data(), bytes.size(), &parsed), FlipStatus::Truncated);

    // 255 bytes is the longest name accepted; 256 is refused with the same status as cut data.
    plan.frames[0].entry = QByteArray(256, 'a');
    bytes = bytesOf(makeFlipAnimation(plan));
    EXPECT_EQ(parseFlipAnimation(bytes.data(), bytes.size(), &parsed), FlipStatus::Truncated);
    plan.frames[0].entry = QByteArray(255, 'a');
    bytes = bytesOf(makeFlipAnimation(plan));
    EXPECT_EQ(parseFlipAnimation(bytes.data(), bytes.size(), &parsed), FlipStatus::Ok);
}

class FlipAnimationsTest : public ::testing::Test {
protected:
    void addAnimation(const std::string& name, const FlipAnimationPlan& plan)
    {
        host.entries[name] = bytesOf(makeFlipAnimation(plan));
    }
    // Lays the object out and draws it as the page walk does.
    int show(const std::string& src, const char* start, const char* loop, const char* id)
    {
        // A negative result means nothing was loaded, so there is no slot to lay out. Otherwise
        // the tests expect 1 for an animation waiting for its event and 2 for one that runs at
        // once.
        const int result = anim.load(src, start, loop, id);
        if (result < 0)
            return result;
        int type = 0;
        std::string frame;
        // The order is that of the page walk: the frame to lay out is asked for first, and only
        // then is its place known. Afterwards the first frame is in host.drawn and the sound of a
        // running animation has started.
        EXPECT_TRUE(anim.layoutFrame(anim.currentSlot(), &type, &frame));
        anim.placed(anim.currentSlot(), 10, 20);
        return result;
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            anim.tick();
    }

    // Declared before anim, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the host outlives its user.
    RecordingHost host;
    FlipAnimations anim { host };
};

TEST_F(FlipAnimationsTest, DelaysAndLoopCountPlayEachFrameItsTimeAndStopOnTheLast)
{
    addAnimation("a.anim", threeFrames("f"));
    ASSERT_EQ(show("a.anim", nullptr, "2", nullptr), 2);
    EXPECT_TRUE(host.timer);
    // Each frame stays for whole ticks of 30 ms covering its delay: 4, 7 and 10 ticks.
    std::vector<int> changes;
    for (int t = 1; t <= 60; ++t) {
        const std::size_t before = host.drawn.size();
        anim.tick();
        if (host.drawn.size() != before)
            changes.push_back(t);
    }
    // Six frames for five changes, as show() drew the first before the count began.
    EXPECT_EQ(host.drawn,
        (std::vector<std::string> { "f1.png", "f2.png", "f3.png", "f1.png", "f2.png", "f3.png" }));
    // Running sums of the frame times: 4, 4 + 7, 11 + 10, 21 + 4, 25 + 7. Nothing is drawn between
    // tick 32 and tick 60.
    EXPECT_EQ(changes, (std::vector<int> { 4, 11, 21, 25, 32 }));
    EXPECT_FALSE(anim.anyRunning());
    EXPECT_FALSE(host.timer);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(FlipAnimationsTest, WithoutLoopCountItRepeatsUntilThePageIsLeft)
{
    addAnimation("a.anim", threeFrames("f"));
    show("a.anim", nullptr, nullptr, nullptr);
    ticks(21 * 10);
    // Ten passes of 21 ticks draw three frames each, and show() drew one before them: 30 + 1.
    EXPECT_EQ(host.drawn.size(), 31u);
    EXPECT_TRUE(anim.anyRunning());
    // An empty list stands for a page without animations: the slot is given up and the timer stops
    // with it.
    anim.keepOnly({});
    EXPECT_FALSE(host.timer);
    EXPECT_FALSE(anim.slot(0).used);
}

TEST_F(FlipAnimationsTest, EventAnimationWaitsForItsTapAndASecondTapRewindsIt)
{
    addAnimation("a.anim", threeFrames("f"));
    ASSERT_EQ(show("a.anim", "event", "0", "anim01xyz"), 1);
    ticks(20);
    EXPECT_EQ(host.drawn, std::vector<std::string> { "f1.png" });
    EXPECT_FALSE(host.timer);
    // An id that no animation carries is answered with false.
    EXPECT_FALSE(anim.eventToggle("other1"));
    ASSERT_TRUE(anim.eventToggle("anim01")); // the id is held to six characters
    EXPECT_TRUE(host.timer);
    ticks(4);
    // f1.png comes twice, once from laying the page out and once from the tap that starts the run;
    // f2.png follows after its four ticks.
    EXPECT_EQ(host.drawn, (std::vector<std::string> { "f1.png", "f1.png", "f2.png" }));
    ASSERT_TRUE(anim.eventToggle("anim01"));
    EXPECT_FALSE(anim.anyRunning());
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(host.drawn.back(), "f1.png");
    // Remembering the count shows that ticks after the rewind draw nothing more.
    const std::size_t drawn = host.drawn.size();
    ticks(20);
    EXPECT_EQ(host.drawn.size(), drawn);
}

TEST_F(FlipAnimationsTest, FinishedEventAnimationStartsOverOnItsNextTap)
{
    addAnimation("a.anim", threeFrames("f"));
    // The short "e" works as "event" does elsewhere: the first tap starts the animation rather
    // than stopping it.
    show("a.anim", "e", "1", "go");
    anim.eventToggle("go");
    ticks(40);
    EXPECT_FALSE(anim.anyRunning());
    EXPECT_EQ(host.drawn.back(), "f3.png");
    // Cleared so that only the second run is compared; it has to begin with f1.png although the
    // display stood on f3.png.
    host.drawn.clear();
    anim.eventToggle("go");
    ticks(40);
    EXPECT_EQ(host.drawn, (std::vector<std::string> { "f1.png", "f2.png", "f3.png" }));
}

TEST_F(FlipAnimationsTest, SecondSoundInterruptsTheFirstWhichResumesWhenItsAnimationComesDue)
{
    addAnimation("a.anim", threeFrames("a", "a.mp3"));
    FlipAnimationPlan second = threeFrames("b", "b.mp3");
    addAnimation("b.anim", second);
    show("a.anim", nullptr, nullptr, nullptr);
    EXPECT_EQ(host.playing, "a.mp3");
    // b waits for its tap, so laying it out leaves a's sound playing.
    show("b.anim", "event", "1", "bee");
    anim.eventToggle("bee");
    EXPECT_EQ(host.playing, "b.mp3");
    // The interrupted animation is not forgotten: its state holds a priority, from
    // kSoundFirstPriority upwards, until its sound can come back.
    EXPECT_GE(anim.slot(0).state, kSoundFirstPriority);
    // b's single pass ends while its sound still plays: it waits for the sound.
    ticks(21);
    EXPECT_FALSE(anim.slot(1).running);
    EXPECT_EQ(host.playing, "b.mp3");
    host.endSound();
    EXPECT_FALSE(anim.slot(1).running);
    EXPECT_EQ(anim.slot(1).state, kSoundNone);
    // a came due at ticks 4, 11 and 21 as well, but b's sound was still playing then. Its next
    // frame is due at tick 25, within these ten.
    ticks(10);
    EXPECT_EQ(host.playing, "a.mp3");
    // Resuming is a new request to the host, so a.mp3 is listed twice.
    EXPECT_EQ(host.requests, (std::vector<std::string> { "a.mp3", "b.mp3", "a.mp3" }));
    EXPECT_EQ(anim.soundingSlot(), 0);
}

TEST_F(FlipAnimationsTest, EndlessAnimationPlaysItsSoundAgainWithItsNextPass)
{
    addAnimation("a.anim", threeFrames("a", "a.mp3"));
    show("a.anim", nullptr, nullptr, nullptr);
    // The sound ends before the first tick, in the middle of a pass, and must not start again
    // until the next pass.
    host.endSound();
    EXPECT_EQ(anim.slot(0).state, kSoundWaitingForWrap);
    EXPECT_TRUE(host.playing.empty());
    ticks(11); // the pass wraps with its last frame; the sound starts with the first after it
    EXPECT_TRUE(host.playing.empty());
    // Tick 11 shows the last frame and tick 21 the first of the next pass, where the sound is
    // requested for the second time.
    ticks(10);
    EXPECT_EQ(host.playing, "a.mp3");
    EXPECT_EQ(host.requests.size(), 2u);
}

TEST_F(FlipAnimationsTest, TapOnAPlayingSoundObjectStopsIt)
{
    anim.playSoundObject("audio/mp3", "s.mp3");
    EXPECT_EQ(host.playing, "s.mp3");
    // The same entry, asked for while it plays, means stop.
    anim.playSoundObject("audio/mp3", "s.mp3");
    EXPECT_TRUE(host.playing.empty());
    EXPECT_FALSE(anim.soundRequested());
    anim.playSoundObject("audio/mp3", "s.mp3");
    EXPECT_EQ(host.playing, "s.mp3");
    host.endSound(); // a sound object plays once
    EXPECT_FALSE(anim.soundRequested());
    // The first and third calls each made a request; the second stopped the sound, and the end of
    // the sound asked for no repeat.
    EXPECT_EQ(host.requests.size(), 2u);
    anim.playSoundObject("audio/wav", "w.wav");
    EXPECT_TRUE(host.playing.empty());
}

TEST_F(FlipAnimationsTest, SoundObjectInterruptsAnAnimationSound)
{
    addAnimation("a.anim", threeFrames("a", "a.mp3"));
    show("a.anim", nullptr, nullptr, nullptr);
    // Here the sound playing belongs to an animation, so the call takes over from it instead of
    // stopping it.
    anim.playSoundObject("audio/mp3", "s.mp3");
    EXPECT_EQ(host.playing, "s.mp3");
    host.endSound();
    // The animation's second frame comes due at tick 4, which brings its sound back.
    ticks(4);
    EXPECT_EQ(host.playing, "a.mp3");
}

TEST_F(FlipAnimationsTest, BadEntriesFailAndMissingFramesWarnButPlayOn)
{
    // The header is whole and gives an empty body, so the tag is what gets this entry refused.
    host.entries["bad.anim"] = { 0x04, 0x21, 0, 0, 0, 0 };
    EXPECT_EQ(anim.load("bad.anim", nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(anim.load("none.anim", nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(anim.load(std::string(256, 'n'), nullptr, nullptr, nullptr), -1);
    // Three failed loads in a row must not leave a slot taken.
    EXPECT_FALSE(anim.slot(0).used);
    FlipAnimationPlan plan = threeFrames("f");
    plan.frames[1].entry = "missing.png";
    addAnimation("a.anim", plan);
    show("a.anim", nullptr, "3", nullptr);
    ticks(120);
    // The missing picture is met in each of the three passes, yet the warning is given once.
    EXPECT_EQ(host.warnings, std::vector<std::string> { "GetPngImage失敗" });
    EXPECT_EQ(host.drawn,
        (std::vector<std::string> { "f1.png", "f3.png", "f1.png", "f3.png", "f1.png", "f3.png" }));
}

TEST_F(FlipAnimationsTest, NinthAnimationTakesAStoppedSlotOrNone)
{
    for (int i = 0; i < 9; ++i)
        addAnimation("a" + std::to_string(i), threeFrames("f"));
    // Eight animations fill the slots; the one at index 3 waits for an event and is the only one
    // not running.
    for (int i = 0; i < 8; ++i)
        show("a" + std::to_string(i), i == 3 ? "event" : nullptr, nullptr, nullptr);
    EXPECT_EQ(anim.load("a8", nullptr, nullptr, nullptr), 2);
    // The newcomer takes the slot of the waiting animation, and the running ones keep theirs.
    EXPECT_EQ(anim.currentSlot(), 3);
    EXPECT_EQ(anim.slot(3).source, "a8");
}

} // namespace
