// An output file written whole or not at all: the bytes go to a new file beside the target, which
// replaces the target by a rename only once every write, the flush to the disk and the close
// succeeded. Until then the target (a file the user may hold dear) is untouched, and a failure
// leaves no other file behind. A target that is a symbolic link is written where the link leads;
// one that is a device or a FIFO (/dev/null, a pipe) is written into directly, as it cannot be
// replaced.
#pragma once

#include <cstdio>
#include <string>

class KipOutputFile {
public:
    // Creates the new file; stream() is null and error() says why when that failed.
    explicit KipOutputFile(const std::string& target);
    // Removes the new file unless it was committed.
    ~KipOutputFile();
    KipOutputFile(const KipOutputFile&) = delete;
    KipOutputFile& operator=(const KipOutputFile&) = delete;

    std::FILE* stream() const { return stream_; }
    // Flushes, syncs and closes the stream and puts the file in the target's place: false (and
    // the target untouched) when any step failed.
    bool commit();
    // The errno of the step that failed.
    int error() const { return error_; }

private:
    bool fail();

    std::string final_; // where the file ends up: the target, or where its link leads
    std::string temporary_; // empty when writing straight into the target
    std::FILE* stream_ = nullptr;
    int error_ = 0;
};
