// A read-only, strictly forward QIODevice over one entry of the open structured book, so that Qt's
// image reader decodes a PNG or JPEG picture straight out of the container. Reads take turns with
// the sound thread through the guarded container read. UI thread.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>

class BookEntryDevice final : public QIODevice {
public:
    explicit BookEntryDevice(const char* entryName);

    bool isSequential() const override { return true; }
    // Seeking is not possible: the entry is read from its start onwards only.
    bool seek(qint64 /*pos*/) override { return false; }
    // True once a read met the end of the entry (or failed) and nothing is left buffered.
    bool atEnd() const override;

    // Bytes of the entry consumed so far.
    std::int64_t position() const { return position_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* /*data*/, qint64 /*maxSize*/) override { return -1; }

private:
    QByteArray entryName_;
    std::int64_t position_ = 0;
    bool ended_ = false;
};
