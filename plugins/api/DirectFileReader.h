// A FileReaderCallback table for hosts without a read-ahead reader (command-line tools, fuzzers):
// every entry acts at once on the file the decoder handed to start(). It serves one file at a
// time, on one thread.
#pragma once

#include "plugins/api/FileReaderCallback.h"

#include <QFile>

inline const FileReaderCallback* directFileReader()
{
    // The file between start() and stop(); not owned (the decoder owns and deletes it).
    static QFile* file = nullptr;
    static const FileReaderCallback table = {
        [](QFile* started) {
            file = started;
            return true;
        },
        [] { file = nullptr; },
        [](char* buffer, unsigned int length) {
            const qint64 n = file ? file->read(buffer, length) : 0;
            return n > 0 ? int(n) : 0;
        },
        [] { return !file || file->atEnd(); },
        [](long position) { return file && file->seek(position); },
    };
    return &table;
}
