// Getting a record file's image into memory and putting a written one on disk: the new file
// replaces the old one only when it was written whole (a fresh file beside it, renamed over it),
// so a full disk or a file-size limit never leaves a damaged or partial file.
#pragma once

#include "reader/engine/records/RecordIo.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The bytes of a record file, held for the length of one read.
class RecordFileImage {
public:
    // False when the file cannot be opened or read, or is empty. First removes what saves of the
    // file cut short left beside it (its temporaries live as long as the book is not opened).
    bool load(const std::string& path);
    // Points the context's image at these bytes.
    void attach(RecordFileContext& context) const;

private:
    QByteArray bytes_;
};

// Closes the context's buffered file (written into `image`) and, when every write succeeded and
// the context is not marked failed, replaces the file at `path` with the image. False otherwise;
// the file at `path` is then as it was.
bool commitRecordFile(
    RecordFileContext& context, const std::vector<std::uint8_t>& image, const std::string& path);

// Builds the book's record file in memory, `write` filling it through the context (a buffer of
// `bufferBytes`), and puts it at `path` as commitRecordFile does: 1 when it is there whole, else 0
// with the old file as it was.
int writeRecordFile(const char* bookPath, const std::string& path, int bufferBytes,
    const std::function<void(RecordFileContext&)>& write);
