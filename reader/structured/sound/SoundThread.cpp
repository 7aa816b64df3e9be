#include "reader/structured/sound/SoundThread.h"

#include "reader/engine/xml/GuardedEntryReads.h"
#include "reader/structured/sound/AudioOutSink.h"
#include "reader/structured/sound/SoundFrameShaper.h"

#include "Mp3FrameDecoder.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <chrono>
#include <vector>

// "lumen.reader.sound": what the sound thread met in a book's sound (frames that were damaged).
Q_LOGGING_CATEGORY(lcBookSound, "lumen.reader.sound", QtWarningMsg)

namespace {

// Below this many unread bytes the ring is topped up after a frame: two of the largest frames.
constexpr int kLowWater = 2880;

} // namespace

SoundThread::SoundThread()
    : SoundThread(readContainerEntryGuarded, [] { return std::make_unique<AudioOutSink>(); })
{
}

SoundThread::SoundThread(EntryReader readEntry, SinkFactory makeSink)
    : m_readEntry(std::move(readEntry))
    , m_makeSink(std::move(makeSink))
    , m_context(std::make_unique<QObject>())
{
}

SoundThread::~SoundThread()
{
    soundStopThread();
    if (m_thread.joinable())
        m_thread.join();
}

const SoundRequest* SoundThread::soundRequest(
    std::intptr_t container, const std::string& entryName, std::function<void()> onFinished)
{
    if (entryName.size() > kMaxEntryNameBytes)
        return nullptr;
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(kRequestWaitMs), [this] { return !m_request; }))
        return nullptr;
    m_stop.store(false);
    m_request = std::make_unique<SoundRequest>();
    m_request->container = container;
    m_request->entryName = entryName;
    m_request->onFinished = std::move(onFinished);
    m_request->serial = ++m_serial;
    return m_request.get();
}

int SoundThread::soundStartThread()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running || !m_request)
        return 0;
    // The previous thread has freed its request; what is left of it is its return.
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    m_thread = std::thread([this] { soundThreadMain(); });
    return 0;
}

void SoundThread::soundStopThread()
{
    // A completion still queued for the GUI thread is dropped.
    ++m_serial;
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_request)
        return;
    if (!m_running) {
        m_request.reset();
        m_changed.notify_all();
        return;
    }
    m_stop.store(true);
    m_changed.wait(lock, [this] { return !m_request; });
}

bool SoundThread::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_running;
}

bool SoundThread::hasRequest() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_request != nullptr;
}

int SoundThread::fillRing(SoundRequest& request, MP3BitStream& ring, unsigned char* block)
{
    const int room = ring.size - StreamBytesRemaining(&ring);
    if (m_stop.load() || room <= 0)
        return 0;
    std::uint32_t count = 0;
    const int status = m_readEntry(request.container, request.entryName.c_str(), request.offset,
        static_cast<std::uint32_t>(room), &count, block);
    if (status < 0 || m_stop.load() || count == 0)
        return 0;
    const int stored = PutStreamBytes(
        &ring, reinterpret_cast<const char*>(block), static_cast<int>(std::min<std::uint32_t>(count, room)));
    request.offset += static_cast<std::uint32_t>(stored);
    return stored;
}

void SoundThread::soundThreadMain()
{
    SoundRequest* request = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_request)
            return;
        m_running = true;
        request = m_request.get();
    }
    // The request stays alive until finish(): only this thread frees it while it runs.
    auto ring = std::make_unique<MP3BitStream>();
    auto decoder = std::make_unique<MP3DecoderState>();
    auto shaper = std::make_unique<SoundFrameShaper>();
    std::vector<unsigned char> block(MP3BitStream::kSize);
    std::vector<std::int16_t> pcm(kMP3MaxPcmPerFrame, 0);
    InitMP3Decoder(decoder.get(), ring.get(), 1);

    std::unique_ptr<SoundSink> sink;
    bool inputEnded = false;
    // Damage the frame decoder met, told once when the sound ends: a damaged book plays on.
    int concealedFrames = 0; // played as silence in their place
    int droppedFrames = 0; // behind a gap, without the main data they began in
    const auto refill = [&] {
        if (!inputEnded && fillRing(*request, *ring, block.data()) == 0)
            inputEnded = true;
    };
    while (!m_stop.load()) {
        const int status = DecodeMP3Frame(ring.get(), pcm.data(), decoder.get());
        if (m_stop.load())
            break;
        if (status == kMP3FrameDecoded) {
            concealedFrames += decoder->concealed != kMP3NotConcealed ? 1 : 0;
            if (!sink) {
                sink = m_makeSink();
                sink->open(SoundFrameShaper::deviceRate(*decoder), 2);
            }
            const int n = shaper->shape(pcm.data(), *decoder);
            if (n > 0 && !m_stop.load())
                sink->write(pcm.data(), n);
            if (m_stop.load())
                break;
            if (StreamBytesRemaining(ring.get()) < kLowWater)
                refill();
        } else if (status == kMP3NoSync || status == kMP3NeedMoreData) {
            // The frames still in the ring are played before the end of the entry ends the sound.
            if (inputEnded)
                break;
            refill();
        } else if (status == kMP3ReservoirMissing && sink) {
            ++droppedFrames;
        }
    }
    if (concealedFrames > 0 || droppedFrames > 0)
        qCWarning(lcBookSound, "sound %s: %d damaged frame(s) played as silence, %d dropped",
            request->entryName.c_str(), concealedFrames, droppedFrames);
    if (sink)
        sink->close(!m_stop.load());
    finish(request, !m_stop.load());
}

void SoundThread::finish(SoundRequest* request, bool ended)
{
    std::function<void()> onFinished = std::move(request->onFinished);
    const std::uint64_t serial = request->serial;
    std::lock_guard<std::mutex> lock(m_lock);
    // Queued before the request is cleared: whoever sees this sound over finds its completion
    // already on the way.
    if (ended && onFinished) {
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, serial, onFinished = std::move(onFinished)] {
                if (m_serial.load() == serial)
                    onFinished();
            },
            Qt::QueuedConnection);
    }
    m_request.reset();
    m_running = false;
    m_changed.notify_all();
}
