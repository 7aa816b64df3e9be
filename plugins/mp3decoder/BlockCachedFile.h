// A tune file for the information query, read through a few cached blocks. The query reads the
// head and the tail of a file in small pieces and in no steady order (the tag's frame headers and
// texts, the ID3v1 tag, the tag header again, the first frames), which through QFile's own buffer
// costs a refill of 16 KiB after nearly every seek. Here each 4 KiB block of the head is read
// once, by position, the tail as its last 128 bytes (the ID3v1 tag), and a read of a block or
// more that misses goes to the file directly. The size is taken once, when the device opens: the
// query sees one consistent file. Read-only; one thread.
#pragma once

#include <QIODevice>

#include <array>
#include <memory>

class QFile;

class BlockCachedFile : public QIODevice {
public:
    static constexpr int kBlockBytes = 4096;
    static constexpr int kTailBytes = 128;

    // Takes `file`, already open for reading, and reads through its descriptor.
    explicit BlockCachedFile(std::unique_ptr<QFile> file);
    ~BlockCachedFile() override;

    // ReadOnly only (Unbuffered is added: the blocks are the buffer); false when the file's size
    // cannot be had.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    struct Block {
        qint64 start = -1; // file offset of its first byte; -1 unused
        int bytes = 0; // bytes held
        quint64 lastUse = 0;
        char data[kBlockBytes];
    };

    // The block that holds the byte at `offset`, or null.
    const Block* heldBlock(qint64 offset);
    // Reads the block around `offset` in place of the least recently used one and points
    // `loaded` at it; returns its bytes, 0 when the file ends before `offset`, -1 on an error.
    qint64 loadBlock(qint64 offset, const Block** loaded);
    // Reads `length` bytes at `offset` from the file, short only at its end; -1 on an error.
    qint64 readAt(qint64 offset, char* data, qint64 length) const;

    std::unique_ptr<QFile> m_file;
    int m_descriptor = -1;
    qint64 m_size = 0;
    quint64 m_uses = 0;
    // Enough for the head, the tail and a tag or two of text between them.
    std::array<Block, 4> m_blocks;
};
