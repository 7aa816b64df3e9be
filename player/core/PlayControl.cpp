// PlayControl's share of the Qt thread: the commands, the seek phase, the 200 ms tick and the
// event-bus slot.
#include "player/core/PlayControl.h"

#include "player/core/AudioWidgetInterface.h"
#include "player/core/DlgError.h"
#include "player/core/EffectImageStore.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/MediaSelectorInterface.h"
#include "player/core/PlayQueue.h"
#include "player/core/FileReader.h"
#include "player/core/SystemHelpers.h"
#include "player/core/PlayerLog.h"
#include "platform/AudioOutput.h"
#include "plugins/api/TuneDeckDecoder.h"

#include <QTimerEvent>

#include <algorithm>

namespace {

// The power query's value that asks for the display to go off after a command.
constexpr int kApmBlankDisplay = 3;

// The left channel stands for the volume wherever a single level is reported; without a device it
// is 0.
int leftVolume(const VxAudioOut* device)
{
    int left = 0;
    int right = 0;
    if (device)
        device->getVolume(left, right);
    return left;
}

} // namespace

void PlayControl::control(int id, int argument)
{
    // Commands that come before the queue and the event bus exist are dropped, so the handlers
    // below use both without testing them.
    if (!global_->playQueue() || !global_->eventMsg())
        return;
    PlayQueue* queue = global_->playQueue();
    switch (id) {
    case CmdPlaySelection:
        playSelection();
        break;
    case CmdPlayPause:
        playOrPause();
        break;
    case CmdStop:
        stopCommand();
        break;
    case CmdVolumeUp:
    case CmdVolumeDown:
        // During a fade the tick owns the device volume and puts savedVolume_ back at the end, so
        // a change made now would be lost.
        if (fading_ || !device_)
            break;
        {
            const int before = leftVolume(device_.get());
            if (id == CmdVolumeUp)
                device_->increaseVolume();
            else
                device_->decreaseVolume();
            emitVolumeChange(before);
        }
        break;
    case CmdPrevious:
        previous();
        break;
    case CmdNext:
        next(true);
        break;
    case CmdFastForward:
        // The three commands that open or move a seek phase need the current file. CmdEndSeek has
        // no such test, so an open phase can be closed even when the file has gone in the
        // meantime.
        if (queue->currentFileExists())
            fastForward();
        break;
    case CmdRewind:
        if (queue->currentFileExists())
            rewind();
        break;
    case CmdSeek:
        if (queue->currentFileExists())
            seekTo(argument);
        break;
    case CmdEndSeek:
        endSeek();
        break;
    case CmdDisplayOff:
        setBlankLCD(1);
        break;
    case CmdMute:
        if (device_)
            device_->setMute(!device_->getMute());
        break;
    default:
        qCDebug(lcPlayer, "Control::Unexpected command id(%d)", id);
        break;
    }
}

void PlayControl::setPlayState(int state)
{
    global_->eventMsg()->setPlayState(state);
}

void PlayControl::emitVolumeChange(int before)
{
    const int after = leftVolume(device_.get());
    // At the end of the device's range a step changes nothing, and then no notice goes out.
    if (after != before)
        global_->eventMsg()->notifyVolume(after);
}

void PlayControl::stopAndNotify()
{
    // Also reached when nothing is playing, for example from playSelection() with a folder as the
    // current row, so internalStop() has to bear being called in the stopped state.
    internalStop(true);
    setScreenSaverMode(true);
    setPlayState(PlayStateStopped);
}

void PlayControl::afterPlayStart()
{
    // Only playSelection() and a start from the stopped state in playOrPause() come here;
    // previous() and next() do not, so moving between tunes leaves the screen alone. A value other
    // than 0 to 2 changes nothing.
    switch (global_->changePlaybackScreen) {
    case 2:
        setBlankLCD(1);
        break;
    case 1:
        global_->eventMsg()->setView(0);
        break;
    case 0:
        global_->eventMsg()->setView(1);
        break;
    default:
        break;
    }
}

void PlayControl::blankIfApmAsks()
{
    if (queryApmBios() == kApmBlankDisplay)
        setBlankLCD(1);
}

void PlayControl::cancelFade()
{
    // Callers need not know whether a fade runs: without one the volume is left alone, since
    // savedVolume_ then holds an old level or none.
    if (!fading_)
        return;
    fading_ = false;
    if (device_)
        device_->setVolume(savedVolume_, savedVolume_, true);
    global_->eventMsg()->notifyVolume(savedVolume_);
}

// ---- commands

void PlayControl::playSelection()
{
    PlayQueue* queue = global_->playQueue();
    if (global_->playState != PlayStateStopped)
        internalStop(false);
    MediaSelectorInterface* browser = global_->mediaSelector;
    if (global_->listMode == ListModePlaylist) {
        // The playlist is edited in the list itself: what is saved is what the list shows, so
        // that the save cannot put back an older order and mark the edits as saved.
        if (browser && !global_->isDelayedLoadPending)
            browser->collectFilePaths(global_->currentPlaylistFiles);
        // writePlaylistFile() returns true at once for an unmodified list, so repeated plays do
        // not rewrite the file. The flag is cleared only after success, so a failed save is tried
        // again at the next play. Playback goes on in both cases.
        LibraryServices& library = global_->libraryServices();
        if (library.writePlaylistFile(global_->currentPlaylist, global_->currentPlaylistFiles)) {
            library.setPlaylistModified(false);
        } else {
            qCDebug(lcPlayer, "Error: Unable to write playlist(%s)",
                global_->currentPlaylist.toUtf8().constData());
            DlgError::showErrorArg(DlgError::UnableToSave, global_->currentPlaylist);
        }
    }
    bool started = false;
    const int index = browser ? browser->currentPlayableIndex() : -1;
    if (index >= 0) {
        queue->resetLimit();
        // The index counts only playable rows and this list leaves folders out too, so the two fit
        // together. With the rows folder, A, folder, B and B current, the index is 1 and the files
        // are A, B.
        browser->collectFilePaths(queue->files);
        if (!queue->setStartIndex(index)) {
            // value() gives an empty text for an index outside the list, where operator[] would
            // not be allowed.
            DlgError::showErrorArg(DlgError::UnableToFind, queue->files.value(index));
        } else if (internalPlay(true)) {
            setPlayState(PlayStatePlaying);
            global_->eventMsg()->notifyTuneChanged();
            afterPlayStart();
            started = true;
        }
    }
    // One exit for no browser, no playable row, a missing file and a failed start: each ends in
    // the stopped state with the bus told.
    if (!started)
        stopAndNotify();
    blankIfApmAsks();
}

void PlayControl::playOrPause()
{
    PlayQueue* queue = global_->playQueue();
    // Without a current file there is nothing to pause or resume, so the key acts as "play the
    // selection".
    if (!queue->currentFileExists()) {
        playSelection();
        return;
    }
    switch (global_->playState) {
    case PlayStateStopped:
        // A limit that is not counted in tunes begins anew with each start from the stopped state.
        // A tune limit keeps its count here; stopCommand() decides whether that one starts over.
        if (global_->smartPlay.limitType() != SmartplayLimitTunes)
            global_->smartPlay.start();
        queue->applyLastFile();
        if (internalPlay(true)) {
            setPlayState(PlayStatePlaying);
            afterPlayStart();
        } else {
            stopAndNotify();
        }
        break;
    case PlayStatePaused:
        resume();
        setPlayState(PlayStatePlaying);
        break;
    default:
        pause();
        setPlayState(PlayStatePaused);
        break;
    }
    blankIfApmAsks();
}

void PlayControl::stopCommand()
{
    SmartPlayState& smartPlay = global_->smartPlay;
    // Once a tune limit has taken its last file, the count goes on across a stop, so that playing
    // again finishes with the last file and then stops instead of starting a new round of tunes.
    // Any other stop starts the limit over.
    if (!(smartPlay.limitType() == SmartplayLimitTunes && smartPlay.isLastFileTaken()))
        smartPlay.start();
    if (global_->playState != PlayStateStopped) {
        internalStop(true);
        setScreenSaverMode(true);
        setPlayState(PlayStateStopped);
        if (global_->changeScreenWhenStop)
            global_->eventMsg()->setView(0);
    }
    // Comes after the stop, so a half-faded tune does not turn loud again just before it ends. It
    // is outside the test above and does nothing when no fade runs.
    cancelFade();
}

void PlayControl::previous()
{
    PlayQueue* queue = global_->playQueue();
    if (!queue->currentFileExists())
        return;
    // State and elapsed time are taken before the stop, because the choices below concern the tune
    // as it was then.
    const bool wasPlaying = global_->playState == PlayStatePlaying;
    const int elapsedBefore = queue->elapsed;
    if (global_->playState != PlayStateStopped)
        internalStop(true);
    bool chosen = true;
    // Further into the tune than this limit the queue is not moved, and the same tune starts again
    // from its beginning. Exactly at the limit still goes to the previous one.
    if (elapsedBefore <= kPreviousRestartSeconds)
        chosen = queue->goPrevious();
    if (!chosen) {
        stopAndNotify();
        return;
    }
    global_->eventMsg()->notifyTuneChanged();
    // From pause or stop the tune is only selected. A paused player ends up stopped, since the
    // paused tune was given up above.
    if (!wasPlaying) {
        setPlayState(PlayStateStopped);
        return;
    }
    if (internalPlay(true))
        setPlayState(PlayStatePlaying);
    else
        stopAndNotify();
}

// The tick calls this at the end of a tune without the check for the current file, so that a tune
// whose file went away while it played still moves the queue on instead of being retried forever.
void PlayControl::next(bool needsCurrentFile)
{
    // Stands before the file test, so the volume comes back even when the method returns early.
    // When the tick ends a fade it has already cleared fading_, so this does nothing and the tick
    // restores the volume itself.
    cancelFade();
    PlayQueue* queue = global_->playQueue();
    if (needsCurrentFile && !queue->currentFileExists())
        return;
    const bool wasPlaying = global_->playState == PlayStatePlaying;
    if (global_->playState != PlayStateStopped)
        internalStop(true);
    if (queue->goNext()) {
        global_->eventMsg()->notifyTuneChanged();
        if (!wasPlaying) {
            setPlayState(PlayStateStopped);
            return;
        }
        if (internalPlay(true)) {
            setPlayState(PlayStatePlaying);
            return;
        }
    }
    // Reached when the queue has no next tune and also when the next one fails to start; no
    // further tune is tried. The queue goes back to its first entry, and the second notice is
    // needed because the current tune has changed again.
    queue->setStartIndex(0);
    stopAndNotify();
    global_->eventMsg()->notifyTuneChanged();
}

// ---- seek phase

void PlayControl::openSeekPhase()
{
    // A held key sends the command again and again; only the first one sets up the phase, so the
    // grown step and the reached position survive the repeats.
    if (seeking_)
        return;
    PlayQueue* queue = global_->playQueue();
    seeking_ = true;
    seekStepMs_ = kFirstSeekStepMs;
    // Seconds × 1000 / 10: a tune of 200 s gives a cap of 20000 ms. A negative length counts as 0.
    maxSeekStepMs_ = std::max(queue->length, 0) * 100; // a tenth of the tune
    seekPosition_ = queue->elapsed;
    // endSeek() reads this to decide whether to move the decoder and whether to resume, so it is
    // taken before pause() is called.
    savedPlayState_ = global_->playState;
    if (global_->playState == PlayStatePlaying)
        pause();
}

// The step grows by 18/16 up to a tenth of the tune; the cap never shrinks it below the step it
// has, so that a short tune still moves by whole seconds.
static int grownStep(int stepMs, int maxStepMs)
{
    // With a cap of 20000, a step of 16000 becomes 18000, and then 20250 is cut to 20000. With a
    // cap of 500 (a 5 s tune), a step of 1000 would become 1125 but stays 1000.
    const int grown = stepMs * 18 / 16;
    return grown > maxStepMs ? std::max(stepMs, maxStepMs) : grown;
}

void PlayControl::fastForward()
{
    openSeekPhase();
    const int length = std::max(global_->playQueue()->length, 0);
    if (seekPosition_ >= length)
        return;
    // The position moves by whole seconds: a step of 2500 ms adds 2. The fraction is not carried
    // over in the position, but the step keeps it and grows from it. Only the shown time changes;
    // the decoder is moved once, in endSeek().
    seekPosition_ = std::min(seekPosition_ + seekStepMs_ / 1000, length);
    global_->eventMsg()->setPlayTime(seekPosition_);
    seekStepMs_ = grownStep(seekStepMs_, maxSeekStepMs_);
}

void PlayControl::rewind()
{
    openSeekPhase();
    // At the start of the tune neither the position nor the step changes, so holding the key there
    // does not make a later step larger.
    if (seekPosition_ <= 0)
        return;
    seekPosition_ = std::max(seekPosition_ - seekStepMs_ / 1000, 0);
    global_->eventMsg()->setPlayTime(seekPosition_);
    seekStepMs_ = grownStep(seekStepMs_, maxSeekStepMs_);
}

void PlayControl::seekTo(int seconds)
{
    openSeekPhase();
    const int length = std::max(global_->playQueue()->length, 0);
    // The length is raised to at least 0 above because std::clamp requires its lower bound not to
    // exceed the upper one.
    seekPosition_ = std::clamp(seconds, 0, length);
    global_->eventMsg()->setPlayTime(seekPosition_);
}

void PlayControl::endSeek()
{
    if (!seeking_)
        return;
    PlayQueue* queue = global_->playQueue();
    queue->elapsed = seekPosition_;
    // The tick derives the shown time from this count, so it must follow the seek or the display
    // would jump back. The cast comes before the product: at 44100 Hz an int would overflow after
    // about 48695 seconds.
    samplesPlayed_ = static_cast<long long>(seekPosition_) * rateHz_;
    // In the stopped state only the elapsed time and the sample count take the new position; the
    // decoder is left alone.
    if (savedPlayState_ != PlayStateStopped) {
        long position = seekPosition_;
        bool repositioned = false;
        {
            std::lock_guard<std::mutex> lock(decoderMutex_);
            if (decoder_) {
                decoder_->setCurTime(seekPosition_);
                // The decoder may land elsewhere than asked, so its own answer is shown and
                // counted. Asked for 90 and landing on 89, at 44100 Hz the count becomes 3924900.
                position = decoder_->getCurTime();
                // The decoder may have given its last samples just before the seek began, and the
                // tune may have ended before the tick moved on: from its new place it has more.
                endOfTune_ = false;
                endRests_ = 0;
                repositioned = !deviceFailed_;
            }
        }
        // The decoder lock is already released here, so this method never holds both locks at
        // once. With decoderOpen_ left false, the next tick would take the tune for finished and
        // call next().
        if (repositioned) {
            std::lock_guard<std::mutex> lock(wakeMutex_);
            decoderOpen_ = true;
        }
        global_->eventMsg()->setPlayTime(static_cast<int>(position));
        samplesPlayed_ = static_cast<long long>(rateHz_) * position;
    }
    // A tune that was paused before the seek stays paused at its new place.
    if (savedPlayState_ == PlayStatePlaying)
        resume();
    seeking_ = false;
    seekPosition_ = 0;
}

// ---- tick and slot

void PlayControl::timerEvent(QTimerEvent* event)
{
    if (!event || event->timerId() != timerId_ || !global_->playQueue())
        return;
    FileReader* reader = global_->fileReader();
    const bool readFailed = reader && reader->hasError();
    // Tested before decoderOpen_, so that a failure stops playback with a message instead of
    // passing for the end of a tune and moving the queue on.
    if (readFailed || deviceFailed_) {
        // A re-entered tick (from the message box's event loop) shows nothing again.
        if (!handlingError_) {
            handlingError_ = true;
            deviceFailed_ = false;
            // Playback is stopped and the failure flag cleared before the message opens, because
            // ticks go on arriving while it is shown.
            stopAndNotify();
            DlgError::showError(readFailed ? DlgError::UnableToPlay : DlgError::UnableToOpenAudio);
            handlingError_ = false;
        }
        return;
    }
    if (decoderOpen_) {
        // 441000 samples at 44100 Hz show as 10 seconds. The rate is tested because it may still
        // be 0, which would divide by zero.
        const int elapsed = rateHz_ > 0 ? static_cast<int>(samplesPlayed_.load() / rateHz_) : 0;
        global_->eventMsg()->setPlayTime(elapsed);
        if (fading_) {
            const int before = leftVolume(device_.get());
            if (device_)
                device_->decreaseVolume();
            emitVolumeChange(before);
            // The tick that starts the fade lowers the volume once and sets the count to 1. If
            // kFadeTicks were 10, the tenth tick after it would reach 11 and end the fade, 2
            // seconds after its start at 200 ms a tick.
            if (++fadeTicks_ > kFadeTicks) {
                // Cleared before next(), whose cancelFade() would otherwise raise the volume while
                // the faded tune is still playing. The level is restored below, once next() has
                // returned.
                fading_ = false;
                next(true);
                if (device_)
                    device_->setVolume(savedVolume_, savedVolume_, true);
                global_->eventMsg()->notifyVolume(savedVolume_);
            }
            // The limits below are not looked at during a fade, so a fade cannot be started a
            // second time and save an already lowered volume.
            return;
        }
        SmartPlayState& smartPlay = global_->smartPlay;
        // Only limits that are not counted in tunes are watched by the tick, and only in random
        // mode.
        if (global_->isRandomMode() && smartPlay.isActive(global_->playOrderMode)
            && smartPlay.limitType() != SmartplayLimitTunes) {
            // The last file's time moves on at once, without a fade; time that is up starts the
            // fade, and next() follows when that has run out.
            if (smartPlay.isLastFileTime()) {
                next(true);
            } else if (smartPlay.isTimeUp()) {
                fading_ = true;
                // Saved before the first decrease, since this is the level that comes back after
                // the fade or when it is cancelled.
                savedVolume_ = currentAudioVolume();
                const int before = leftVolume(device_.get());
                if (device_)
                    device_->decreaseVolume();
                emitVolumeChange(before);
                fadeTicks_ = 1;
            }
        }
        return;
    }
    next(false);
}

void PlayControl::slotEventMsg(int id, int, int)
{
    if (!global_->playQueue())
        return;
    PlayQueue* queue = global_->playQueue();
    if (id == EvPlayMode) {
        // Any change of play mode starts the limit over, whether the new mode is random or not;
        // only a random mode also shuffles the queue.
        queue->resetLimit();
        if (global_->isRandomMode())
            queue->shuffle(queue->rawCurrentIndex());
        if (global_->audioWidget)
            global_->audioWidget->updateDisplay(global_->isRandomMode(), true);
    } else if (id == EvTuneChanged) {
        global_->effectImages().loadIndex(queue->currentPath, true);
    }
}
