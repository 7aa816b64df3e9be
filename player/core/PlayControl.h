// The playback engine: plays the play queue's current tune. It picks the decoder by the file's
// extension, opens it on the file through the read-ahead reader, opens the audio output at the
// tune's rate, and lets its audio thread pull samples from the decoder and write them out. A
// 200 ms timer on the Qt thread turns the frames written into the elapsed time, notices the end
// of a tune and moves on by the play order, runs the Smartplay fade-out and watches for reader
// and device failures. Every user action arrives as a ControlCommand through control().
//
// Threads: the Qt thread runs the commands, the timer and the slot; the audio thread runs output
// passes. The decoder the engine opened is handed to the audio thread under decoderMutex_, which
// also guards every decoder and device call. The run and decoder-open flags change under
// wakeMutex_ with a notify, so no wake-up is lost; a stopper clears them and waits (on the same
// condition) until the thread has left its pass before it touches the decoder or the device.
// The thread never polls the device: between passes it rests on that condition for as long as
// the device needs to make a period of room (or to play out the end of a tune), so a stopper
// wakes it at once and never waits for the device.
// The audio thread is started by the constructor and joined by the destructor.
//
// The engine reaches the player's state (queue, bus, preferences, view flags) only through the
// GlobalObj it is handed, and only on the Qt thread; the audio thread touches none of it.
#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class GlobalObj;
class QTimerEvent;
class TuneDeckDecoder;
class VxAudioOut;

enum ControlCommand {
    CmdPlaySelection = 1,
    CmdPlayPause = 2,
    CmdStop = 3,
    CmdVolumeUp = 5,
    CmdVolumeDown = 6,
    CmdPrevious = 7,
    CmdNext = 8,
    CmdFastForward = 11,
    CmdRewind = 12,
    CmdSeek = 13, // argument: seconds
    CmdEndSeek = 14,
    CmdDisplayOff = 18,
    CmdMute = 19,
};

class PlayControl : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 200;
    static constexpr int kMaxSampleBufferBytes = 4096; // 1024 stereo frames: a stop is felt within one pass
    static constexpr int kFirstSeekStepMs = 5000;
    static constexpr int kFadeTicks = 20; // ticks after the first fade step
    static constexpr int kPreviousRestartSeconds = 2; // previous within this goes to the previous tune
    static constexpr int kMaxEndRests = 3; // waits for the device to play out a tune's end

    // `global` must outlive the engine.
    explicit PlayControl(GlobalObj& global, QObject* parent = nullptr);
    ~PlayControl() override;

    // Stops playing, deletes the audio device and frees the sample buffer.
    void release();
    void control(int id, int argument = 0);

    // Hold this around any decoder call made on the Qt thread while a tune may be playing.
    std::mutex& decoderMutex() { return decoderMutex_; }

    // State, for the windows and for tests. Qt thread.
    bool isPaused() const { return paused_; }
    bool isSeeking() const { return seeking_; }
    int seekStepMs() const { return seekStepMs_; }
    int maxSeekStepMs() const { return maxSeekStepMs_; }
    int seekPosition() const { return seekPosition_; }
    bool isFading() const { return fading_; }
    int rate() const { return rateHz_; }
    long long samplesPlayed() const { return samplesPlayed_.load(); }
    bool isDecoderOpen() const { return decoderOpen_.load(); }
    VxAudioOut* audioDevice() const { return device_.get(); }

public slots:
    void slotEventMsg(int id, int value, int flag);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // Audio thread.
    void threadMain();
    int outputPass();
    void endTuneLocked(bool deviceFailed);
    void ensureDevice();

    // Qt thread.
    void startTimer();
    void stopTimer();
    void waitWhileBusy();
    bool openAudio(int rateHz);
    bool internalPlay(bool showErrors);
    void internalStop(bool resetPosition);
    void pause();
    void resume();
    void stopAndNotify();
    void afterPlayStart();
    void setPlayState(int state);
    void emitVolumeChange(int before);
    void cancelFade();

    void playSelection();
    void playOrPause();
    void stopCommand();
    void previous();
    void next(bool needsCurrentFile);
    void openSeekPhase();
    void fastForward();
    void rewind();
    void seekTo(int seconds);
    void endSeek();
    void blankIfApmAsks();

    // Qt thread only.
    GlobalObj* const global_;
    int rateHz_ = 0;
    int channels_ = 2;
    bool paused_ = false;
    bool seeking_ = false;
    int timerId_ = 0;
    int seekStepMs_ = 0;
    int maxSeekStepMs_ = 0;
    int seekPosition_ = 0; // seconds
    int savedPlayState_ = 0;
    bool fading_ = false;
    int fadeTicks_ = 0;
    int savedVolume_ = 0;
    bool handlingError_ = false;

    // Frames written for the current tune; the audio thread adds, the Qt thread sets and reads.
    std::atomic<long long> samplesPlayed_ { 0 };

    std::mutex decoderMutex_;
    std::unique_ptr<VxAudioOut> device_; // decoderMutex_ (volume and mute calls are safe anywhere)
    std::vector<short> sampleBuffer_; // decoderMutex_
    TuneDeckDecoder* decoder_ = nullptr; // decoderMutex_: the decoder opened for the current tune
    bool endOfTune_ = false; // decoderMutex_: the decoder gave its last samples; the device plays them out
    int endRests_ = 0; // decoderMutex_: rests taken since, at most kMaxEndRests before the drain

    std::mutex wakeMutex_;
    std::condition_variable wakeCond_; // any change of the four flags below
    std::atomic<bool> run_ { false }; // changed under wakeMutex_: the thread may write
    std::atomic<bool> decoderOpen_ { false }; // changed under wakeMutex_: a tune is open and not finished
    std::atomic<bool> busy_ { false }; // changed under wakeMutex_: the thread is inside a pass
    std::atomic<bool> quit_ { false }; // changed under wakeMutex_
    std::atomic<bool> deviceFailed_ { false }; // the device refused a write; the tune was ended

    std::thread thread_;
};
