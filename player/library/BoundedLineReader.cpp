// Lines through QIODevice::readLine into one buffer of the cap's size.
#include "player/library/BoundedLineReader.h"

#include <QIODevice>

BoundedLineReader::BoundedLineReader(QIODevice& device, int maxLineBytes)
    : device_(device)
    , maxLineBytes_(maxLineBytes)
    , buffer_(maxLineBytes + 2, Qt::Uninitialized)
{
}

BoundedLineReader::Result BoundedLineReader::next(QByteArray& line)
{
    line.clear();
    // At most maxLineBytes_ + 1 bytes: a full-length line with its LF, or one byte too many.
    qint64 count = device_.readLine(buffer_.data(), buffer_.size());
    if (count <= 0)
        return Result::End;
    if (buffer_[int(count - 1)] == '\n') {
        line = QByteArray(buffer_.constData(), int(count - 1));
        return Result::Line;
    }
    if (count <= maxLineBytes_) { // the data ended without a LF
        line = QByteArray(buffer_.constData(), int(count));
        return Result::Line;
    }
    do
        count = device_.readLine(buffer_.data(), buffer_.size());
    while (count > 0 && buffer_[int(count - 1)] != '\n');
    return Result::Overlong;
}
