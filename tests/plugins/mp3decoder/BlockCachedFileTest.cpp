// The information query's block-cached file: every read, wherever it lands among the cached
// blocks, the tail and the file's end, gives the file's own bytes; the size is the one the file had
// when the device opened.
#include "plugins/mp3decoder/BlockCachedFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kBlock = BlockCachedFile::kBlockBytes;

// Bytes that differ from their neighbours and from the bytes one block away.
QByteArray patterned(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush());
    return path;
}

std::unique_ptr<BlockCachedFile> openCached(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    auto cached = std::make_unique<BlockCachedFile>(std::move(file));
    return cached->open(QIODevice::ReadOnly) ? std::move(cached) : nullptr;
}

struct Read {
    qint64 at;
    qint64 length;
};

// Reads in the given order on one device, each checked against the file's bytes.
void expectReads(const QByteArray& bytes, const std::vector<Read>& reads)
{
    QTemporaryDir dir;
    auto cached = openCached(writeFile(dir, QStringLiteral("t.mp3"), bytes));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), bytes.size());
    for (const Read& r : reads) {
        SCOPED_TRACE(
            testing::Message() << "size " << bytes.size() << ", read " << r.length << " at " << r.at);
        ASSERT_TRUE(cached->seek(r.at));
        const QByteArray got = cached->read(r.length);
        EXPECT_EQ(got, bytes.mid(r.at, r.length));
        EXPECT_EQ(cached->pos(), r.at + got.size());
    }
}

// The order of an information query (tag header, frames, skips, the ID3v1 tag, the header again,
// the first frames) and then reads that cross blocks, the tail's edge, evict blocks, pass the
// blocks or run past the end.
TEST(BlockCachedFile, EveryReadGivesTheFilesBytes)
{
    const int size = 5 * kBlock + 300;
    const std::vector<Read> reads = {
        { 0, 10 }, { 10, 10 }, { 20, 198 }, { 2000, 10 }, { size - 128, 128 }, { size - 128, 3 }, { 0, 10 },
        { 300, 1024 }, { 1324, 4096 }, // long, starting in a held block
        { kBlock - 5, 10 }, // across a block boundary
        { size - 140, 20 }, // across the tail's edge
        { 2 * kBlock + 1, 1 }, { 3 * kBlock + 1, 1 }, { 4 * kBlock + 1, 1 },
        { 1, 1 }, // five blocks in four places
        { 2 * kBlock + 7, 2 * kBlock }, // long, missing
        { size - 5, 100 }, // past the end
        { size, 10 }, // at the end
        { 0, size + 10 }, // the whole file
    };
    expectReads(patterned(size), reads);
}

// Files shorter than a block, than the tail, and empty, read in pieces of every size up to their
// end.
TEST(BlockCachedFile, ShortFilesReadWhole)
{
    for (const int size : { 0, 1, 50, 127, 128, 129, kBlock, kBlock + 128 }) {
        std::vector<Read> reads;
        for (int piece : { 1, 3, 10, 128, kBlock }) {
            for (qint64 at = 0; at <= size; at += piece)
                reads.push_back({ at, piece });
        }
        reads.push_back({ 0, size + 1 });
        expectReads(patterned(size), reads);
    }
}

// A file that grows or shrinks while the query reads: the size stays the one at opening, reads
// end at it, or earlier where the file now ends, without an error.
TEST(BlockCachedFile, TheSizeIsTakenWhenItOpens)
{
    QTemporaryDir dir;
    const QByteArray bytes = patterned(3 * kBlock);
    const QString path = writeFile(dir, QStringLiteral("t.mp3"), bytes);
    auto cached = openCached(path);
    ASSERT_TRUE(cached);
    {
        QFile grow(path);
        ASSERT_TRUE(grow.open(QIODevice::Append));
        ASSERT_EQ(grow.write(QByteArray(1000, 'x')), 1000);
    }
    EXPECT_EQ(cached->size(), bytes.size());
    ASSERT_TRUE(cached->seek(bytes.size() - 10));
    EXPECT_EQ(cached->read(100), bytes.right(10));

    ASSERT_TRUE(QFile::resize(path, kBlock + 100));
    ASSERT_TRUE(cached->seek(kBlock + 50));
    EXPECT_EQ(cached->read(kBlock), bytes.mid(kBlock + 50, 50));
    ASSERT_TRUE(cached->seek(2 * kBlock));
    EXPECT_EQ(cached->read(10), QByteArray());
}

TEST(BlockCachedFile, OpensOnlyForReadingAnOpenFile)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("t.mp3"), patterned(10));
    auto open = std::make_unique<QFile>(path);
    ASSERT_TRUE(open->open(QIODevice::ReadOnly));
    BlockCachedFile writable(std::move(open));
    EXPECT_FALSE(writable.open(QIODevice::ReadWrite));
    BlockCachedFile unopened(std::make_unique<QFile>(path));
    EXPECT_FALSE(unopened.open(QIODevice::ReadOnly));
    EXPECT_FALSE(unopened.errorString().isEmpty());
}

} // namespace
