// The effect-picture store on real files: pictures saved by the test (each recognised by its
// width), index files written by hand and by the store, the picture chosen for play positions,
// the size and memory limits, and pictures that stay valid while a view may still show them.
#include "player/core/EffectImageStore.h"
#include "player/core/GlobalObj.h"
#include "platform/TextCodecs.h"
#include "tests/support/player/TestApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

class EnvValue {
public:
    EnvValue(const char* name, const QByteArray& value)
        : name_(name)
        , old_(qgetenv(name))
        , wasSet_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvValue()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool wasSet_;
};

// The built-in pictures are 2 (default) and 3 (no effect) pixels wide.
constexpr int kDefaultWidth = 2;
constexpr int kNoEffectWidth = 3;

class EffectImageStoreTest : public ::testing::Test {
protected:
    EffectImageStoreTest()
        : install_("PLATFORM_INSTALL_DIR", dir_.path().toUtf8())
        , memory_("PLATFORM_MEMAVAILABLE_KB", "1048576")
    {
        playertest::testApplication<QCoreApplication>();
        savePicture(dir_.path() + QStringLiteral("/pics/tunedeck/default_effect.png"), kDefaultWidth, 2);
        savePicture(dir_.path() + QStringLiteral("/pics/tunedeck/no_effect.png"), kNoEffectWidth, 2);
    }

    QString path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

    // A 32-bit picture of the given size; the format follows the file's extension.
    static void savePicture(const QString& file, int width, int height)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(QColor(40, 160, 90));
        ASSERT_TRUE(image.save(file)) << file.toStdString();
    }

    static void writeBytes(const QString& file, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }

    static QByteArray readBytes(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<unreadable>");
    }

    static int widthOf(const QImage* image) { return image ? image->width() : 0; }

    QTemporaryDir dir_;
    EnvValue install_;
    EnvValue memory_;
};

TEST_F(EffectImageStoreTest, IndexPathsOfATuneAndOfItsFolder)
{
    EXPECT_EQ(EffectImageStore::indexPathOfTune(QStringLiteral("/m/a/song.x.mp3")),
        QStringLiteral("/m/a/snq/song.x.snq"));
    EXPECT_EQ(EffectImageStore::indexPathOfTune(QStringLiteral("/m/a/noext")),
        QStringLiteral("/m/a/snq/noext.snq"));
    EXPECT_EQ(EffectImageStore::folderIndexPathOfTune(QStringLiteral("/m/a/song.mp3")),
        QStringLiteral("/m/snq/a.snq"));
    EXPECT_EQ(EffectImageStore::folderIndexPathOfTune(QStringLiteral("/song.mp3")), QString());
}

// One index with every path form, equal starts, a blank in a path, lines the reader skips and a
// last line without a line feed.
TEST_F(EffectImageStoreTest, PlayPositionsGiveThePicturesOfTheIndex)
{
    const QString tune = path(QStringLiteral("music/tune.mp3"));
    savePicture(path(QStringLiteral("music/snq/first.png")), 10, 4);
    savePicture(path(QStringLiteral("music/beside.jpg")), 11, 4);
    savePicture(path(QStringLiteral("other/far.png")), 12, 4);
    savePicture(path(QStringLiteral("music/snq/pictures/a b.jpg")), 13, 4);
    savePicture(path(QStringLiteral("music/snq/last.png")), 14, 4);
    writeBytes(path(QStringLiteral("music/snq/tune.snq")),
        "#SNQTVXVGA\n"
        "#SNQINF:0\tfirst.png\n"
        "#SNQINF:30\t../beside.jpg\r\n"
        "#SNQINF:30\t"
            + path(QStringLiteral("other/far.png")).toUtf8()
            + "\n"
              "#SNQINF:x\tbroken.png\n"
              "#SNQINF:45\tmissing.png\n"
              "SNQINF:50\tfirst.png\n"
              "#SNQINF:60\tpictures/a b.jpg\n"
              "#SNQINF:90\tlast.png");

    EffectImageStore store(true);
    store.loadIndex(tune, false);
    const struct {
        int position;
        int width; // 0: no picture
    } forced[] = {
        { -1, 0 },
        { 0, 10 },
        { 29, 10 },
        { 30, 11 },
        { 44, 11 },
        { 59, 11 },
        { 60, 13 },
        { 89, 13 },
        { 90, 14 },
        { 100000, 14 },
    };
    for (const auto& c : forced)
        EXPECT_EQ(widthOf(store.imageAt(c.position, true)), c.width) << "position " << c.position;
    ASSERT_EQ(store.entryCount(), 5);
    EXPECT_EQ(store.entryAt(3).path, QStringLiteral("pictures/a b.jpg"));
    EXPECT_EQ(store.imagePathAt(31), path(QStringLiteral("music/snq/../beside.jpg")));
    EXPECT_EQ(store.imagePathAt(-5), QString());

    // Without force a picture comes only when it changes.
    const struct {
        int position;
        int width;
    } ticks[] = { { 0, 10 }, { 1, 0 }, { 29, 0 }, { 30, 11 }, { 31, 0 }, { 10, 10 }, { 95, 14 }, { 96, 0 } };
    for (const auto& c : ticks)
        EXPECT_EQ(widthOf(store.imageAt(c.position, false)), c.width) << "tick " << c.position;
    // Forced calls leave the current picture alone; loading the same tune again hands it out anew.
    EXPECT_EQ(widthOf(store.imageAt(0, true)), 10);
    EXPECT_EQ(widthOf(store.imageAt(97, false)), 0);
    store.loadIndex(tune, false);
    EXPECT_EQ(widthOf(store.imageAt(97, false)), 14);
    EXPECT_EQ(store.entryCount(), 5); // not read twice
}

TEST_F(EffectImageStoreTest, AnEntryStartingLateShowsNothingBeforeIt)
{
    const QString tune = path(QStringLiteral("t/late.mp3"));
    savePicture(path(QStringLiteral("t/snq/p.png")), 20, 3);
    writeBytes(path(QStringLiteral("t/snq/late.snq")), "#SNQTVXVGA\n#SNQINF:10\tp.png\n");
    EffectImageStore store(true);
    store.loadIndex(tune, true);
    EXPECT_EQ(store.imageAt(0, true), nullptr);
    EXPECT_EQ(store.imageAt(9, false), nullptr);
    EXPECT_EQ(widthOf(store.imageAt(10, false)), 20);
}

TEST_F(EffectImageStoreTest, ATuneWithoutIndexShowsTheFolderIndexOrTheDefaultPicture)
{
    const QString tune = path(QStringLiteral("album/disc/t.mp3"));
    // The folder index sits beside the folder; its relative paths still start at the tune's "snq/".
    savePicture(path(QStringLiteral("album/disc/snq/shared.png")), 30, 3);
    writeBytes(path(QStringLiteral("album/snq/disc.snq")), "#SNQTVXVGA\n#SNQINF:0\tshared.png\n");

    EffectImageStore allowed(true);
    allowed.loadIndex(tune, true);
    EXPECT_EQ(widthOf(allowed.imageAt(5, false)), 30);

    EffectImageStore own(true);
    own.loadIndex(tune, false);
    EXPECT_EQ(widthOf(own.imageAt(5, false)), kDefaultWidth);
    EXPECT_EQ(own.imageAt(6, false), nullptr);
    EXPECT_EQ(widthOf(own.imageAt(6, true)), kDefaultWidth);
    EXPECT_EQ(widthOf(own.noEffectImage()), kNoEffectWidth);
}

// The store of the tune that plays reads nothing while the effect display is off, and reads the
// index once it is on, without waiting for another tune.
TEST_F(EffectImageStoreTest, TheIndexIsReadOnceTheEffectDisplayIsActive)
{
    const QString tune = path(QStringLiteral("g/t.mp3"));
    savePicture(path(QStringLiteral("g/snq/p.png")), 40, 3);
    writeBytes(path(QStringLiteral("g/snq/t.snq")), "#SNQTVXVGA\n#SNQINF:0\tp.png\n");
    bool isActive = false;
    EffectImageStore store(false);
    store.setEffectActiveQuery([&isActive] { return isActive; });
    store.loadIndex(tune, true);
    EXPECT_EQ(widthOf(store.imageAt(0, false)), kDefaultWidth);
    EXPECT_EQ(store.entryCount(), 0);
    isActive = true;
    store.loadIndex(tune, true);
    EXPECT_EQ(widthOf(store.imageAt(0, false)), 40);
}

// The global store follows the player's state: effects on, the playing view shown, display on.
TEST_F(EffectImageStoreTest, TheGlobalStoreReadsWhileTheEffectDisplayIsShown)
{
    const QString tune = path(QStringLiteral("h/t.mp3"));
    savePicture(path(QStringLiteral("h/snq/p.png")), 41, 3);
    writeBytes(path(QStringLiteral("h/snq/t.snq")), "#SNQTVXVGA\n#SNQINF:0\tp.png\n");
    GlobalObj global;
    global.effectOn = true;
    global.currentView = 0;
    EffectImageStore& store = global.effectImages();
    store.loadIndex(tune, true);
    EXPECT_EQ(widthOf(store.imageAt(0, true)), kDefaultWidth);
    global.currentView = 1;
    global.displayOffFlag = 1;
    EXPECT_EQ(widthOf(store.imageAt(0, true)), kDefaultWidth);
    global.displayOffFlag = 0;
    EXPECT_EQ(widthOf(store.imageAt(0, true)), 41);
}

TEST_F(EffectImageStoreTest, PicturesAreLimitedBySizeDepthAndFreeMemory)
{
    savePicture(path(QStringLiteral("s/snq/wide.png")), 1000, 500);
    savePicture(path(QStringLiteral("s/snq/tall.png")), 300, 1300); // area within 640 x 640
    savePicture(path(QStringLiteral("s/snq/line.png")), 900000, 1);
    const struct {
        const char* freeKiB;
        const char* picture;
        bool isAdded;
        int width;
        int height;
    } cases[] = {
        { "5120", "wide.png", true, 640, 320 }, { "3584", "wide.png", true, 320, 160 },
        { "4096", "wide.png", true, 640, 320 }, // exactly 4 MiB is enough for the larger limit
        { "3072", "wide.png", true, 320, 160 }, // exactly 3 MiB is enough to load
        { "3071", "wide.png", false, 0, 0 }, { "5120", "tall.png", true, 300, 1300 },
        { "5120", "line.png", true, 640, 1 }, // never scaled away to nothing
    };
    for (const auto& c : cases) {
        const EnvValue memory("PLATFORM_MEMAVAILABLE_KB", c.freeKiB);
        EffectImageStore store(true);
        store.loadIndex(path(QStringLiteral("s/t.mp3")), false);
        EXPECT_EQ(store.addEntry(7, c.picture), c.isAdded) << c.picture << " at " << c.freeKiB;
        if (!c.isAdded) {
            EXPECT_EQ(store.entryCount(), 0);
            continue;
        }
        ASSERT_EQ(store.entryCount(), 1);
        const QImage& image = store.entryAt(0).image;
        EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.picture << " at " << c.freeKiB;
        EXPECT_LE(image.depth(), 16);
        EXPECT_EQ(store.entryAt(0).start, 7);
        EXPECT_EQ(store.entryAt(0).path, QString::fromLatin1(c.picture));
    }
    EffectImageStore store(true);
    store.loadIndex(path(QStringLiteral("s/t.mp3")), false);
    EXPECT_FALSE(store.addEntry(0, "absent.png"));
    EXPECT_FALSE(store.addEntry(0, "")); // the folder itself
}

// Written for /x/y.mp3 with pictures /x/snq/a.jpg, /x/b.jpg and /z/c.jpg (under the test's
// folder): the three path forms; read back by a fresh store.
TEST_F(EffectImageStoreTest, WrittenIndexUsesThePathFormsAndReadsBack)
{
    QTextCodec* euc = platform::codecForName("EUC-JP");
    ASSERT_NE(euc, nullptr);
    const QString japanese = QStringLiteral("\u7d75.png");
    savePicture(path(QStringLiteral("x/snq/a.jpg")), 50, 2);
    savePicture(path(QStringLiteral("x/b.jpg")), 51, 2);
    savePicture(path(QStringLiteral("z/c.jpg")), 52, 2);
    savePicture(path(QStringLiteral("x/snq/")) + japanese, 53, 2);
    savePicture(path(QStringLiteral("x/snq/tab\there.png")), 54, 2);
    const QString key = path(QStringLiteral("x/y.mp3"));

    EffectImageStore store(true);
    store.loadIndex(key, false);
    ASSERT_TRUE(store.addEntry(0, path(QStringLiteral("x/snq/a.jpg")).toUtf8()));
    ASSERT_TRUE(store.addEntry(10, path(QStringLiteral("x/b.jpg")).toUtf8()));
    ASSERT_TRUE(store.addEntry(20, path(QStringLiteral("z/c.jpg")).toUtf8()));
    ASSERT_TRUE(store.addEntry(30, euc->fromUnicode(japanese)));
    ASSERT_TRUE(store.addEntry(40, "tab\there.png"));
    ASSERT_TRUE(store.saveIndex());
    // A path with a TAB cannot be read back whole: it is left out rather than written broken.
    const QByteArray expected = "#SNQTVXVGA\n#SNQINF:0\ta.jpg\n#SNQINF:10\t../b.jpg\n#SNQINF:20\t"
        + path(QStringLiteral("z/c.jpg")).toUtf8() + "\n#SNQINF:30\t" + euc->fromUnicode(japanese) + "\n";
    EXPECT_EQ(readBytes(path(QStringLiteral("x/snq/y.snq"))), expected);

    EffectImageStore reader(true);
    reader.loadIndex(key, false);
    for (const auto& [position, width] : { std::pair { 0, 50 }, { 10, 51 }, { 20, 52 }, { 35, 53 } })
        EXPECT_EQ(widthOf(reader.imageAt(position, true)), width) << position;

    // Another tune's index names the same pictures: relative paths are resolved first.
    ASSERT_TRUE(reader.writeIndex(path(QStringLiteral("w/v.mp3")), true));
    EffectImageStore other(true);
    other.loadIndex(path(QStringLiteral("w/v.mp3")), false);
    for (const auto& [position, width] : { std::pair { 0, 50 }, { 10, 51 }, { 20, 52 }, { 35, 53 } })
        EXPECT_EQ(widthOf(other.imageAt(position, true)), width) << position;

    // Without force an existing index stays; a failed write keeps the old one.
    writeBytes(path(QStringLiteral("x/snq/y.snq")), "#SNQTVXVGA\n");
    EXPECT_TRUE(reader.writeIndex(key, false));
    EXPECT_EQ(readBytes(path(QStringLiteral("x/snq/y.snq"))), QByteArray("#SNQTVXVGA\n"));
    writeBytes(path(QStringLiteral("blocked/snq")), "a file where the folder would be");
    EXPECT_FALSE(reader.writeIndex(path(QStringLiteral("blocked/t.mp3")), true));
    EXPECT_FALSE(reader.writeIndex(QString(), true));
    EXPECT_FALSE(reader.writeIndex(QStringLiteral("relative.mp3"), true));

    EXPECT_TRUE(reader.removeIndex());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x/snq/y.snq"))));
    EXPECT_FALSE(reader.removeIndex());
}

TEST_F(EffectImageStoreTest, FirstPictureIsAddedReplacedOrPutInFront)
{
    savePicture(path(QStringLiteral("f/snq/one.png")), 60, 2);
    savePicture(path(QStringLiteral("f/snq/two.png")), 61, 2);
    savePicture(path(QStringLiteral("elsewhere/three.png")), 62, 2);
    EffectImageStore store(true);
    store.loadIndex(path(QStringLiteral("f/t.mp3")), false);
    EXPECT_EQ(store.relativeToSnqDir(path(QStringLiteral("f/snq/one.png"))), QStringLiteral("one.png"));
    EXPECT_EQ(store.relativeToSnqDir(QStringLiteral("/else/one.png")), QStringLiteral("/else/one.png"));

    ASSERT_TRUE(store.setFirstImage(path(QStringLiteral("f/snq/one.png")), 5));
    ASSERT_EQ(store.entryCount(), 1);
    EXPECT_EQ(store.entryAt(0).path, QStringLiteral("one.png"));
    // The first entry starts at 5: a picture at 0 goes in front.
    ASSERT_TRUE(store.setFirstImage(path(QStringLiteral("f/snq/two.png")), 0));
    ASSERT_EQ(store.entryCount(), 2);
    EXPECT_EQ(store.entryAt(0).image.width(), 61);
    // Now the first starts at 0: it is replaced.
    ASSERT_TRUE(store.setFirstImage(path(QStringLiteral("elsewhere/three.png")), 0));
    ASSERT_EQ(store.entryCount(), 2);
    EXPECT_EQ(store.entryAt(0).image.width(), 62);
    EXPECT_EQ(store.entryAt(0).path, path(QStringLiteral("elsewhere/three.png")));
    EXPECT_EQ(store.entryAt(0).start, 0);
    EXPECT_FALSE(store.setFirstImage(path(QStringLiteral("f/snq/none.png")), 0));
    EXPECT_EQ(store.entryCount(), 2);
}

// A view keeps drawing the picture it was handed until it gets another: a new tune, the index's
// own pictures or the no-effect picture never free it under the view.
TEST_F(EffectImageStoreTest, AShownPictureStaysValid)
{
    savePicture(path(QStringLiteral("k/snq/p.png")), 70, 2);
    writeBytes(path(QStringLiteral("k/snq/a.snq")), "#SNQTVXVGA\n#SNQINF:0\tp.png\n");
    EffectImageStore store(true);
    store.loadIndex(path(QStringLiteral("k/a.mp3")), false);
    const QImage* shown = store.imageAt(0, false);
    ASSERT_EQ(widthOf(shown), 70);
    const QImage* forced = store.imageAt(0, true);
    store.loadIndex(path(QStringLiteral("k/b.mp3")), false); // another tune: the list is emptied
    EXPECT_EQ(shown->width(), 70);
    EXPECT_EQ(forced->width(), 70);
    const QImage* defaultShown = store.imageAt(0, false);
    ASSERT_EQ(widthOf(defaultShown), kDefaultWidth);
    EXPECT_EQ(forced->width(), 70); // the forced one is still out
    EXPECT_EQ(widthOf(store.imageAt(0, true)), kDefaultWidth);

    // The default picture is shown: the no-effect picture and a first picture of the tune's own
    // do not take it away.
    EXPECT_EQ(widthOf(store.noEffectImage()), kNoEffectWidth);
    EXPECT_EQ(defaultShown->width(), kDefaultWidth);
    ASSERT_TRUE(store.setFirstImage(path(QStringLiteral("k/snq/p.png")), 0));
    EXPECT_EQ(defaultShown->width(), kDefaultWidth);
    EXPECT_EQ(widthOf(store.imageAt(0, false)), 70);
}

} // namespace

// A save of a tune's index cut short leaves "<index>.XXXXXX" beside it; the next loading of the
// tune removes it, and nothing else: not another tune's, nor a copy the user keeps.
TEST_F(EffectImageStoreTest, AnIndexSaveCutShortLeavesNothingOnceTheTuneComesAgain)
{
    const QStringList left { QStringLiteral("x/snq/y.snq.Ab3dE9"), QStringLiteral("x/snq/y.snq.QQ12zz") };
    const QStringList kept { QStringLiteral("x/snq/y.snq"), QStringLiteral("x/snq/y.snq.broken"),
        QStringLiteral("x/snq/z.snq.Ab3dE9"), QStringLiteral("x/snq/y.snq.Ab3dE") };
    for (const QString& name : left + kept)
        writeBytes(path(name), "#SNQTVXVGA\n");

    EffectImageStore store(true);
    store.loadIndex(path(QStringLiteral("x/y.mp3")), false);
    for (const QString& name : left)
        EXPECT_FALSE(QFileInfo::exists(path(name))) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFileInfo::exists(path(name))) << name.toStdString();
}
