// The player's read-ahead reader as a decoder sees it: five plain functions. A decoder that
// opens a tune for playing calls start() once, with the file positioned at the first byte of
// audio data; from then on it reads only through read() and seek(), and calls stop() when the
// tune is closed, before it deletes the file.
#pragma once

class QFile;

struct FileReaderCallback {
    bool (*start)(QFile* file);
    void (*stop)();
    // Copies up to `length` bytes into `buffer`; returns the count, 0 at the end of the file.
    int (*read)(char* buffer, unsigned int length);
    bool (*atEnd)();
    // Absolute byte position in the file; the next read() continues there.
    bool (*seek)(long position);
};
