// Lines through QIODevice::readLine in pieces of a fixed buffer, joined up to the cap.
#include "player/library/BoundedLineReader.h"

#include <QIODevice>

namespace {

constexpr int ChunkBytes = 4096;

} // namespace

BoundedLineReader::BoundedLineReader(QIODevice& device, int maxLineBytes)
    : device_(device)
    , maxLineBytes_(maxLineBytes)
    , chunk_(ChunkBytes + 1, Qt::Uninitialized) // readLine keeps one byte for its terminator
{
}

qsizetype BoundedLineReader::readPiece(bool& isEnded)
{
    const qint64 count = device_.readLine(chunk_.data(), chunk_.size());
    if (count <= 0) {
        isEnded = true;
        return -1;
    }
    isEnded = chunk_[qsizetype(count - 1)] == '\n';
    return qsizetype(isEnded ? count - 1 : count);
}

BoundedLineReader::Result BoundedLineReader::next(QByteArray& line)
{
    line.clear();
    bool isEnded = false;
    qsizetype length = readPiece(isEnded);
    if (length < 0)
        return Result::End;
    for (;;) {
        if (line.size() + length > maxLineBytes_) {
            while (!isEnded)
                readPiece(isEnded);
            line.clear();
            return Result::Overlong;
        }
        line.append(chunk_.constData(), length);
        if (isEnded)
            return Result::Line;
        length = readPiece(isEnded);
        if (length < 0) // the data ended without a LF
            return Result::Line;
    }
}
