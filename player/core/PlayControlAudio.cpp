// PlayControl's share of the audio: the audio thread and its output passes, waking and holding it,
// the device, and starting and stopping a tune.
#include "player/core/PlayControl.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "player/core/FileReader.h"
#include "player/core/SystemHelpers.h"
#include "player/core/PlayerLog.h"
#include "platform/AudioOutput.h"
#include "plugins/api/TuneDeckDecoder.h"

#include <algorithm>
#include <chrono>
#include <system_error>

PlayControl::PlayControl(GlobalObj& global, QObject* parent)
    : QObject(parent)
    , global_(&global)
{
    // The device object exists from the start (opened only for a tune), so that volume and mute
    // work before the first tune.
    ensureDevice();
    try {
        thread_ = std::thread([this] { threadMain(); });
    } catch (const std::system_error&) {
        qCWarning(lcPlayer, "Fatal! pthread_create Error!");
    }
}

PlayControl::~PlayControl()
{
    release();
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        quit_ = true;
    }
    wakeCond_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void PlayControl::release()
{
    internalStop(true);
    std::lock_guard<std::mutex> lock(decoderMutex_);
    if (device_) {
        setAudioVolumeSource({});
        device_.reset();
    }
    sampleBuffer_.clear();
    sampleBuffer_.shrink_to_fit();
}

void PlayControl::ensureDevice()
{
    if (device_)
        return;
    device_ = std::make_unique<VxAudioOut>();
    VxAudioOut* device = device_.get();
    setAudioVolumeSource([device] {
        int left = 0;
        int right = 0;
        device->getVolume(left, right);
        return left;
    });
}

// ---- audio thread

void PlayControl::threadMain()
{
    std::unique_lock<std::mutex> lock(wakeMutex_);
    for (;;) {
        wakeCond_.wait(lock, [this] { return quit_ || (run_ && decoderOpen_); });
        if (quit_)
            return;
        busy_ = true;
        lock.unlock();
        const int restMs = outputPass();
        lock.lock();
        busy_ = false;
        wakeCond_.notify_all();
        // Waiting for the device happens here, outside the pass and with no lock but this one, so
        // that a stop, a pause or a seek takes the thread back at once.
        if (restMs > 0)
            wakeCond_.wait_for(
                lock, std::chrono::milliseconds(restMs), [this] { return quit_ || !run_ || !decoderOpen_; });
    }
}

// One write of at most a sample buffer. Returns how long the thread should rest before the next
// pass: the time until the device has a period of room, or until it has played the end of the
// tune; 0 to go on at once.
int PlayControl::outputPass()
{
    std::lock_guard<std::mutex> lock(decoderMutex_);
    if (!run_ || !decoderOpen_)
        return 0;
    if (!decoder_ || !device_ || sampleBuffer_.empty())
        return kTickMs; // cannot happen while a tune is open; never spin on it
    if (const int untilWritable = device_->millisecondsUntilWritable(); untilWritable > 0)
        return untilWritable;
    if (!endOfTune_) {
        long frames = 0;
        const long wanted = static_cast<long>(sampleBuffer_.size() / 2);
        decoder_->readSamples(sampleBuffer_.data(), wanted, frames);
        frames = std::clamp(frames, 0L, wanted);
        if (frames > 0) {
            if (device_->write(sampleBuffer_.data(), static_cast<int>(frames) * channels_ * 2) < 0) {
                endTuneLocked(true);
                return 0;
            }
            samplesPlayed_ += frames;
            return 0;
        }
        endOfTune_ = true;
        endRests_ = 0;
    }
    // The decoder is done: rest while the device plays what it holds (a stop or a pause cuts that
    // short; after a resume the rest goes on), then drain the little that is left.
    if (endRests_ < kMaxEndRests) {
        if (const int queued = device_->queuedMilliseconds(); queued > 0) {
            ++endRests_;
            return queued;
        }
    }
    device_->sync();
    endTuneLocked(false);
    return 0;
}

// decoderMutex_ held. The tune is over (or the device failed); the timer moves on.
void PlayControl::endTuneLocked(bool deviceFailed)
{
    if (deviceFailed)
        deviceFailed_ = true;
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        decoderOpen_ = false;
    }
    wakeCond_.notify_all();
}

// ---- waking and holding the thread (Qt thread)

void PlayControl::startTimer()
{
    paused_ = false;
    if (timerId_)
        killTimer(timerId_);
    timerId_ = QObject::startTimer(kTickMs);
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        run_ = true;
    }
    wakeCond_.notify_all();
}

void PlayControl::stopTimer()
{
    paused_ = true;
    if (timerId_) {
        killTimer(timerId_);
        timerId_ = 0;
    }
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        run_ = false;
    }
    wakeCond_.notify_all();
}

void PlayControl::waitWhileBusy()
{
    std::unique_lock<std::mutex> lock(wakeMutex_);
    wakeCond_.wait(lock, [this] { return !busy_; });
}

// decoderMutex_ held.
bool PlayControl::openAudio(int rateHz)
{
    // A tune without a sampling rate can be neither played nor timed.
    if (rateHz <= 0)
        return false;
    ensureDevice();
    rateHz_ = rateHz;
    channels_ = 2;
    if (device_->isOpen()) {
        device_->sync();
        device_->closeDevice();
    }
    if (!device_->openDevice())
        return false;
    device_->setFreq(rateHz);
    device_->setChannel(channels_);
    device_->setBitsPerSample(16);
    device_->setBufferFragment(3, 15);
    if (sampleBuffer_.empty()) {
        int bytes = std::min(kMaxSampleBufferBytes, device_->getBufferSize());
        bytes -= bytes % 4;
        if (bytes <= 0) {
            device_->closeDevice();
            return false;
        }
        sampleBuffer_.assign(static_cast<size_t>(bytes / 2), 0);
    }
    return true;
}

bool PlayControl::internalPlay(bool showErrors)
{
    PlayQueue* queue = global_->playQueue();
    PluginManager* plugins = global_->pluginManager();
    if (!queue || !plugins || !plugins->selectDecoder(queue->mediaInfo)) {
        if (showErrors)
            DlgError::showErrorArg(DlgError::NoDecoder, queue ? queue->currentPath : QString());
        else
            qCDebug(lcPlayer, "No appropriate decoder");
        return false;
    }
    TuneDeckDecoder* decoder = plugins->currentDecoder();
    std::unique_lock<std::mutex> lock(decoderMutex_);
    // Without an audio thread nothing would ever play: refuse like a decoder that cannot open.
    if (!thread_.joinable() || !decoder->open(queue->currentPath, plugins->fileReaderCallback())) {
        lock.unlock();
        if (showErrors)
            DlgError::showError(DlgError::UnableToPlay);
        else
            qCDebug(lcPlayer, "Unable to play");
        return false;
    }
    if (queue->elapsed > 0) {
        decoder->setCurTime(queue->elapsed);
        queue->elapsed = static_cast<int>(decoder->getCurTime());
    }
    if (!openAudio(queue->codecInfo.frequency)) {
        decoder->close();
        lock.unlock();
        if (showErrors)
            DlgError::showError(DlgError::UnableToOpenAudio);
        else
            qCDebug(lcPlayer, "Unable to open audio device");
        return false;
    }
    decoder_ = decoder; // handed to the audio thread
    deviceFailed_ = false;
    endOfTune_ = false;
    samplesPlayed_ = static_cast<long long>(rateHz_) * queue->elapsed;
    {
        std::lock_guard<std::mutex> wake(wakeMutex_);
        decoderOpen_ = true;
    }
    lock.unlock();
    startTimer();
    setScreenSaverMode(false);
    global_->attrStore().notePlayed(queue->currentPath);
    global_->smartPlay.countPlayed(queue->length);
    return true;
}

void PlayControl::internalStop(bool resetPosition)
{
    {
        std::lock_guard<std::mutex> lock(decoderMutex_);
        if (!decoder_) {
            qCDebug(lcPlayer, "internalPlay::No Decoder");
            return;
        }
    }
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        decoderOpen_ = false;
        run_ = false;
    }
    wakeCond_.notify_all();
    waitWhileBusy();
    if (FileReader* reader = global_->fileReader())
        reader->stop();
    {
        std::lock_guard<std::mutex> lock(decoderMutex_);
        decoder_->close();
        decoder_ = nullptr;
        if (device_)
            device_->closeDevice();
        if (resetPosition) {
            if (PlayQueue* queue = global_->playQueue())
                queue->elapsed = 0;
            samplesPlayed_ = 0;
        }
    }
    stopTimer();
}

void PlayControl::pause()
{
    if (paused_) {
        qCDebug(lcPlayer, "Now already paused");
        return;
    }
    stopTimer();
    waitWhileBusy();
    // The device plays out what it holds on its own and the next write follows on from there;
    // draining it here would hold the caller for up to a buffer of sound.
    setScreenSaverMode(true);
}

void PlayControl::resume()
{
    if (!paused_) {
        qCDebug(lcPlayer, "Now already playing");
        return;
    }
    startTimer();
    setScreenSaverMode(false);
}
