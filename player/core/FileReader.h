// The read-ahead file reader: a thread of its own reads the tune being played into two buffers
// ahead of the decoder, so that the audio thread never waits for the storage. A decoder reaches it
// through the FileReaderCallback table (start, stop, read, at end, seek), which the plug-in manager
// serves from it. GlobalObj owns the one FileReader and passes it the BufferSize preference.
//
// Threads and ownership:
// - The consumer side (start, stop, read, atEnd, seek, setBufferSize, freeBuffers) may be called
//   from the Qt thread and the audio thread; the calls are serialised by consumerMutex_.
// - The reader thread fills a buffer only while it is free and hands it over by marking it filled
//   under mutex_; the consumer reads a buffer only while it is filled and gives it back by marking
//   it free under mutex_. Buffers are handed over in the order they were filled.
// - The end of the file is published under mutex_ together with the last buffer, so atEnd() is
//   never true while data is still on its way.
// - The thread is started by the constructor and joined by the destructor.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class QFile;

class FileReader {
public:
    static constexpr int kPieceBytes = 100000; // largest single read from the storage
    static constexpr int kMaxZeroReadRetries = 11; // reads of 0 bytes before the end = failure
    static constexpr int kSkipReadLimit = 15; // forward seeks up to this many bytes read through
    static constexpr int kDefaultBufferSize = 0x200000; // both buffers together

    enum BufferState { BufferFree = 0, BufferFilled = 1 };

    FileReader();
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Allocates both buffers (bytes / 2 each); false and no buffers when that fails.
    bool setBufferSize(int bytes);
    void freeBuffers();
    bool hasBuffers() const;
    // Both buffers together, 0 when not allocated.
    int bufferSize() const;
    // The size a fill pass makes sure of before it reads (both buffers together): the owner
    // passes the BufferSize preference here whenever it changes.
    void setConfiguredBufferSize(int bytes);

    // The throttle that leaves the storage to others: a pause before each buffer and after each
    // piece of kPieceBytes. Tests shorten it.
    void setPacing(std::chrono::milliseconds beforeBuffer, std::chrono::milliseconds afterPiece);

    // Begins reading `file` (opened for reading when it has no handle yet) from its current
    // position. False for a null file, a file that cannot be opened, or without a reader thread.
    bool start(QFile* file);
    // Stops reading; the file is not closed. Nothing when no file is open.
    void stop();
    // Copies up to `length` bytes; returns the count (0 only at the end of the file or after a
    // failure, never after it copied something).
    int read(char* destination, int length);
    // The file was read to its end (or reading failed) and every buffer was handed out.
    bool atEnd();
    // Absolute byte position; the next read continues there. False when no file is open or the
    // position cannot be reached.
    bool seek(long position);
    // 1 after reading failed, else 0.
    int hasError() const { return error_.load(); }
    // Index (0 or 1) of the first buffer in `state`, -1 if none.
    int filledBuffer(int state) const;

private:
    struct Buffer {
        std::unique_ptr<char[]> data;
        int capacity = 0; // bytes
        int length = 0; // bytes held
        bool isEnd = false; // this fill reached the end of the file (or failed)
        uint64_t fillNumber = 0; // order of the fills, for handing out in order
    };

    void threadMain();
    void fillPass();
    int readBlockSub(QFile* file, char* data, int size);
    bool allocateLocked(int bytes);
    void freeLocked();
    int oldestFilledLocked() const;
    int freeBufferLocked() const;
    // Consumer side; consumerMutex_ held.
    void quiesce();
    void stopLocked();
    int readLocked(char* destination, int length);
    bool repositionLocked(long position);

    // Guards the buffer states, the flags and the buffer storage; cond_ signals every change.
    mutable std::mutex mutex_;
    std::condition_variable cond_;
    Buffer buffers_[2]; // storage: see the ownership rules above
    int state_[2] = { BufferFree, BufferFree }; // mutex_
    uint64_t fillCount_ = 0; // mutex_
    bool isAllocated_ = false; // mutex_
    int allocatedSize_ = 0; // mutex_
    int configuredSize_ = kDefaultBufferSize; // mutex_
    bool isOpen_ = false; // mutex_
    bool isRunning_ = false; // mutex_: the thread may fill buffers
    bool isBusy_ = false; // mutex_: the thread is inside a fill pass
    bool isQuitting_ = false; // mutex_
    bool isEndOfFile_ = false; // mutex_
    std::chrono::milliseconds pauseBeforeBuffer_ { 100 }; // mutex_
    std::chrono::milliseconds pauseAfterPiece_ { 10 }; // mutex_
    std::atomic<int> error_ { 0 };

    // Guards every use of the file (reading, positioning) and file_ itself.
    std::mutex fileMutex_;
    QFile* file_ = nullptr; // not owned

    // Serialises the consumer side; guards the three members below.
    std::mutex consumerMutex_;
    int current_ = -1; // the buffer being read from, -1 none
    int readOffset_ = 0; // bytes of the current buffer delivered
    qint64 delivered_ = 0; // file position of the next byte delivered

    std::thread thread_;
};
