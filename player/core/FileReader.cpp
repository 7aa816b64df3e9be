// FileReader: the reader thread's fill passes and the decoder-side calls.
#include "player/core/FileReader.h"
#include "player/core/PlayerLog.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <system_error>

FileReader::FileReader()
{
    try {
        thread_ = std::thread([this] { threadMain(); });
    } catch (const std::system_error&) {
        qCWarning(lcPlayer, "FileReader: Fatal! pthread_create Error!");
    }
}

FileReader::~FileReader()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        isQuitting_ = true;
        isRunning_ = false;
    }
    cond_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// ---- buffers

bool FileReader::allocateLocked(int bytes)
{
    freeLocked();
    if (bytes <= 0)
        return false;
    const int half = bytes / 2;
    for (Buffer& buffer : buffers_) {
        buffer.data.reset(new (std::nothrow) char[static_cast<size_t>(half)]);
        if (!buffer.data) {
            freeLocked();
            return false;
        }
        buffer.capacity = half;
        buffer.length = 0;
        buffer.isEnd = false;
    }
    isAllocated_ = true;
    allocatedSize_ = bytes;
    return true;
}

void FileReader::freeLocked()
{
    for (Buffer& buffer : buffers_) {
        buffer.data.reset();
        buffer.capacity = 0;
        buffer.length = 0;
    }
    allocatedSize_ = 0;
    isAllocated_ = false;
}

bool FileReader::setBufferSize(int bytes)
{
    std::lock_guard<std::mutex> consumer(consumerMutex_);
    quiesce();
    bool ok;
    bool wasOpen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_[0] = state_[1] = BufferFree;
        ok = allocateLocked(bytes);
        if (ok)
            configuredSize_ = bytes;
        wasOpen = isOpen_;
    }
    current_ = -1;
    readOffset_ = 0;
    // What was read ahead went with the old buffers: read again from the decoder's position.
    if (wasOpen)
        repositionLocked(delivered_);
    return ok;
}

void FileReader::freeBuffers()
{
    std::lock_guard<std::mutex> consumer(consumerMutex_);
    quiesce();
    bool wasOpen;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_[0] = state_[1] = BufferFree;
        freeLocked();
        wasOpen = isOpen_;
    }
    current_ = -1;
    readOffset_ = 0;
    if (wasOpen)
        repositionLocked(delivered_);
}

bool FileReader::hasBuffers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return isAllocated_;
}

int FileReader::bufferSize() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return allocatedSize_;
}

void FileReader::setConfiguredBufferSize(int bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    configuredSize_ = bytes;
}

void FileReader::setPacing(std::chrono::milliseconds beforeBuffer, std::chrono::milliseconds afterPiece)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pauseBeforeBuffer_ = beforeBuffer;
    pauseAfterPiece_ = afterPiece;
}

int FileReader::filledBuffer(int state) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < 2; ++i)
        if (state_[i] == state)
            return i;
    return -1;
}

int FileReader::oldestFilledLocked() const
{
    int best = -1;
    for (int i = 0; i < 2; ++i)
        if (state_[i] == BufferFilled && (best < 0 || buffers_[i].fillNumber < buffers_[best].fillNumber))
            best = i;
    return best;
}

int FileReader::freeBufferLocked() const
{
    for (int i = 0; i < 2; ++i)
        if (state_[i] == BufferFree)
            return i;
    return -1;
}

// ---- reader thread

void FileReader::threadMain()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        cond_.wait(lock, [this] { return isQuitting_ || (isRunning_ && isOpen_); });
        if (isQuitting_)
            return;
        isBusy_ = true;
        lock.unlock();
        fillPass();
        lock.lock();
        isBusy_ = false;
        cond_.notify_all();
    }
}

void FileReader::fillPass()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Reallocation is safe only while the consumer holds no buffer: both are free at the start
        // of a pass (after start() or a repositioning seek).
        if ((!isAllocated_ || allocatedSize_ != configuredSize_) && state_[0] == BufferFree
            && state_[1] == BufferFree) {
            if (!allocateLocked(configuredSize_))
                qCWarning(lcPlayer, "Not enough memory!");
        }
    }
    for (;;) {
        int index;
        std::chrono::milliseconds pause;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            cond_.wait(lock, [this] { return !isRunning_ || isQuitting_ || freeBufferLocked() >= 0; });
            if (!isRunning_ || isQuitting_)
                return;
            pause = pauseBeforeBuffer_;
            // The pause before each buffer leaves the storage to others; a stop cuts it short.
            if (cond_.wait_for(lock, pause, [this] { return !isRunning_ || isQuitting_; }))
                return;
            index = freeBufferLocked();
        }
        Buffer& buffer = buffers_[index]; // free, so this thread owns it until it hands it over
        int count;
        bool isEnd;
        bool failed = false;
        {
            std::lock_guard<std::mutex> fileLock(fileMutex_);
            buffer.length = 0;
            buffer.isEnd = false;
            count = readBlockSub(file_, buffer.data.get(), buffer.capacity);
            int retries = 0;
            while (count == 0 && file_ && !file_->atEnd()) {
                if (retries == kMaxZeroReadRetries) {
                    qCWarning(lcPlayer, "Error!! Unable to read file...");
                    failed = true;
                    break;
                }
                ++retries;
                count = buffer.capacity > 0
                    ? static_cast<int>(file_->read(buffer.data.get(), buffer.capacity))
                    : 0;
            }
            qCDebug(lcPlayer, "FileReader: read (%d) bytes", count);
            if (count < 0) {
                // A failed read counts as an empty buffer at the end of the file.
                qCWarning(lcPlayer, "Error occured!!");
                count = 0;
                failed = true;
            }
            isEnd = failed || !file_ || file_->atEnd();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!isRunning_ || isQuitting_)
                return; // stopped or repositioned meanwhile: this buffer is not handed over
            buffer.length = count;
            buffer.isEnd = isEnd;
            buffer.fillNumber = ++fillCount_;
            state_[index] = BufferFilled;
            isEndOfFile_ = isEnd;
            error_.store(failed ? 1 : 0);
            if (isEnd)
                isRunning_ = false;
        }
        cond_.notify_all();
        if (isEnd)
            return;
    }
}

// fileMutex_ held. Reads in pieces with a pause after each, so that the storage is not monopolised;
// a stop ends the read early (the buffer is then discarded anyway).
int FileReader::readBlockSub(QFile* file, char* data, int size)
{
    if (!file || !data || size <= 0) {
        qCDebug(lcPlayer, "readBlockSub param error.");
        return 0;
    }
    int total = 0;
    while (total < size) {
        const qint64 got = file->read(data + total, std::min(size - total, kPieceBytes));
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += static_cast<int>(got);
        std::unique_lock<std::mutex> lock(mutex_);
        if (cond_.wait_for(lock, pauseAfterPiece_, [this] { return !isRunning_ || isQuitting_; }))
            break;
    }
    return total;
}

// ---- consumer side

// Takes the thread out of its fill pass: clears the run flag, wakes it and waits until it left.
void FileReader::quiesce()
{
    std::unique_lock<std::mutex> lock(mutex_);
    isRunning_ = false;
    cond_.notify_all();
    cond_.wait(lock, [this] { return !isBusy_; });
}

bool FileReader::start(QFile* file)
{
    std::lock_guard<std::mutex> consumer(consumerMutex_);
    stopLocked();
    if (!file || !thread_.joinable())
        return false;
    {
        std::lock_guard<std::mutex> fileLock(fileMutex_);
        if (!file->isOpen() && !file->open(QIODevice::ReadOnly))
            return false;
        file_ = file;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_[0] = state_[1] = BufferFree;
        isOpen_ = true;
        isEndOfFile_ = false;
        isRunning_ = true;
    }
    error_.store(0);
    current_ = -1;
    readOffset_ = 0;
    delivered_ = 0;
    cond_.notify_all();
    return true;
}

void FileReader::stop()
{
    {
        // Wakes a read that waits for data, so that it returns what it has.
        std::lock_guard<std::mutex> lock(mutex_);
        isRunning_ = false;
    }
    cond_.notify_all();
    std::lock_guard<std::mutex> consumer(consumerMutex_);
    stopLocked();
}

void FileReader::stopLocked()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!isOpen_)
            return;
    }
    quiesce();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_[0] = state_[1] = BufferFree;
        isOpen_ = false;
        isEndOfFile_ = false;
    }
    {
        std::lock_guard<std::mutex> fileLock(fileMutex_);
        file_ = nullptr;
    }
    error_.store(0);
    current_ = -1;
    readOffset_ = 0;
    delivered_ = 0;
}

int FileReader::read(char* destination, int length)
{
    if (!destination || length <= 0)
        return 0;
    std::lock_guard<std::mutex> consumer(consumerMutex_);
    return readLocked(destination, length);
}

int FileReader::readLocked(char* destination, int length)
{
    int sum = 0;
    while (length > 0) {
        if (current_ < 0) {
            std::unique_lock<std::mutex> lock(mutex_);
            // No data will come once the file is read (or failed), closed, or the thread is idle.
            cond_.wait(lock, [this] {
                return oldestFilledLocked() >= 0 || isEndOfFile_ || !isOpen_ || isQuitting_ || !isRunning_;
            });
            const int index = oldestFilledLocked();
            if (index < 0)
                break; // what was copied so far is still delivered
            current_ = index;
            readOffset_ = 0;
        }
        // A filled buffer belongs to this side until it is marked free again.
        const Buffer& buffer = buffers_[current_];
        const int n = std::min(length, buffer.length - readOffset_);
        if (n > 0) {
            std::memcpy(destination, buffer.data.get() + readOffset_, static_cast<size_t>(n));
            readOffset_ += n;
            destination += n;
            length -= n;
            sum += n;
        }
        if (readOffset_ >= buffer.length) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                state_[current_] = BufferFree;
            }
            cond_.notify_all();
            current_ = -1;
            readOffset_ = 0;
        }
    }
    delivered_ += sum;
    return sum;
}

bool FileReader::atEnd()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return isEndOfFile_ && state_[0] != BufferFilled && state_[1] != BufferFilled;
}

bool FileReader::seek(long position)
{
    std::lock_guard<std::mutex> consumer(consumerMutex_);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!isOpen_)
            return false;
    }
    if (position < 0)
        return false;
    const qint64 distance = static_cast<qint64>(position) - delivered_;
    if (distance == 0)
        return true;
    if (current_ >= 0) {
        const qint64 offset = readOffset_ + distance;
        if (offset >= 0 && offset < buffers_[current_].length) {
            readOffset_ = static_cast<int>(offset);
            delivered_ = position;
            return true;
        }
    }
    if (distance > 0 && distance <= kSkipReadLimit) {
        char scratch[kSkipReadLimit];
        readLocked(scratch, static_cast<int>(distance));
        return true;
    }
    return repositionLocked(position);
}

// consumerMutex_ held. Empties both buffers and lets the thread read again from `position`.
bool FileReader::repositionLocked(long position)
{
    quiesce();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_[0] = state_[1] = BufferFree;
    }
    current_ = -1;
    readOffset_ = 0;
    bool ok = false;
    {
        std::lock_guard<std::mutex> fileLock(fileMutex_);
        if (file_)
            ok = file_->seek(position);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The thread publishes the end of the file with the buffer that reaches it.
        isEndOfFile_ = !ok;
        isRunning_ = ok && isOpen_;
    }
    error_.store(ok ? 0 : 1);
    cond_.notify_all();
    delivered_ = position;
    return ok;
}
