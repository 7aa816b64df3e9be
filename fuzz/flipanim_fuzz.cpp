// Fuzz target for flip-animation entries and their time records: a parse that succeeds holds no
// name longer than an entry name may be and no more frames than the input could carry; the
// animation made of it then runs through its ticks, an event start and stop and a sound that
// ends, over a host that checks every frame it is asked for belongs to the entry.
#include "support/FuzzCheck.h"
#include "reader/structured/anim/FlipAnimations.h"
#include "reader/structured/document/RecordCursor.h"

#include <cstddef>
#include <cstdint>

namespace {

class CheckingHost : public AnimationHost {
public:
    explicit CheckingHost(const FlipAnimation& parsed)
        : parsed_(parsed)
    {
    }
    bool readEntry(const std::string&, std::vector<std::uint8_t>* bytes) override
    {
        *bytes = entry;
        return true;
    }
    PageImagePtr loadFrame(int, const std::string& name) override
    {
        bool known = false;
        for (const FlipFrame& frame : parsed_.frames)
            known = known || frame.entryName == name;
        CHECK(known);
        return name.size() % 2 ? nullptr : std::make_shared<PageImage>();
    }
    void drawFrame(const PageImagePtr& image, int, int) override { CHECK(image != nullptr); }
    void warn(const char*) override { }
    void startTimer() override { }
    void stopTimer() override { }
    bool requestSound(const std::string& name, std::function<void()> onFinished) override
    {
        CHECK(name == parsed_.soundEntry || name == "s");
        finished = std::move(onFinished);
        return true;
    }
    void startSound() override { }
    void stopSound() override { finished = nullptr; }

    std::vector<std::uint8_t> entry;
    std::function<void()> finished;

private:
    const FlipAnimation& parsed_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RecordCursor cursor(data, size);
    std::uint8_t flags = 0;
    std::int64_t ms = 0;
    if (readTimeRecord(cursor, &flags, &ms) == FlipStatus::Ok) {
        CHECK(cursor.position() <= size);
        CHECK(ms >= 0 && ms <= 65535 + 255LL * (1000 + 60000 + 3600000));
    }

    FlipAnimation parsed;
    if (parseFlipAnimation(data, size, &parsed) != FlipStatus::Ok)
        return 0;
    CHECK(parsed.frames.size() * 6 <= size);
    CHECK(parsed.soundEntry.size() <= 255);
    for (const FlipFrame& frame : parsed.frames)
        CHECK(frame.entryName.size() <= 255 && frame.mimeType.size() <= size);

    CheckingHost host(parsed);
    host.entry.assign(data, data + size);
    FlipAnimations animations(host);
    const char* loop = size % 3 == 0 ? nullptr : "2";
    CHECK(animations.load("a", size % 2 ? "event" : nullptr, loop, "id") > 0);
    int type = 0;
    std::string name;
    if (animations.layoutFrame(animations.currentSlot(), &type, &name))
        animations.placed(animations.currentSlot(), 0, 0);
    animations.eventToggle("id");
    for (int i = 0; i < 200; ++i) {
        animations.tick();
        if (i == 50 && host.finished) {
            std::function<void()> done = std::move(host.finished);
            done();
        }
    }
    animations.playSoundObject("audio/mp3", "s");
    animations.eventToggle("id");
    animations.keepOnly({});
    CHECK(!animations.anyRunning());
    return 0;
}
