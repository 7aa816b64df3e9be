// The writer of every output: what a path may be (a regular file, new or through links; never a
// folder, a FIFO, a device, a socket, a read-only file or an input of the tool), the modes a
// written file gets, streaming writes with a header written last, failures and give-ups that
// leave the target and nothing else, and termination signals that remove the temporary before
// the process ends by them.
#include "platform/inputfile/InputFile.h"
#include "platform/inputfile/InputRecord.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/TemporaryNames.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tests/support/files/FileSizeLimit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Refusal = platform::OutputFile::Refusal;

class OutputFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes, mode_t mode = 0644) const
    {
        const std::string at = path(name);
        std::FILE* file = std::fopen(at.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            EXPECT_EQ(std::fclose(file), 0);
        }
        EXPECT_EQ(::chmod(at.c_str(), mode), 0);
        return at;
    }

    std::string contents(const std::string& name) const
    {
        std::string bytes;
        if (std::FILE* file = std::fopen(path(name).c_str(), "rb")) {
            char block[4096];
            for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;)
                bytes.append(block, n);
            std::fclose(file);
        }
        return bytes;
    }

    mode_t modeOf(const std::string& name) const
    {
        struct stat info = {};
        EXPECT_EQ(::stat(path(name).c_str(), &info), 0) << name;
        return info.st_mode & 07777;
    }

    std::set<std::string> entries(const std::string& folder = {}) const
    {
        std::set<std::string> names;
        if (DIR* d = ::opendir(folder.empty() ? dir.path().toStdString().c_str() : folder.c_str())) {
            while (const dirent* entry = ::readdir(d))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.insert(entry->d_name);
            ::closedir(d);
        }
        return names;
    }

    QTemporaryDir dir;
};

// Sets the umask for the scope.
struct Umask {
    explicit Umask(mode_t mask)
        : saved(::umask(mask))
    {
    }
    ~Umask() { ::umask(saved); }
    mode_t saved;
};

TEST_F(OutputFileTest, WhatAPathMayBe)
{
    write("kept", "old", 0600);
    write("shared", "old", 0640);
    ASSERT_EQ(::symlink(path("shared").c_str(), path("link").c_str()), 0);
    ASSERT_EQ(::symlink("made-by-link", path("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(path("fifo").c_str(), path("link-to-fifo").c_str()), 0);
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0700), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("sock");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    write("read-only", "old", 0444);
    const bool isRoot = ::geteuid() == 0;

    struct Case {
        std::string named; // the path given
        Refusal refusal;
        std::string written; // the file that holds the new bytes (or keeps "old")
        mode_t mode; // of `written` afterwards
    };
    const Case cases[] = {
        { path("new"), Refusal::None, "new", 0644 },
        { path("kept"), Refusal::None, "kept", 0600 },
        { path("link"), Refusal::None, "shared", 0640 },
        { path("dangling"), Refusal::None, "made-by-link", 0644 },
        { path("fifo"), Refusal::Fifo, "", 0 },
        { path("link-to-fifo"), Refusal::Fifo, "", 0 },
        { "/dev/full", Refusal::CharacterDevice, "", 0 },
        { "/dev/null", Refusal::CharacterDevice, "", 0 },
        { path("folder"), Refusal::Folder, "", 0 },
        { path("sock"), Refusal::Socket, "", 0 },
        { path("read-only"), isRoot ? Refusal::None : Refusal::NotWritable, "read-only", 0444 },
        { path("no-folder/x"), Refusal::NotWritable, "", 0 },
        { "", Refusal::NotWritable, "", 0 },
    };
    const Umask mask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        platform::OutputFile output(c.named.c_str());
        EXPECT_EQ(output.refusal(), c.refusal);
        EXPECT_EQ(output.isOpen(), c.refusal == Refusal::None);
        EXPECT_EQ(output.write("new", 3) && output.commit(), c.refusal == Refusal::None);
        if (c.refusal != Refusal::None) {
            EXPECT_NE(output.message().find("cannot write " + c.named + ": "), std::string::npos);
            EXPECT_FALSE(output.reason().empty());
        }
        if (!c.written.empty()) {
            EXPECT_EQ(contents(c.written), c.refusal == Refusal::None ? "new" : "old");
            EXPECT_EQ(modeOf(c.written), c.mode);
        }
    }
    EXPECT_EQ(
        platform::OutputFile(path("fifo").c_str()).reason(), "is a FIFO (named pipe), not a regular file");
    EXPECT_EQ(platform::OutputFile("/dev/full").errorNumber(), EINVAL);
    EXPECT_EQ(platform::OutputFile(path("folder").c_str()).errorNumber(), EISDIR);
    // The links stay links; nothing else was made.
    struct stat info = {};
    ASSERT_EQ(::lstat(path("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(entries(),
        (std::set<std::string> { "new", "kept", "shared", "link", "dangling", "made-by-link", "fifo",
            "link-to-fifo", "folder", "sock", "read-only" }));
    ::close(listener);
}

// A new file takes 0666 less the umask; a replaced one keeps its own bits whatever the umask.
TEST_F(OutputFileTest, NewFilesFollowTheUmaskReplacedOnesKeepTheirMode)
{
    write("private", "old", 0600);
    write("public", "old", 0664);
    struct Case {
        const char* name;
        mode_t mask;
        mode_t mode;
    };
    const Case cases[] = {
        { "a", 077, 0600 },
        { "b", 022, 0644 },
        { "c", 002, 0664 },
        { "private", 000, 0600 },
        { "public", 077, 0664 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Umask mask(c.mask);
        ASSERT_TRUE(platform::writeWholeFile(path(c.name).c_str(), "x", 1));
        EXPECT_EQ(modeOf(c.name), c.mode);
        EXPECT_EQ(contents(c.name), "x");
    }
}

// A file this tool reads is never its output, under any name: the same path, a symbolic link to
// it, or a second (hard) link. Refused before anything is made, the message naming both.
TEST_F(OutputFileTest, AnInputIsNeverReplaced)
{
    platform::startRecordingInputs();
    const std::string book = write("book.txt", "the input");
    ASSERT_EQ(::symlink(book.c_str(), path("via-link").c_str()), 0);
    ASSERT_EQ(::link(book.c_str(), path("second-name").c_str()), 0);
    {
        platform::InputFile input(book.c_str(), {});
        ASSERT_TRUE(input.isOpen());
    }
    const std::string font = write("font.ttf", "read by other means");
    platform::recordInputPath(font.c_str());
    for (const std::string& named : { book, path("via-link"), path("second-name"), font }) {
        SCOPED_TRACE(named);
        platform::OutputFile output(named.c_str());
        EXPECT_FALSE(output.isOpen());
        EXPECT_EQ(output.refusal(), Refusal::Input);
        const std::string input = named == font ? font : book;
        EXPECT_EQ(output.message(),
            "cannot write " + named + ": is the same file as the input " + input + ", which is kept");
    }
    EXPECT_EQ(contents("book.txt"), "the input");
    EXPECT_EQ(contents("font.ttf"), "read by other means");
    EXPECT_EQ(entries(), (std::set<std::string> { "book.txt", "via-link", "second-name", "font.ttf" }));
    // Another file is written as ever.
    EXPECT_TRUE(platform::writeWholeFile(path("page.png").c_str(), "png", 3));
}

// Appended in pieces, a header written last at offset 0; the target takes the whole only at the
// commit, and a replaced file's time moves on even within one clock tick.
TEST_F(OutputFileTest, StreamingWritesAppearWholeAtTheCommit)
{
    write("out.wav", "old");
    struct stat before = {};
    ASSERT_EQ(::stat(path("out.wav").c_str(), &before), 0);
    platform::OutputFile output(path("out.wav").c_str());
    ASSERT_TRUE(output.write("HEAD", 4));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(output.write("data", 4));
    ASSERT_TRUE(output.writeAt(0, "RIFF", 4));
    EXPECT_EQ(contents("out.wav"), "old");
    EXPECT_EQ(entries().size(), 2u); // the target and its temporary
    ASSERT_TRUE(output.commit());
    EXPECT_EQ(contents("out.wav"), "RIFFdatadatadata");
    EXPECT_EQ(entries(), std::set<std::string> { "out.wav" });
    struct stat after = {};
    ASSERT_EQ(::stat(path("out.wav").c_str(), &after), 0);
    EXPECT_GT(after.st_mtim.tv_sec * 1000 + after.st_mtim.tv_nsec / 1000000,
        before.st_mtim.tv_sec * 1000 + before.st_mtim.tv_nsec / 1000000);

    // Through a stdio stream, not forced to the disk.
    platform::OutputFile streamed(path("streamed").c_str(), { false });
    std::FILE* stream = streamed.stream();
    ASSERT_NE(stream, nullptr);
    std::fputs("by stream", stream);
    ASSERT_TRUE(streamed.commit());
    EXPECT_EQ(contents("streamed"), "by stream");
}

// A write that fails part way (a file-size limit standing in for a full disk), an output given up
// and one dropped without a commit all leave the old file and nothing beside it.
TEST_F(OutputFileTest, FailuresAndGiveUpsLeaveTheOldFile)
{
    write("limited", "old");
    write("given-up", "old");
    write("dropped", "old");
    {
        const testfiles::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.isSet());
        platform::OutputFile output(path("limited").c_str());
        const std::string large(4096, 'n');
        EXPECT_FALSE(output.write(large.data(), large.size()));
        EXPECT_EQ(output.refusal(), Refusal::WriteFailed);
        EXPECT_EQ(output.error(), EFBIG);
        EXPECT_FALSE(output.commit());
        EXPECT_EQ(output.message(), "cannot write " + path("limited") + ": File too large");
    }
    {
        platform::OutputFile output(path("given-up").c_str());
        ASSERT_TRUE(output.write("new", 3));
        output.discard();
        EXPECT_FALSE(output.commit());
    }
    {
        platform::OutputFile output(path("dropped").c_str());
        ASSERT_TRUE(output.write("new", 3));
    }
    for (const char* name : { "limited", "given-up", "dropped" })
        EXPECT_EQ(contents(name), "old") << name;
    EXPECT_EQ(entries(), (std::set<std::string> { "limited", "given-up", "dropped" }));
}

// Writes part of an output, then takes `signal`: the process must end by it, its temporary gone.
[[noreturn]] void interruptedWrite(const std::string& target, int signal)
{
    platform::guardToolOutputs();
    platform::OutputFile output(target.c_str());
    if (!output.write("part", 4))
        std::_Exit(90);
    ::raise(signal);
    std::_Exit(91); // not reached: the signal ends the process
}

TEST_F(OutputFileTest, ATerminationSignalRemovesTheTemporary)
{
    write("out", "old");
    for (const int signal : { SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGUSR1 }) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EXIT(interruptedWrite(path("out"), signal), testing::KilledBySignal(signal), "");
        EXPECT_EQ(contents("out"), "old");
        EXPECT_EQ(entries(), std::set<std::string> { "out" });
    }
}

// A name as long as a folder entry may be leaves no room for ".XXXXXX" after it: such an output is
// written all the same, through a temporary the removal of leftovers takes for one of it (and,
// cut from a UTF-8 name, still UTF-8), and a termination signal leaves only the old file.
TEST_F(OutputFileTest, NamesAsLongAsAFolderEntryMayBeAreWritten)
{
    const std::string hiragana = "\xE3\x81\x82"; // three bytes
    const std::string names[] = {
        std::string(248, 'a'), // the longest whose "<name>.XXXXXX" fits
        std::string(249, 'b'), std::string(251, 'c') + ".m3u",
        std::string(246, 'd') + hiragana + hiragana + hiragana, // the 248th byte inside a character
        std::string(244, 'e') + "\xF0\x9F\x8E\xB5" + std::string(7, 'f'), // a four-byte one
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), platform::kMaxEntryNameBytes);
        for (const bool isReplaced : { false, true }) {
            SCOPED_TRACE(isReplaced ? "replaced" : "new");
            if (isReplaced)
                write(name, "old");
            platform::OutputFile output(path(name).c_str());
            ASSERT_TRUE(output.isOpen()) << output.message();
            ASSERT_TRUE(output.write("new", 3));
            std::set<std::string> temporaries = entries();
            temporaries.erase(name);
            ASSERT_EQ(temporaries.size(), 1u);
            const std::string temporary = *temporaries.begin();
            EXPECT_LE(temporary.size(), platform::kMaxEntryNameBytes);
            const std::string cut = platform::cutTemporaryStem(temporary);
            EXPECT_TRUE(platform::temporaryStem(temporary) == name
                || (!cut.empty() && name.compare(0, cut.size(), cut) == 0))
                << temporary;
            EXPECT_TRUE(QString::fromUtf8(temporary.c_str()).toUtf8() == QByteArray::fromStdString(temporary))
                << temporary;
            ASSERT_TRUE(output.commit()) << output.message();
            EXPECT_EQ(contents(name), "new");
            EXPECT_EQ(entries(), std::set<std::string> { name });
        }
        write(name, "old");
        EXPECT_EXIT(interruptedWrite(path(name), SIGTERM), testing::KilledBySignal(SIGTERM), "");
        EXPECT_EQ(contents(name), "old");
        EXPECT_EQ(entries(), std::set<std::string> { name });
        ::unlink(path(name).c_str());
    }
}

// The handler takes no signal the process handles or ignores itself (a program's own ending on
// signals stays its own).
TEST(OutputSignals, ASignalHandledOrIgnoredIsLeftAlone)
{
    EXPECT_EXIT(
        {
            std::signal(SIGINT, SIG_IGN);
            std::signal(SIGUSR2, [](int) { std::_Exit(42); });
            platform::guardToolOutputs();
            struct sigaction ignored = {};
            ::sigaction(SIGINT, nullptr, &ignored);
            if (ignored.sa_handler != SIG_IGN)
                std::_Exit(1);
            ::raise(SIGINT);
            ::raise(SIGUSR2);
            std::_Exit(2);
        },
        testing::ExitedWithCode(42), "");
}

TEST(TemporaryNames, NeverTakenForAnotherFile)
{
    struct Case {
        const char* suffix;
        bool isTemporary;
    };
    const Case cases[] = {
        { "Xy12zz", true },
        { "000000", true },
        { "backup", false },
        { "broken", false },
        { "Xy12z", false },
        { "Xy12zzz", false },
        { "Xy-2zz", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::isTemporarySuffix(c.suffix), c.isTemporary) << c.suffix;
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(platform::isTemporarySuffix(platform::freshTemporarySuffix().c_str()));
}

} // namespace
