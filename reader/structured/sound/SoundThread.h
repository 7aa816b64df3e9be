// The viewer's sound output: one sound request at a time, played by a worker thread that reads
// an MP3 entry of the book container, decodes it frame by frame, shapes each frame for the device
// (SoundFrameShaper) and writes it to a sound sink.
//
// Requests, starts and stops come from the GUI thread (the thread that made this object). A
// sound that ends by itself has its completion callback run on that thread, through its event
// loop; a stopped sound, or one whose completion is still queued when the GUI thread stops or
// requests again, calls nothing.
#pragma once

#include "reader/structured/sound/SoundSink.h"

#include "Mp3FrameDecoder.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct SoundRequest {
    std::intptr_t container = -1;
    std::string entryName;
    std::uint32_t offset = 0; // read position in the entry, advanced by every read
    std::function<void()> onFinished;
    std::uint64_t serial = 0; // of the request, to tell a late completion from a current one
};

class SoundThread {
public:
    static constexpr std::size_t kMaxEntryNameBytes = 255;
    // How long a request waits for the sound before it to end.
    static constexpr int kRequestWaitMs = 2000;

    // Reads up to `length` bytes at `offset` of the named entry into `buffer`; the bytes read in
    // `*count`. Negative on failure.
    using EntryReader = std::function<int(std::intptr_t container, const char* entryName,
        std::uint32_t offset, std::uint32_t length, std::uint32_t* count, void* buffer)>;
    using SinkFactory = std::function<std::unique_ptr<SoundSink>()>;

    // Entries read through the guarded container reads; sound through the platform's output.
    SoundThread();
    SoundThread(EntryReader readEntry, SinkFactory makeSink);
    // Stops a playing sound and waits for the thread.
    ~SoundThread();
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    // Makes the next sound's request. While an earlier request is still held it waits up to
    // kRequestWaitMs for it to clear, then gives up: null, the new sound is dropped. Null too for
    // an entry name longer than kMaxEntryNameBytes. The request belongs to this object.
    const SoundRequest* soundRequest(
        std::intptr_t container, const std::string& entryName, std::function<void()> onFinished);
    // Starts the thread for the held request unless it already runs. Returns 0.
    int soundStartThread();
    // Stops the sound: a running thread is told to stop and waited for until its request is
    // freed; a request whose thread never started is freed at once.
    void soundStopThread();
    // The thread body: plays the held request to its end or until stopped, then frees it. Runs
    // on the worker thread; may be called on the caller's thread to play synchronously.
    void soundThreadMain();

    bool stopRequested() const { return m_stop.load(); }
    bool isRunning() const;
    bool hasRequest() const;

private:
    int fillRing(SoundRequest& request, MP3BitStream& ring, unsigned char* block);
    void finish(SoundRequest* request, bool ended);

    EntryReader m_readEntry;
    SinkFactory m_makeSink;
    // Lives on the GUI thread; completions are queued to it.
    std::unique_ptr<QObject> m_context;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::unique_ptr<SoundRequest> m_request; // guarded by m_lock
    bool m_running = false; // guarded by m_lock
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<std::uint64_t> m_serial { 0 };
};
