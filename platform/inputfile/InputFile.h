// Every file the programs and tools read from outside goes through here: what the path is is
// judged before anything opens it (a FIFO would block the open for ever, a device such as
// /dev/zero never ends, a folder holds nothing to read), and a regular file is refused by its size
// before a byte of it is read when it is larger than the caller's format can ever be (a sparse file
// of gigabytes costs no disk but would cost a full read). Each refusal has a cause that names
// itself in the message.
//
// Names are the bytes Linux gives (they need not be UTF-8: a card written on the handheld holds
// Shift_JIS names). Qt code holds a name in platform::decodeFileName's form and passes
// platform::encodeFileName of it here (platform/LocalFiles.h), which gives the bytes back exactly.
//
// Plain C++ and POSIX, no Qt: the picture tools that link only the codecs use it too. Any thread;
// an InputFile is one reader's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// What is at a path, following symbolic links.
enum class InputKind {
    Missing, // nothing there (or a path through something that is not a folder)
    Regular,
    Folder,
    Fifo,
    CharacterDevice,
    BlockDevice,
    Socket,
    Inaccessible, // there, but it cannot be looked at (permission, I/O error, loop)
};

struct InputStatus {
    InputKind kind = InputKind::Missing;
    std::uint64_t sizeBytes = 0; // regular files only
    std::int64_t modifiedSecs = 0; // seconds since the epoch
    int error = 0; // the errno behind Missing and Inaccessible
};

// What is at `path` (stat(2): links followed, nothing opened).
InputStatus inputStatus(const char* path);

// Opens `path` for reading only when it is a regular file: the kind is checked before the open,
// and again on the open descriptor (opened without blocking, so that a FIFO put in its place
// meanwhile cannot block). Returns the descriptor (close-on-exec, blocking again), or -1 with
// `status` telling why. `status` may be null; on success it holds the opened file's status. A file
// opened is recorded as an input of a tool (InputRecord.h) while recording is on.
int openRegularInput(const char* path, InputStatus* status = nullptr);

// The largest file a format can be, and whether an empty file is one.
struct InputBound {
    // Above this many bytes the file is refused unread.
    std::uint64_t maxBytes = UINT64_MAX;
    bool isEmptyAllowed = false;
    // The format in messages, with its article: "a CCF picture", "a library file".
    const char* format = "an input file";
};

// One input file: checked and opened by the constructor, closed by the destructor.
class InputFile {
public:
    enum class Refusal {
        None, // open
        Missing,
        Folder,
        Fifo,
        CharacterDevice,
        BlockDevice,
        Socket,
        Unreadable, // permission, or an I/O error while opening or reading (error())
        Empty, // 0 bytes where the format has none that small
        TooLarge, // more bytes than the format can have (size())
    };

    InputFile(const char* path, const InputBound& bound);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    Refusal refusal() const { return refusal_; }
    // The errno behind Missing and Unreadable.
    int error() const { return error_; }
    // The file's size when it was opened (or the size that made it TooLarge).
    std::uint64_t size() const { return sizeBytes_; }
    const std::string& path() const { return path_; }

    // Why it was refused, for a message after the path: "is a FIFO (named pipe), not a regular
    // file". Empty while the file is open.
    std::string reason() const;
    // "PATH: reason", the path as its bytes.
    std::string message() const;

    // The open descriptor (still owned here), or -1.
    int descriptor() const { return fd_; }
    // The descriptor as a binary read stream, now the caller's to fclose; null (and refused as
    // Unreadable) when no stream could be made.
    std::FILE* releaseStream();

    // Reads the whole file from its start, never more than the bound: false, with `out` empty and
    // the refusal set, on a read error or when the file grew past the bound since it was opened.
    // The descriptor is closed either way.
    bool readAll(std::vector<std::uint8_t>& out);
    bool readAll(std::string& out);

private:
    template <typename Bytes> bool readInto(Bytes& out);
    void refuse(Refusal refusal, int error);

    std::string path_;
    InputBound bound_;
    int fd_ = -1;
    Refusal refusal_ = Refusal::None;
    int error_ = 0;
    std::uint64_t sizeBytes_ = 0;
};

} // namespace platform
