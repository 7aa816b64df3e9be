// tunedeck-library limit, run as a program over a small library file and attribute file written
// here: the tunes it prints for each set of conditions, and how it refuses what it cannot do.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program and the words before the command's own arguments.
const QString limitProgram = QStringLiteral(LIMIT_COMMAND_PROGRAM);
// Skipping empty parts means an empty prefix gives an empty list, not one empty argument that the
// program would take as its first word. The split is on single spaces with no quoting, so a prefix
// word cannot itself hold a space.
const QStringList limitPrefix
    = QString::fromUtf8(LIMIT_COMMAND_PREFIX).split(QLatin1Char(' '), Qt::SkipEmptyParts);

// The status stays at -1 when the program did not start or crashed. No case expects -1, so such a
// run fails its status check.
struct CommandRun {
    int status = -1;
    QStringList lines;
    QString errors;
};

// Each test gets its own temporary folder holding two copies of the same library. One has an
// attribute file beside it and the other has none, so the tests can tell read attributes from
// default ones.
class LimitCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder has to exist before write() runs, because opening a QFile does not make
        // missing folders. Its Japanese name sends a non-ASCII path through the command line in
        // every case that uses @LIB@.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("ライブラリ")));
        library = dir.path() + QStringLiteral("/ライブラリ/.library");
        bare = dir.path() + QStringLiteral("/bare.library");
        // The last line has no LF; the line without a TAB is not a tune.
        const QByteArray libraryText
            = "/m/Pops/Love Song.mp3\tLove Song\tThe Band\tFirst\tPop\t200\t1\t4294967000\t\n"
              "/m/日本/夜明け.mp3\t夜明け\t\t\t\t180\t-1\t0\t\n"
              "no tab on this line\n"
              "/m/x/new.mp3\tnew\tArtist\tAlbum\tRock\t90\t2\t4294960000\t\n"
              "/m/later.mp3\tLater\tSomeone\tThen\tPop\t10\t1\t0\t";
        write(library, libraryText);
        // The same tunes with no .attr2 file beside them: whatever differs between @LIB@ and
        // @BARE@ comes from the attributes alone.
        write(bare, libraryText);
        // Dates at noon UTC: 2004/05/01 and 2039/09/18 (past 2^31 seconds).
        write(library + QStringLiteral(".attr2"),
            "-1\t-1\t-1\t-1\t-1\t0\t0\t0\t0\t0\n"
            "/m/Pops/Love Song.mp3\t12\t1083412800\t4\tfavourite\t\n"
            "/m/日本/夜明け.mp3\t3\t0\t0\t\t\n"
            "/m/later.mp3\t1\t2199960000\t5\tx\t\n");
    }

    // Returns void because a failed ASSERT does a plain return. It leaves only this function, but
    // gtest does not run the test body after a fatal failure during SetUp.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Runs the command; @LIB@ in an argument stands for the library file, @BARE@ for one without
    // an attribute file beside it, @DIR@ for the temporary folder.
    CommandRun run(const QStringList& arguments) const
    {
        QStringList expanded = limitPrefix;
        // The argument is copied because replace() edits it in place. A mark may be part of a
        // longer word: "@LIB@.attr2" becomes the library path followed by ".attr2".
        for (QString argument : arguments) {
            argument.replace(QStringLiteral("@BARE@"), bare);
            argument.replace(QStringLiteral("@LIB@"), library);
            argument.replace(QStringLiteral("@DIR@"), dir.path());
            expanded << argument;
        }
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only the child process gets this time zone. It makes a day given as a condition mean the
        // same on every machine, to match the attribute dates, which are set at noon UTC.
        environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        process.setProcessEnvironment(environment);
        process.start(limitProgram, expanded);
        CommandRun result;
        // -1 waits without a time limit. The wait also returns false when the program could not be
        // started, and a crash shows in the exit status; both hand back the untouched result.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.status = process.exitCode();
        result.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        // Output that ends in LF leaves one empty part after the split, which is dropped here.
        // Empty output splits into a single empty part, so last() is valid and the list ends up
        // empty, as the refusal test expects.
        if (result.lines.last().isEmpty())
            result.lines.removeLast();
        result.errors = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // The folder and all that was written in it are removed when this member is destroyed, at the
    // end of each test.
    QTemporaryDir dir;
    QString library;
    QString bare;
};

struct PrintCase {
    const char* name;
    QStringList arguments;
    QStringList printed;
};

// Several rows fix the edges of the matches. "repeat:former:1" takes Later with a count of exactly
// 1, and "rate:former:4" takes Love Song with a rate of exactly 4, so "former" includes its bound.
// "lastplay:before:2004/5/1" takes Love Song, played at noon that same day, so "before" includes
// the day named. new.mp3 has no attribute line: it counts as played 0 times, yet is not among the
// tunes played before that day.
TEST_F(LimitCommandTest, PrintsTheMatchingTunesInLibraryOrder)
{
    const QString love = QStringLiteral("/m/Pops/Love Song.mp3");
    const QString dawn = QStringLiteral("/m/日本/夜明け.mp3");
    const QString fresh = QStringLiteral("/m/x/new.mp3");
    const QString later = QStringLiteral("/m/later.mp3");
    const PrintCase cases[] = {
        { "empty artist as Unknown", { "@LIB@", "artist:equal:Unknown" }, { dawn } },
        { "file name", { "@LIB@", "filename:begin:夜" }, { dawn } },
        { "case-sensitive", { "@LIB@", "title:contain:love" }, {} },
        { "value with a colon", { "@LIB@", "title:contain:Love:" }, {} },
        { "play count", { "@LIB@", "repeat:former:5" }, { love } },
        { "never counted", { "@LIB@", "repeat:follow:0" }, { fresh } },
        { "date padded; never played is earlier", { "@LIB@", "lastplay:before:2004/5/1" }, { love, dawn } },
        { "date past 2038", { "@LIB@", "lastplay:after:2039/1/1" }, { later } },
        { "rate", { "@LIB@", "rate:former:4" }, { love, later } },
        { "OR stops at the first hit", { "--or", "@LIB@", "title:equal:new", "lastplay:after:2039/1/1" },
            { fresh, later } },
        { "three under AND", { "@LIB@", "genre:equal:Pop", "repeat:former:1", "lastplay:after:2000/01/01" },
            { love, later } },
        { "attribute file named", { "--attributes", "@LIB@.attr2", "@BARE@", "rate:equal:5" }, { later } },
        { "no attribute file: every rate is 0", { "@BARE@", "rate:equal:0" }, { love, dawn, fresh, later } },
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun result = run(c.arguments);
        // Finding nothing is a success too: the cases that print no tune also expect status 0 and
        // a silent stderr.
        EXPECT_EQ(result.status, 0) << result.errors.toStdString();
        EXPECT_EQ(result.lines, c.printed);
        EXPECT_TRUE(result.errors.isEmpty()) << result.errors.toStdString();
    }
}

// Status 2 goes with arguments that are wrong in themselves, status 1 with a file that cannot be
// read.
struct RefuseCase {
    const char* name;
    QStringList arguments;
    int status;
    const char* reason; // a part of the message on stderr
};

TEST_F(LimitCommandTest, RefusesWithAReason)
{
    // An attribute file named with --attributes must be readable, or the run ends with status 1. A
    // missing one beside the library is no error, as the @BARE@ cases of the test above show.
    const RefuseCase cases[] = {
        { "no arguments", {}, 2, "missing LIBRARY" },
        { "no condition", { "@LIB@" }, 2, "missing CONDITION" },
        { "four conditions",
            { "@LIB@", "title:contain:a", "title:contain:b", "title:contain:c", "title:contain:d" }, 2,
            "at most 3 conditions" },
        { "not a condition", { "@LIB@", "title" }, 2, "expected ITEM:MATCH:VALUE" },
        { "unknown item", { "@LIB@", "colour:equal:red" }, 2,
            "unknown item \"colour\" (expected one of filename," },
        { "item nothing", { "@LIB@", "nothing:equal:x" }, 2, "unknown item \"nothing\"" },
        { "match of another item", { "@LIB@", "title:before:x" }, 2,
            "title takes the match contain, equal, begin, out, not \"before\"" },
        { "empty value", { "@LIB@", "artist:equal:" }, 2, "the value is empty" },
        { "no such day", { "@LIB@", "lastplay:before:2004/02/30" }, 2, "\"2004/02/30\" is not a date" },
        { "rate 6", { "@LIB@", "rate:equal:6" }, 2, "\"6\" is not a rate from 0 to 5" },
        { "negative play count", { "@LIB@", "repeat:equal:-1" }, 2, "is not a play count" },
        { "unknown option", { "--colour", "@LIB@", "title:contain:a" }, 2, "unknown option --colour" },
        { "attributes without a file", { "@LIB@", "title:contain:a", "--attributes" }, 2,
            "--attributes needs a file" },
        { "missing library", { "@DIR@/none.library", "title:contain:a" }, 1, "cannot read" },
        { "library is a folder", { "@DIR@", "title:contain:a" }, 1, "cannot read" },
        { "missing attribute file", { "--attributes", "@DIR@/none.attr2", "@LIB@", "title:contain:a" }, 1,
            "cannot read" },
    };
    for (const RefuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status);
        // A refusal prints nothing on stdout, so a caller reading the list never takes part of it,
        // or the message, for tunes.
        EXPECT_TRUE(result.lines.isEmpty());
        EXPECT_TRUE(result.errors.contains(QString::fromUtf8(c.reason))) << result.errors.toStdString();
    }
}

TEST_F(LimitCommandTest, HelpShowsTheWords)
{
    // Help needs no library: it is asked for alone, ends with status 0 and goes to stdout, where
    // refusals go to stderr.
    const CommandRun result = run({ "--help" });
    EXPECT_EQ(result.status, 0);
    const QString text = result.lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.startsWith(QStringLiteral("usage: tunedeck-library limit")));
    for (const char* word : { "filename", "lastplay", "former", "follow", "before", "after", "--or" })
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word;
}

} // namespace
