// Files as Linux names them: by bytes. A file name need not be UTF-8 (a card written on the
// handheld holds Shift_JIS names), and Qt 6 decodes such a name lossily and leaves it out of its
// folder listings, so a name is kept here in a form that gives its bytes back. Also: what a path
// is before it is opened (a FIFO or a device must never be opened as a book or a font: the open
// would block for ever), and writing a whole file so that a failure leaves the old one as it was.
// Any thread; nothing here keeps state.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// ---- Names ----------------------------------------------------------------------------------
// A name's bytes as a QString without loss: every run of bytes that is well-formed UTF-8 is
// decoded, and every other byte b (0x80..0xFF) becomes the lone surrogate U+DC00 + b, which no
// decoded text holds. encodeFileName gives the bytes back, so that
// encodeFileName(decodeFileName(b)) == b for every b, and joining decoded names with "/" joins
// their bytes. For names that are UTF-8 both equal QFile::decodeName and QFile::encodeName, but
// that a byte-order mark at the start is kept as U+FEFF (QFile::decodeName drops it).
QString decodeFileName(const QByteArray& name);
QByteArray encodeFileName(const QString& name);
// True when the name holds a byte that is not UTF-8 (Qt's own file classes cannot reach it).
bool hasUndecodedBytes(const QString& name);
// The name for showing: each "/"-separated part that is not UTF-8 decoded as Shift_JIS when it
// is valid Shift_JIS, else with U+FFFD for the bytes that are not UTF-8.
QString displayFileName(const QString& name);

// ---- Paths ---------------------------------------------------------------------------------
// Names in decodeFileName's form, worked on by their bytes: Qt's own file classes turn a name
// that is not UTF-8 into another one (QFileInfo::absoluteFilePath of a relative name, QDir::mkpath).

// The name made absolute against the working folder, with "." parts, ".." parts and repeated
// slashes removed as QDir::cleanPath does (symbolic links are not followed). Empty for empty text.
QString absoluteFileName(const QString& name);
// The name with every symbolic link, "." and ".." resolved; empty when that cannot be done (a part
// of it is missing or cannot be looked at).
QString canonicalFileName(const QString& name);
// True when the name is a folder (through symbolic links) that this process may list and enter.
bool isListableFolder(const QString& name);
// Creates the folder the name names and every missing folder above it (0777 less the umask), as
// QDir::mkpath does; true when it is a folder afterwards, there already or made. False, with
// `*error` (may be null) set to the errno of the step that failed, when it is not.
bool makeFolders(const QString& name, int* error = nullptr);

// ---- Kinds ----------------------------------------------------------------------------------
// The judgement of platform/inputfile/InputFile.h (inputStatus, openRegularInput), with the kinds
// that are never read as files taken together as Special. A reader that must also bound the size
// by its format, or name the cause to a person, uses platform::InputFile itself.
enum class FileKind {
    Missing, // nothing there (or a path through something that is not a folder)
    Regular, // a regular file (through symbolic links)
    Folder,
    Special, // a FIFO, a device or a socket: never opened as a file to read
    Inaccessible, // there, but it cannot be looked at or read (permission, I/O error, loop)
};

struct FileStatus {
    FileKind kind = FileKind::Missing;
    std::int64_t sizeBytes = 0; // regular files only
    std::int64_t modifiedSecs = 0; // seconds since the epoch
    int error = 0; // the errno behind Missing and Inaccessible
};

// What is at `path`, following symbolic links.
FileStatus fileStatus(const char* path);
// The same for a name in decodeFileName's form.
FileStatus fileStatus(const QString& name);

// Opens `path` for reading only when it is a regular file: the kind is checked before the open,
// and again on the open descriptor (opened without blocking, so that a FIFO put in its place
// meanwhile cannot block). Returns the descriptor (close-on-exec, blocking again), or -1 with
// `status` telling why. `status` may be null.
int openRegularFile(const char* path, FileStatus* status = nullptr);
// The same as a stdio stream in binary read mode, or null.
std::FILE* openRegularFileStream(const char* path, FileStatus* status = nullptr);
// Reads at most `limitBytes` bytes of the regular file into `out`; false, with `out` empty and
// `status` telling why (Inaccessible with the errno for a read error), when it could not.
bool readRegularFile(const char* path, std::size_t limitBytes, QByteArray& out, FileStatus* status = nullptr);

// ---- Folders --------------------------------------------------------------------------------
struct FolderEntry {
    QByteArray name; // the name's bytes, without the folder
    FileStatus status; // following symbolic links
};
// The entries of a folder except "." and "..", in the order the file system gives them; false
// when the folder cannot be read.
bool listFolder(const char* folder, std::vector<FolderEntry>& entries);

// A folder entry with its name in decodeFileName's form.
struct NamedFolderEntry {
    QString name;
    FileStatus status; // following symbolic links
};
// The entries of a folder named in decodeFileName's form, except "." and "..", by name ignoring
// case (the exact name decides between names equal so); false when the folder cannot be read.
bool listFolder(const QString& folder, std::vector<NamedFolderEntry>& entries);

// ---- Writing --------------------------------------------------------------------------------
// Replaces the contents of the file at `path` with `size` bytes, through the output writer
// (platform/outputfile/OutputFile.h): written to a fresh file beside it ("<name>.XXXXXX", six
// letters and digits, never all of them lower-case letters so that removeInterruptedSaves never
// takes "<name>.backup" or "<name>.broken" for one; for a name of 249 bytes or more, where that
// would not fit, the hidden ".<its first 244-247 bytes>.XXXXXX" of
// platform/outputfile/TemporaryNames.h), flushed to the disk, closed and renamed over
// it; every step is checked, and on any failure (a full disk, a file-size limit, an I/O error) the
// fresh file is removed and the old file stays as it was, so a reader sees the old file or the
// whole new one, never a part.
// - A symbolic link is written through (its target is replaced, the link stays).
// - The file keeps its permission bits (and its owner where the process may set it); a new file
//   gets 0666 less the umask. A file that exists but may not be written, or that is not a regular
//   file, is not replaced.
// - Its modification time is later than the replaced file's, to the millisecond, even for two
//   saves within one clock tick: readers that cache a file by its size and time see the change.
// - A file that a report of this run says must stay as it is (platform/DamagedFiles.h: found
//   unreadable, or damaged with no copy kept) is not replaced (EPERM).
// - A file-size limit would end the process with SIGXFSZ at the first write past it; the first
//   call ignores that signal (ignoreFileSizeSignal), so the write fails with EFBIG instead.
// False with `*error` (may be null) set to the errno of the failed step (EISDIR for a folder,
// EINVAL for a FIFO, a device or a socket).
bool replaceFileContents(const char* path, const void* data, std::size_t size, int* error = nullptr);
// The most the fresh file's path adds to the file's (".XXXXXX"): a path within this many bytes of
// PATH_MAX can be read but not always replaced.
inline constexpr std::size_t kReplaceNameExtraBytes = 7;
// The same for a name in decodeFileName's form; false with `*errorText` (may be null) set to
// "<path>: <reason>" ("is a FIFO (named pipe), not a regular file", "No space left on device"),
// and cleared on success.
bool replaceFileContents(const QString& path, const QByteArray& contents, QString* errorText = nullptr);
// Removes from `folder` (in decodeFileName's form) the fresh files that interrupted
// replaceFileContents calls left: regular files of this user named "<target>.XXXXXX", where
// <target> matches `targetPattern` (a regular expression for a whole name:
// QRegularExpression::escape(name) for one file) and XXXXXX is six letters and digits, not all of
// them lower-case letters, and the hidden ".<first bytes>.XXXXXX" of a long target, whose 244-247
// first bytes begin a name `targetPattern` can match. For a target that is a symbolic link the
// same is done beside the file it points to, where its saves write. Returns how many were removed.
int removeInterruptedSaves(const QString& folder, const QString& targetPattern);
// Creates the fresh file a save of `target` writes into, named as above (write-only,
// mode 0600, close-on-exec): the form removeInterruptedSaves removes, so that a save of any kind
// cut short leaves nothing behind for long. Returns the descriptor with `tempPath` set, or -1 with
// errno set and `tempPath` empty.
int createSaveTemporary(const char* target, std::string& tempPath);
// Sets SIGXFSZ to be ignored, for the whole process, unless the program handles it itself (the
// output writer's own, declared here for the programs).
void ignoreFileSizeSignal();

} // namespace platform
