// kp_write as a file writer: failed writes and closes are reported, refusals leave an existing
// file alone, compressed names go through the outside program as one argument whatever they hold.
#include "reader/codecs/kip/write/KipWrite.h"
#include "tests/reader/codecs/kip/write/WriteTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>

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
        QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System))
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

TEST(KipWriteFiles, AFullDeviceGivesCode21ForEveryFormat)
{
    struct Case {
        const char* link; // the file the writer opens
        const char* name; // the name kp_write is given
        int width, height;
    };
    const Case cases[] = {
        { "a.raw", "a.raw", 12, 5 },
        { "big", "big", 512, 432 },
        { "a.pbm", "a.pbm", 12, 5 },
        { "a.pgm", "a.pgm", 12, 5 },
        { "a.ppm", "a.ppm", 300, 300 },
        { "a.bmp", "a.bmp", 12, 5 },
        { "big.bmp", "big.bmp", 300, 300 },
        { "a.jpg", "a.jpg", 12, 5 },
        { "big.jpg", "big.jpg", 300, 300 },
        { "z.pgm", "z.pgm.gz", 12, 5 },
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(symlink("/dev/full", pathIn(dir, c.link).c_str()), 0);
        const ImagePtr image = imageFor(c.name, c.width, c.height);
        kp_error_state().code = 0;
        EXPECT_EQ(kp_write(pathIn(dir, c.name).c_str(), image.get(), 0), 21);
        EXPECT_EQ(kp_error_state().code, 21);
    }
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

TEST(KipWriteFiles, GzipNameIsWrittenThenCompressedInPlace)
{
    QTemporaryDir dir;
    const ImagePtr image = randomImage(9, 7, 8, 1, 2);
    ASSERT_EQ(kp_write(pathIn(dir, "b.PGM").c_str(), image.get(), 0), 0);
    for (const char* name : { "a.PGM.gz", "c.pgm.z" }) {
        SCOPED_TRACE(name);
        ASSERT_EQ(kp_write(pathIn(dir, name).c_str(), image.get(), 0), 0);
        const ProgramResult unzipped
            = runProgram("gzip", { "-dc", QString::fromStdString(pathIn(dir, name)) });
        ASSERT_EQ(unzipped.exitCode, 0);
        EXPECT_EQ(bytesOf(unzipped.output), readFile(pathIn(dir, "b.PGM")));
    }
    // gzip keeps the compressed file only; a second write overwrites it.
    EXPECT_EQ(kp_write(pathIn(dir, "a.PGM.gz").c_str(), image.get(), 0), 0);
    EXPECT_EQ(entriesOf(dir), (std::set<std::string> { "a.PGM.gz", "b.PGM", "c.pgm.z" }));
}

TEST(KipWriteFiles, NamesReachTheCompressorAsOneArgument)
{
    const char* const names[] = {
        "a b;touch X.pgm.gz", "$(touch Y).pgm.gz", "`touch Z`.gz",
        "-v.pgm.gz", // not an option either
    };
    const ImagePtr image = randomImage(6, 6, 8, 1, 4);
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        {
            WorkingDirectory here(dir.path().toStdString());
            ASSERT_EQ(kp_write(name, image.get(), 0), 0);
        }
        EXPECT_EQ(entriesOf(dir), std::set<std::string> { name });
    }
}

TEST(KipWriteFiles, AFailingOrMissingCompressorGivesCode20)
{
    struct Case {
        const char* program; // a script put on the search path, or null for none
        const char* name;
    };
    const Case cases[] = {
        { nullptr, "a.pgm.Z" }, { nullptr, "b.pgm.gz" }, { "compress", "c.pgm.Z" }, { "gzip", "d.pgm.gz" },
        { "gzip", "-.pgm.gz" }, // to standard output through a temporary file
    };
    const ImagePtr image = randomImage(6, 6, 8, 1, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir bin;
        QTemporaryDir dir;
        if (c.program != nullptr) {
            const std::string script = pathIn(bin, c.program);
            const std::string text = "#!/bin/sh\nexit 3\n";
            writeFile(script, Bytes(text.begin(), text.end()));
            ASSERT_EQ(chmod(script.c_str(), 0755), 0);
        }
        const std::string name = c.name[0] == '-' ? c.name : pathIn(dir, c.name);
        {
            SearchPath path(bin.path().toStdString());
            EXPECT_EQ(kp_write(name.c_str(), image.get(), 0), 20);
        }
        EXPECT_EQ(kp_error_state().code, 20);
    }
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
