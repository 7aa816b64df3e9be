// Every file a tool writes for the user, and every file the programs save, is written here: into a
// fresh temporary beside the target (TemporaryNames.h), which takes the target's place by a rename
// once every write, the flush to the disk and the close succeeded. Until then the target is
// untouched, and an output that fails or is given up leaves no other file behind; a termination
// signal removes the temporary too, in a tool that asked for it (ToolOutputs.h).
//
// What may be an output is judged before anything is made:
// - the path is followed through symbolic links: the file the last link names is replaced (it may
//   not exist yet) and the links stay;
// - a folder, a FIFO, a device or a socket there is refused by its kind (a FIFO would block the
//   write for ever, /dev/full would take the bytes and fail, /dev/null would lose them);
// - a file that a tool reads (platform/inputfile/InputRecord.h) is refused, under any of its names:
//   the input would be lost;
// - an existing file that may not be written is refused (a file the user made read-only is not
//   replaced behind his back).
// A replaced file keeps its permission bits (and its owner where the process may give it), and its
// new modification time is later than the old one to the millisecond (readers that cache a file by
// size and time see the change); a new file gets 0666 less the umask.
//
// Names are the bytes Linux gives (see platform/inputfile/InputFile.h). Plain C++ and POSIX, no
// Qt. An OutputFile is one writer's; any thread.
#pragma once

#include "platform/outputfile/OutputTemporaries.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

struct OutputOptions {
    // Whether commit() forces the bytes to the disk before the rename, and the rename after it. A
    // file that is cheap to make again (a decoded tune) may leave it to the system: the sync can
    // cost more than the conversion.
    bool isSynced = true;
};

class OutputFile {
public:
    enum class Refusal {
        None, // open for writing, or committed
        Folder,
        Fifo,
        CharacterDevice,
        BlockDevice,
        Socket,
        Input, // the file is one this tool reads (inputName())
        NotWritable, // error(): the file may not be written, or its folder takes no new file
        WriteFailed, // error(): a write, the flush, the sync, the close or the rename failed
    };

    // Judges `path` and opens the temporary; isOpen() tells whether it may be written.
    explicit OutputFile(const char* path, const OutputOptions& options = {});
    // Gives up an output that was not committed: the temporary is removed, the target untouched.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool isOpen() const { return fd_ >= 0 || stream_ != nullptr; }

    // Appends `size` bytes; false (and the output given up) when the write failed.
    bool write(const void* data, std::size_t size);
    // Writes `size` bytes at `offset` (a header whose sizes are known last); the end of what
    // write() appends does not move.
    bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // The temporary as a binary stdio stream, still owned here, for writers that write to one;
    // null when the output is not open. Once it is taken, write() and writeAt() are not used.
    std::FILE* stream();

    // Flushes, syncs and closes the temporary and renames it over the target: true when the
    // target now holds what was written. On false the target is as it was and nothing is left.
    bool commit();
    // Gives the output up now (as the destructor would).
    void discard();

    Refusal refusal() const { return refusal_; }
    // The errno behind NotWritable and WriteFailed.
    int error() const { return error_; }
    // The errno closest to the refusal, for callers that report one: EISDIR for a folder, EINVAL
    // for another kind or an input, error() otherwise; 0 when there is none.
    int errorNumber() const;
    // The path as the caller named it, and the input it is (for Input).
    const std::string& path() const { return path_; }
    const std::string& inputName() const { return inputName_; }

    // Why it cannot be written, for a message after the path: "is a FIFO (named pipe), not a
    // regular file", "is the same file as the input m.json", "No space left on device". Empty
    // when nothing failed.
    std::string reason() const;
    // "cannot write PATH: reason", the path as its bytes.
    std::string message() const;

private:
    bool judge();
    bool fail(Refusal refusal, int error);
    void closeTemporary();

    std::string path_; // as named
    std::string target_; // the file replaced: `path_`, or where its links lead
    std::string temporary_;
    std::string inputName_;
    OutputOptions options_;
    HeldTemporary held_;
    int fd_ = -1;
    std::FILE* stream_ = nullptr;
    std::uint64_t end_ = 0; // bytes appended by write()
    bool replaces_ = false;
    unsigned mode_ = 0; // of the replaced file
    unsigned owner_ = 0;
    unsigned group_ = 0;
    std::int64_t replacedMtimeNs_ = 0;
    Refusal refusal_ = Refusal::None;
    int error_ = 0;
};

// Writes `size` bytes as the whole file at `path` through an OutputFile. False, with `*message`
// (may be null) set to the OutputFile's message(), when it could not.
bool writeWholeFile(const char* path, const void* data, std::size_t size, std::string* message = nullptr,
    const OutputOptions& options = {});

// The file an output named `path` replaces: `path` itself, or the file its chain of symbolic links
// ends at (which need not exist). Its temporaries are made beside that file.
std::string outputTarget(const std::string& path);

// Sets SIGXFSZ to be ignored for the whole process, unless the program handles it itself: a
// file-size limit then fails a write with EFBIG instead of ending the process at the first write
// past it. Every OutputFile does it first.
void ignoreFileSizeSignal();

} // namespace platform
