// The check every input passes: each kind that is not a regular file is refused unopened with its
// own cause, a file is refused by its size against the caller's bound before it is read (a sparse
// file of 2 GiB included) and again when it grew past the bound after it was opened, an empty file
// only where the format has none, and names that are not UTF-8 open.
#include "platform/inputfile/InputFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Refusal = platform::InputFile::Refusal;

class InputFileTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }

    std::string write(const std::string& name, const std::string& bytes) const
    {
        const std::string at = path(name);
        std::FILE* file = std::fopen(at.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            EXPECT_EQ(std::fclose(file), 0);
        }
        return at;
    }

    QTemporaryDir dir;
};

TEST_F(InputFileTest, EachKindAndSizeIsJudgedBeforeReading)
{
    const std::string fifo = path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string linkToFifo = path("link.txt");
    ASSERT_EQ(::symlink(fifo.c_str(), linkToFifo.c_str()), 0);
    const std::string socketPath = path("sock");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const std::string sparse = path("sparse.bin");
    ASSERT_EQ(::truncate(write("sparse.bin", "").c_str(), off_t { 1 } << 31), 0);
    const std::string ten = write("ten.bin", "0123456789");
    const std::string empty = write("empty.bin", "");
    const std::string throughFile = ten + "/x";

    const platform::InputBound small { 10, false, "a test file" };
    const platform::InputBound emptyAllowed { 10, true, "a test file" };
    const struct Case {
        const char* name;
        std::string path;
        platform::InputBound bound;
        Refusal refusal;
        const char* reason; // a part of the message
    } cases[] = {
        { "at the bound", ten, small, Refusal::None, "" },
        { "one byte over the bound", ten, { 9, false, "a test file" }, Refusal::TooLarge,
            "the file is 10 bytes, more than a test file can be (at most 9)" },
        { "sparse 2 GiB", sparse, { 1 << 20, false, "a picture" }, Refusal::TooLarge,
            "the file is 2147483648 bytes, more than a picture can be" },
        { "empty where none is", empty, small, Refusal::Empty, "the file is empty, not a test file" },
        { "empty where it may be", empty, emptyAllowed, Refusal::None, "" },
        { "missing", path("none.bin"), small, Refusal::Missing, "no such file" },
        { "through a file", throughFile, small, Refusal::Missing, "a part of the path is not a folder" },
        { "folder", dir.path().toStdString(), small, Refusal::Folder, "is a folder" },
        { "FIFO", fifo, small, Refusal::Fifo, "is a FIFO (named pipe), not a regular file" },
        { "link to a FIFO", linkToFifo, small, Refusal::Fifo, "is a FIFO" },
        { "character device", "/dev/zero", small, Refusal::CharacterDevice, "is a character device" },
        { "socket", socketPath, small, Refusal::Socket, "is a socket" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::InputFile input(c.path.c_str(), c.bound);
        EXPECT_EQ(input.refusal(), c.refusal);
        EXPECT_EQ(input.isOpen(), c.refusal == Refusal::None);
        if (c.refusal == Refusal::None) {
            EXPECT_TRUE(input.reason().empty());
            continue;
        }
        EXPECT_EQ(input.descriptor(), -1);
        EXPECT_NE(input.reason().find(c.reason), std::string::npos) << input.reason();
        EXPECT_EQ(input.message(), c.path + ": " + input.reason());
        std::string bytes = "stale";
        EXPECT_FALSE(input.readAll(bytes));
        EXPECT_TRUE(bytes.empty());
    }
    ::close(listener);
}

TEST_F(InputFileTest, ReadsWholeFilesWithinTheBound)
{
    // "テスト.txt" in Shift_JIS: a name that is not UTF-8 opens by its bytes.
    const std::string sjis = write("\x83\x65\x83\x58\x83\x67.txt", std::string("a\0b\nc", 5));
    platform::InputFile input(sjis.c_str(), { 5, false, "a test file" });
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(input.readAll(bytes)) << input.message();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("a\0b\nc", 5));
    EXPECT_EQ(input.size(), 5u);
    EXPECT_FALSE(input.isOpen()); // read whole, the descriptor is closed

    // Grown past the bound between the open and the read: refused, nothing returned.
    const std::string growing = write("growing.bin", "12345");
    platform::InputFile grown(growing.c_str(), { 8, false, "a test file" });
    ASSERT_TRUE(grown.isOpen());
    {
        std::FILE* file = std::fopen(growing.c_str(), "ab");
        ASSERT_NE(file, nullptr);
        std::fputs("6789", file);
        std::fclose(file);
    }
    std::string text = "stale";
    EXPECT_FALSE(grown.readAll(text));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(grown.refusal(), Refusal::TooLarge);
    EXPECT_NE(grown.reason().find("9 bytes"), std::string::npos) << grown.reason();

    // A stream hands the descriptor over, positioned at the start.
    platform::InputFile streamed(growing.c_str(), { 9, false, "a test file" });
    std::FILE* stream = streamed.releaseStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(streamed.isOpen());
    char head[4] = {};
    EXPECT_EQ(std::fread(head, 1, 3, stream), 3u);
    EXPECT_STREQ(head, "123");
    std::fclose(stream);
}

} // namespace
