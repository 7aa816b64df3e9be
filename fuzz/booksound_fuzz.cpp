// Fuzz target for the viewer's sound thread body: the input's first byte sets how many bytes each
// entry read delivers at most (so that frames straddle refills), the rest is the sound entry. The
// body runs on this thread into a sink that checks the device is opened once with a device rate
// and two channels before the first write, every write is one whole stereo frame, and the device
// is closed once, drained because nothing stopped the sound.
#include "reader/structured/sound/SoundThread.h"

#include "support/FuzzCheck.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

struct SinkLog {
    int opens = 0;
    int writes = 0;
    int closes = 0;
};

class CheckingSink : public SoundSink {
public:
    explicit CheckingSink(SinkLog& log)
        : log_(log)
    {
    }

    bool open(int rateHz, int channels) override
    {
        CHECK(rateHz == 44100 || rateHz == 48000 || rateHz == 32000);
        CHECK(channels == 2);
        ++log_.opens;
        return true;
    }

    void write(const std::int16_t* samples, int count) override
    {
        CHECK(log_.opens == 1 && log_.closes == 0);
        CHECK(count == 2304);
        volatile std::int16_t touch = samples[count - 1];
        (void)touch;
        ++log_.writes;
    }

    void close(bool drain) override
    {
        CHECK(drain);
        ++log_.closes;
    }

private:
    SinkLog& log_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Damaged sounds are the rule here: their one warning each would only slow the run.
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("lumen.reader.sound.warning=false"));
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const std::uint32_t chunk = 1 + static_cast<std::uint32_t>(data[0]) * 257;
    const uint8_t* entry = data + 1;
    const std::uint32_t entrySize = static_cast<std::uint32_t>(size - 1);
    int reads = 0;
    SinkLog log;
    int sinksMade = 0;
    SoundThread sound(
        [&](std::intptr_t, const char* name, std::uint32_t offset, std::uint32_t length, std::uint32_t* count,
            void* buffer) {
            CHECK(std::strcmp(name, "SND") == 0);
            CHECK(offset <= entrySize);
            ++reads;
            const std::uint32_t n = std::min({ length, chunk, entrySize - offset });
            std::memcpy(buffer, entry + offset, n);
            *count = n;
            return 0;
        },
        [&] {
            ++sinksMade;
            return std::make_unique<CheckingSink>(log);
        });
    CHECK(sound.soundRequest(0, "SND", {}) != nullptr);
    sound.soundThreadMain();
    CHECK(!sound.hasRequest() && !sound.isRunning());
    CHECK(sinksMade <= 1 && log.closes == sinksMade && log.opens == sinksMade);
    CHECK(reads >= 1);
    return 0;
}
