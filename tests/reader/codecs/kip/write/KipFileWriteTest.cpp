// kp_write as a file writer: failed writes and closes are reported, refusals and failures leave an
// existing file alone, compressed files are made in the process and decode with gzip and compress,
// and no file but the one named is touched.
#include "reader/codecs/kip/write/KipWrite.h"
#include "tests/reader/codecs/kip/write/WriteTestSupport.h"
#include "tests/support/files/FileSizeLimit.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace writetest;

namespace {

std::string pathIn(const QTemporaryDir& dir, const std::string& name)
{
    return dir.path().toStdString() + "/" + name;
}

std::set<std::string> entriesOf(const QTemporaryDir& dir)
{
    std::set<std::string> names;
    for (const QString& name :
        QDir(dir.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden))
        names.insert(name.toStdString());
    return names;
}

// Runs with the current directory, or the search path, set to a value for the scope.
struct WorkingDirectory {
    std::string saved;
    explicit WorkingDirectory(const std::string& path)
    {
        char buffer[4096];
        saved = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~WorkingDirectory() { (void)chdir(saved.c_str()); }
};

struct SearchPath {
    std::string saved;
    explicit SearchPath(const std::string& path)
    {
        const char* old = std::getenv("PATH");
        saved = old != nullptr ? old : "";
        setenv("PATH", path.c_str(), 1);
    }
    ~SearchPath() { setenv("PATH", saved.c_str(), 1); }
};

ImagePtr imageFor(const std::string& name, int width = 12, int height = 5)
{
    const bool bilevel = name.find(".pbm") != std::string::npos;
    const bool colour = name.find(".ppm") != std::string::npos || name.find(".bmp") != std::string::npos
        || name.find(".jpg") != std::string::npos;
    return randomImage(width, height, bilevel ? 1 : 8, colour ? 3 : 1, 5);
}

// Every format's writer reports a write that fails (a file-size limit of no byte, standing in for
// a full disk) with code 21, and the file it was to replace stays as it was, with nothing beside.
TEST(KipWriteFiles, AFailedWriteGivesCode21ForEveryFormat)
{
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {
        { "a.raw", 12, 5 },
        { "big", 512, 432 },
        { "a.pbm", 12, 5 },
        { "a.pgm", 12, 5 },
        { "a.ppm", 300, 300 },
        { "a.bmp", 12, 5 },
        { "big.bmp", 300, 300 },
        { "a.jpg", 12, 5 },
        { "big.jpg", 300, 300 },
        { "z.pgm.gz", 12, 5 },
        { "y.ppm.Z", 300, 300 },
    };
    QTemporaryDir dir;
    std::set<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(pathIn(dir, c.name), { 'o', 'l', 'd' });
        names.insert(c.name);
        const ImagePtr image = imageFor(c.name, c.width, c.height);
        kp_error_state().code = 0;
        {
            const testfiles::FileSizeLimit limit(0);
            ASSERT_TRUE(limit.isSet());
            EXPECT_EQ(kp_write(pathIn(dir, c.name).c_str(), image.get(), 0), 21);
        }
        EXPECT_EQ(kp_error_state().code, 21);
        EXPECT_EQ(readFile(pathIn(dir, c.name)), Bytes({ 'o', 'l', 'd' }));
    }
    EXPECT_EQ(entriesOf(dir), names);
}

// A device, a FIFO or a folder is no file to write (a FIFO would block, /dev/full take the bytes and
// fail), directly or through a link: refused with code 1 before anything is written.
TEST(KipWriteFiles, AnOutputThatIsNoRegularFileIsRefused)
{
    QTemporaryDir dir;
    ASSERT_EQ(mkfifo(pathIn(dir, "fifo.pgm").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/full", pathIn(dir, "full.pgm").c_str()), 0);
    ASSERT_EQ(mkdir(pathIn(dir, "folder.pgm").c_str(), 0700), 0);
    const ImagePtr image = imageFor("a.pgm");
    for (const std::string& name : { pathIn(dir, "fifo.pgm"), pathIn(dir, "full.pgm"),
             std::string("/dev/full"), pathIn(dir, "folder.pgm") }) {
        SCOPED_TRACE(name);
        kp_error_state().code = 0;
        EXPECT_EQ(kp_write(name.c_str(), image.get(), 0), 1);
        EXPECT_EQ(kp_error_state().code, 1);
    }
    EXPECT_EQ(entriesOf(dir), (std::set<std::string> { "fifo.pgm", "full.pgm", "folder.pgm" }));
}

TEST(KipWriteFiles, RefusalsComeBeforeAnyByteIsWritten)
{
    struct Case {
        const char* name;
        int width, height, depth, planes, code;
    };
    const Case cases[] = {
        { "a.pgm", 4, 4, 32, 1, 16 }, { "b.ppm", 4, 4, 8, 2, 16 }, // no third plane to read
        { "c.pbm", 4, 4, 1, 2, 16 }, { "d.pnm", 4, 4, 16, 3, 16 }, { "e.jpg", 4, 4, 1, 1, 16 },
        { "f.jpg", 4, 4, 8, 2, 14 }, { "g.jpg", 0, 4, 8, 1, 11 }, { "h.jpg", 4, 0, 8, 3, 12 },
        { "i.bmp", 4, 4, 16, 1, 16 }, { "j.bmp", 4, 4, 8, 2, 16 },
        { "k.raw", 70000, 1, 8, 1, 11 }, // the header keeps 16 bits
        { "l.raw", 1, 70000, 8, 1, 12 }, { "m.raw", 4, 4, 8, 5, 14 }, { "n.pgm", 4, 4, 8, 2, 16 },
        { "o.jpg", 4, 4, 1, 1, 16 }, // compressed below
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = pathIn(dir, c.name);
        writeFile(path, { 'k', 'e', 'e', 'p' });
        HandMadeImage hand(c.width, c.height, c.depth, c.planes);
        const std::string name = c.name[0] == 'o' ? path + ".gz" : path;
        EXPECT_EQ(kp_write(name.c_str(), &hand.image, 0), c.code);
        EXPECT_EQ(kp_error_state().code, c.code);
        EXPECT_EQ(readFile(path), Bytes({ 'k', 'e', 'e', 'p' }));
    }
    EXPECT_EQ(kp_write("x.pgm", nullptr, 0), 16);
    EXPECT_EQ(kp_write(nullptr, nullptr, 0), 1);
    EXPECT_EQ(entriesOf(dir).size(), std::size(cases));
}

// Compressed files decode, with gzip and with compress (ncompress) as independent readers, to the
// file the plain name gives. The pictures take the LZW coder through every code width, a full
// table and its clears (noise), and long strings (bands).
TEST(KipWriteFiles, CompressedFilesDecodeToThePlainFile)
{
    struct Case {
        const char* plain;
        const char* compressed;
        int width, height, depth, planes;
        bool isNoise;
    };
    const Case cases[] = {
        { "a.PGM", "a.PGM.gz", 9, 7, 8, 1, true },
        { "b.pgm", "b.pgm.z", 9, 7, 8, 1, true },
        { "c.pgm", "c.pgm.Z", 9, 7, 8, 1, true },
        { "d.pbm", "d.pbm.Z", 33, 3, 1, 1, true },
        { "e.ppm", "e.ppm.Z", 700, 500, 8, 3, true },
        { "f.raw", "f.raw.Z", 900, 700, 8, 1, false },
        { "g.bmp", "g.bmp.gz", 300, 200, 8, 3, false },
    };
    QTemporaryDir dir;
    std::set<std::string> written;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressed);
        ImagePtr image = randomImage(c.width, c.height, c.depth, c.planes, 7);
        if (!c.isNoise) {
            const std::uint64_t bytes = kp_buffer_bytes(image->header);
            for (std::uint64_t i = 0; i < bytes; ++i)
                image->pixels[i] = static_cast<std::uint8_t>(i / 4099 * 3);
        }
        ASSERT_EQ(kp_write(pathIn(dir, c.plain).c_str(), image.get(), 0), 0);
        ASSERT_EQ(kp_write(pathIn(dir, c.compressed).c_str(), image.get(), 0), 0);
        written.insert({ c.plain, c.compressed });
        const Bytes plain = readFile(pathIn(dir, c.plain));
        const QString compressed = QString::fromStdString(pathIn(dir, c.compressed));
        const bool isLzw = std::string(c.compressed).back() == 'Z';
        ASSERT_LT(readFile(compressed.toStdString()).size(), plain.size() + plain.size() / 2);
        const ProgramResult unzipped = runProgram("gzip", { "-dc", compressed });
        ASSERT_EQ(unzipped.exitCode, 0);
        EXPECT_TRUE(bytesOf(unzipped.output) == plain);
        if (isLzw) {
            const ProgramResult uncompressed = runProgram("compress", { "-dc", compressed });
            ASSERT_EQ(uncompressed.exitCode, 0) << "is ncompress installed?";
            EXPECT_TRUE(bytesOf(uncompressed.output) == plain);
        }
    }
    // A second write replaces the file; no other file was made or removed.
    EXPECT_EQ(kp_write(pathIn(dir, "a.PGM.gz").c_str(), randomImage(3, 3, 8, 1).get(), 0), 0);
    EXPECT_EQ(entriesOf(dir), written);
}

// The name's file is the only one touched: the plain file beside a compressed name, and names
// holding a shell's special characters or starting with '-', are taken for nothing else.
TEST(KipWriteFiles, OnlyTheNamedFileIsWritten)
{
    const char* const names[] = {
        "keep.ppm.gz",
        "keep.ppm.Z",
        "keep.ppm.z",
        "a b;touch X.pgm.gz",
        "$(touch Y).pgm.gz",
        "`touch Z`.gz",
        "-v.pgm.gz",
    };
    const ImagePtr image = randomImage(6, 6, 8, 3, 4);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        writeFile(pathIn(dir, "keep.ppm"), { 'k', 'e', 'e', 'p' });
        {
            WorkingDirectory here(dir.path().toStdString());
            ASSERT_EQ(kp_write(name, image.get(), 0), 0);
        }
        EXPECT_EQ(entriesOf(dir), (std::set<std::string> { name, "keep.ppm" }));
        EXPECT_EQ(readFile(pathIn(dir, "keep.ppm")), Bytes({ 'k', 'e', 'e', 'p' }));
    }
}

// Compression is done in the process: compressors on the search path that fail change nothing.
TEST(KipWriteFiles, CompressionNeedsNoOutsideProgram)
{
    QTemporaryDir bin;
    for (const char* program : { "compress", "gzip" }) {
        const std::string script = pathIn(bin, program);
        const std::string text = "#!/bin/sh\nexit 3\n";
        writeFile(script, Bytes(text.begin(), text.end()));
        ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    }
    const ImagePtr image = randomImage(6, 6, 8, 1, 4);
    QTemporaryDir dir;
    const char* const names[] = { "a.pgm.Z", "b.pgm.gz", "c.pgm.z" };
    {
        SearchPath path(bin.path().toStdString());
        for (const char* name : names)
            EXPECT_EQ(kp_write(pathIn(dir, name).c_str(), image.get(), 0), 0) << name;
    }
    EXPECT_EQ(entriesOf(dir), (std::set<std::string> { "a.pgm.Z", "b.pgm.gz", "c.pgm.z" }));
}

// Writes 120 kB of noise to `path` with files limited to 4 kB, and exits with kp_write's code.
[[noreturn]] void writeUnderSizeLimit(const std::string& path)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit { 4096, 4096 };
    setrlimit(RLIMIT_FSIZE, &limit);
    const ImagePtr noise = randomImage(200, 200, 8, 3, 9);
    std::_Exit(kp_write(path.c_str(), noise.get(), 0));
}

// A write that fails part way (here at a file-size limit, in a child process) leaves the file it
// was to replace as it was, and nothing beside it.
TEST(KipWriteFilesDeathTest, AFailedWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const char* const names[] = { "old.ppm", "old.ppm.Z", "old.ppm.gz" };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const std::string path = pathIn(dir, name);
        writeFile(path, { 'o', 'l', 'd' });
        EXPECT_EXIT(writeUnderSizeLimit(path), testing::ExitedWithCode(21), "write error.*File too large");
        EXPECT_EQ(readFile(path), Bytes({ 'o', 'l', 'd' }));
    }
    EXPECT_EQ(entriesOf(dir), (std::set<std::string> { "old.ppm", "old.ppm.Z", "old.ppm.gz" }));
}

TEST(KipWriteFiles, AskingWithNoAnswerKeepsTheFile)
{
    QTemporaryDir dir;
    const std::string path = pathIn(dir, "kept.pgm");
    writeFile(path, { 'k' });
    std::FILE* input = std::freopen("/dev/null", "r", stdin);
    ASSERT_NE(input, nullptr);
    kp_overwrite_mode() = 2;
    const ImagePtr image = randomImage(3, 3, 8, 1);
    EXPECT_EQ(kp_write(path.c_str(), image.get(), 0), 4);
    kp_overwrite_mode() = 0;
    EXPECT_EQ(readFile(path), Bytes { 'k' });
}

TEST(KipWriteFilesDeathTest, RefusingModesEndTheProcess)
{
    QTemporaryDir dir;
    const std::string path = pathIn(dir, "kept.pgm");
    writeFile(path, { 'k' });
    const ImagePtr image = randomImage(3, 3, 8, 1);
    EXPECT_EXIT(
        {
            kp_overwrite_mode() = 1;
            kp_write(path.c_str(), image.get(), 0);
        },
        testing::ExitedWithCode(1), "file exists");
    EXPECT_EXIT(
        {
            kp_error_state().mode = 2;
            const ImagePtr twoPlanes = randomImage(3, 3, 8, 2);
            kp_write(pathIn(dir, "x.ppm").c_str(), twoPlanes.get(), 0);
        },
        testing::ExitedWithCode(1), "not supported pixelsize");
    EXPECT_EQ(readFile(path), Bytes { 'k' });
    EXPECT_EQ(entriesOf(dir), std::set<std::string> { "kept.pgm" });
}

} // namespace
