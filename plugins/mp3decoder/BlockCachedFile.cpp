/*
 * Serves QIODevice reads from four in-memory blocks filled by positioned reads on the file's
 * descriptor. open() must succeed first, since it fixes the descriptor and the size that later
 * reads rely on. readData() then walks from pos(), copying out of a held block, loading one on a
 * short miss, or reading straight into the caller's buffer on a long one. A shared use counter
 * decides which block is replaced.
 */
#include "BlockCachedFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

BlockCachedFile::BlockCachedFile(std::unique_ptr<QFile> file)
    : m_file(std::move(file))
{
}

BlockCachedFile::~BlockCachedFile() = default;

bool BlockCachedFile::open(OpenMode mode)
{
    // The mask rejects write modes and also a mode without any read bit.
    if ((mode & ReadWrite) != ReadOnly || !m_file || !m_file->isOpen() || m_file->handle() < 0) {
        setErrorString(QStringLiteral("not a file open for reading"));
        return false;
    }
    m_descriptor = m_file->handle();
    struct stat info = {};
    if (::fstat(m_descriptor, &info) != 0) {
        setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    m_size = std::max<qint64>(0, info.st_size);
    for (Block& block : m_blocks)
        block.start = -1;
    return QIODevice::open(mode | Unbuffered);
}

void BlockCachedFile::close()
{
    QIODevice::close();
    // Deleting the file ends the descriptor's life too, and a later open() fails because no file
    // is left.
    m_file.reset();
    m_descriptor = -1;
    m_size = 0;
}

// pread leaves the descriptor's own offset alone; the loop resumes after interrupted or short
// reads.
qint64 BlockCachedFile::readAt(qint64 offset, char* data, qint64 length) const
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(m_descriptor, data + done, size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

const BlockCachedFile::Block* BlockCachedFile::heldBlock(qint64 offset)
{
    for (Block& block : m_blocks) {
        if (block.start >= 0 && offset >= block.start && offset < block.start + block.bytes) {
            block.lastUse = ++m_uses;
            return &block;
        }
    }
    return nullptr;
}

qint64 BlockCachedFile::loadBlock(qint64 offset, const Block** loaded)
{
    Block* slot = &m_blocks[0];
    for (Block& block : m_blocks) {
        if (block.lastUse < slot->lastUse)
            slot = &block;
    }
    // The tail holds what is read behind the audio; anything else goes by aligned blocks.
    const qint64 tailStart = std::max<qint64>(0, m_size - kTailBytes);
    // With a size of 10000 the tail starts at 9872: offset 9000 loads 8192 to 9872, offset 9900
    // loads 9872 to 10000. Head blocks stop at the tail, so the ranges never overlap.
    const qint64 start = offset >= tailStart ? tailStart : offset / kBlockBytes * kBlockBytes;
    const qint64 end = offset >= tailStart ? m_size : std::min(start + kBlockBytes, tailStart);
    // Unmarked before the read, so a failed load cannot leave the old range describing overwritten
    // bytes.
    slot->start = -1;
    const qint64 got = readAt(start, slot->data, end - start);
    if (got < 0)
        return -1;
    if (got <= offset - start)
        return 0; // the file ended sooner than its size said
    slot->start = start;
    slot->bytes = int(got);
    slot->lastUse = ++m_uses;
    *loaded = slot;
    return got;
}

qint64 BlockCachedFile::readData(char* data, qint64 maxSize)
{
    qint64 at = pos();
    qint64 done = 0;
    while (done < maxSize && at < m_size) {
        const Block* block = heldBlock(at);
        if (!block && maxSize - done >= kBlockBytes) {
            // A long read passes the blocks: it would only push the head and the tail out.
            const qint64 got = readAt(at, data + done, std::min(maxSize - done, m_size - at));
            if (got < 0)
                return done > 0 ? done : -1;
            done += got;
            break;
        }
        if (!block) {
            const qint64 got = loadBlock(at, &block);
            // An error after some bytes were copied returns those bytes; -1 is kept for when there
            // are none.
            if (got <= 0)
                return done > 0 || got == 0 ? done : -1;
        }
        const qint64 inBlock = at - block->start;
        const qint64 n = std::min<qint64>(maxSize - done, block->bytes - inBlock);
        std::memcpy(data + done, block->data + inBlock, size_t(n));
        done += n;
        at += n;
    }
    return done;
}

qint64 BlockCachedFile::writeData(const char*, qint64)
{
    return -1;
}
