// Plug-in loading and decoder lookup, with fixture plug-ins copied into a temporary plug-in
// folder, and with the real MP3 decoder plug-in when the build made it.
#include "player/core/PluginManager.h"

#include "player/core/FileReader.h"
#include "tests/support/player/CoreTestSupport.h"
#include "plugins/api/TuneDeckDecoder.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Builds plug-in managers over a folder that each test fills itself, then checks what was loaded,
// which decoder an extension finds and what was logged. Constructing a manager already scans its
// folder, so libraries are installed first, and later changes need loadPlugins(). The message
// handler collects log lines in the two global lists, which SetUp() empties for each test. Other
// tests follow the decoder mutex and the file reader table, whose plain functions reach a reader
// shared outside any one manager object.
QStringList debugLines;
// Every line with its level and category, as "debug lumen.player: TEXT".
QStringList loggedLines;

// Qt takes a plain function pointer here, which can't carry a fixture object, so the lines go to
// globals. The three-argument arg() fills all places in one pass, so a "%1" inside a logged text
// stays as it is.
void captureDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    debugLines << text;
    const char* level = type == QtDebugMsg ? "debug" : type == QtWarningMsg ? "warning" : "other";
    loggedLines
        << QStringLiteral("%1 %2: %3").arg(QLatin1String(level), QLatin1String(context.category), text);
}

class PluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        debugLines.clear();
        loggedLines.clear();
        // Turns the category's debug lines on, since several tests look for them. A test that
        // wants them hidden resets the rules itself.
        QLoggingCategory::setFilterRules(QStringLiteral("lumen.player.debug=true"));
        previous = qInstallMessageHandler(captureDebug);
    }
    void TearDown() override
    {
        // The handler and the filter rules are process-wide, so both are put back or they would
        // leak into the next test.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }

    // Copies fixture libraries into the plug-in folder under new names.
    void install(const char* fixture, const QString& name)
    {
        // The new name matters: it decides the load order and appears in the log lines. A failed
        // ASSERT leaves only this helper, with the test marked as failed.
        const QString from = QStringLiteral(FIXTURE_PLUGIN_DIR "/lib%1.so").arg(QLatin1String(fixture));
        ASSERT_TRUE(QFile::copy(from, folder.path() + QLatin1Char('/') + name)) << from.toStdString();
    }
    void touch(const QString& name)
    {
        QFile file(folder.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    static MediaInfo tune(const char* path)
    {
        // QFileInfo accepts a path to nothing, so the lookups can be tried by name without any
        // file on disk.
        MediaInfo info;
        info.fileInfo = QFileInfo(QString::fromUtf8(path));
        return info;
    }

    // GoogleTest builds a new fixture object for each test, so every test starts with an empty
    // folder, which is deleted with its contents afterwards.
    QTemporaryDir folder;
    QtMessageHandler previous = nullptr;
};

TEST_F(PluginManagerTest, LoadsDecodersAndSkinsSkipsJunkAndLaterExtensionsShadow)
{
    install("fixture_deca", QStringLiteral("libAlpha.so")); // "tst;;abc"
    install("fixture_decb", QStringLiteral("libbeta.so")); // "abc"
    install("fixture_skin", QStringLiteral("libskin.so"));
    install("fixture_junk", QStringLiteral("libjunk.so"));
    touch(QStringLiteral("libempty.so")); // not a library at all
    touch(QStringLiteral("notes.txt"));
    PluginManager manager(folder.path());

    EXPECT_EQ(manager.decoderLibraries(),
        (QStringList {
            folder.path() + QStringLiteral("/libAlpha.so"), folder.path() + QStringLiteral("/libbeta.so") }));
    EXPECT_EQ(manager.skinLibraries(), QStringList { folder.path() + QStringLiteral("/libskin.so") });
    // "tst;;abc" and "abc" together give two entries: the empty middle part is dropped and the
    // shared "abc" is listed once.
    EXPECT_EQ(manager.supportedExtensions(), (QStringList { QStringLiteral("abc"), QStringLiteral("tst") }));
    ASSERT_NE(manager.currentDecoder(), nullptr);
    // The first decoder is the current one after loading, even though the second takes over "abc".
    EXPECT_STREQ(manager.currentDecoder()->pluginName(), "decA");
    EXPECT_NE(manager.currentSkin(), nullptr);
    // "abc" of the later library (by case-insensitive name) wins.
    EXPECT_STREQ(manager.decoderForExtension(QStringLiteral("abc"))->pluginName(), "decB");
    EXPECT_STREQ(manager.decoderForExtension(QStringLiteral("TST"))->pluginName(), "decA");

    EXPECT_TRUE(
        debugLines.contains(QStringLiteral("loading decoder: %1/libAlpha.so for [tst]").arg(folder.path())));
    // Both failures give the same line, with the bare file name instead of the full path. Neither
    // stops the other libraries from loading.
    EXPECT_TRUE(debugLines.contains(QStringLiteral("Error: load plugin fail! (libjunk.so)")));
    EXPECT_TRUE(debugLines.contains(QStringLiteral("Error: load plugin fail! (libempty.so)")));
    EXPECT_FALSE(debugLines.contains(QStringLiteral("No music decoder found")));
}

TEST_F(PluginManagerTest, LookupsUseTheLowerCaseExtension)
{
    install("fixture_deca", QStringLiteral("libdecA.so"));
    PluginManager manager(folder.path());
    EXPECT_TRUE(manager.isSupportedExtension(QStringLiteral("TST")));
    EXPECT_TRUE(manager.isSupportedExtension(QStringLiteral("abc")));
    // An empty extension must not match, even though this decoder's list has an empty part between
    // its semicolons.
    EXPECT_FALSE(manager.isSupportedExtension(QString()));
    EXPECT_FALSE(manager.isSupportedExtension(QStringLiteral("zz")));

    MediaInfo upper = tune("/m/Song.TST");
    EXPECT_TRUE(manager.getMediaInformation(upper, false));
    EXPECT_EQ(upper.title, QStringLiteral("decA"));
    EXPECT_EQ(upper.playTime, 42);

    MediaInfo unknown = tune("/m/readme.zz");
    CodecInfo codec;
    EXPECT_FALSE(manager.getCodecInformation(unknown, codec, true));
    EXPECT_TRUE(unknown.title.isEmpty());
    // A failed information call leaves the current decoder in place, whereas the failed
    // selectDecoder() below clears it.
    EXPECT_NE(manager.currentDecoder(), nullptr);
    EXPECT_FALSE(manager.selectDecoder(unknown));
    EXPECT_EQ(manager.currentDecoder(), nullptr);

    // Only the part after the last dot counts, so "a.b.abc" is looked up as "abc". The current
    // decoder is null at this point, so the successful call itself must set it again.
    MediaInfo known = tune("/m/a.b.abc");
    EXPECT_TRUE(manager.getCodecInformation(known, codec, true));
    EXPECT_EQ(codec.frequency, 8000);
    EXPECT_NE(manager.currentDecoder(), nullptr);
    // The whole name equals a known extension, but without a dot there is no suffix and so no
    // decoder.
    MediaInfo noSuffix = tune("/m/abc");
    EXPECT_FALSE(manager.selectDecoder(noSuffix));

    // With the engine's mutex set, an information call waits while the audio thread holds it.
    std::mutex decoderMutex;
    manager.setDecoderMutex(&decoderMutex);
    // With the mutex free the call goes through. It must also release the mutex on return, or the
    // lock() below would never get it.
    EXPECT_TRUE(manager.getMediaInformation(upper, false));
    decoderMutex.lock();
    std::atomic<bool> isDone { false };
    // The call needs its own thread: std::mutex is not recursive, so calling from here while
    // holding it would block for good.
    std::thread caller([&] {
        MediaInfo other = tune("/m/x.tst");
        manager.getMediaInformation(other, false);
        isDone = true;
    });
    EXPECT_FALSE(isDone.load());
    // Unlock comes before join(), since the caller can't finish while the mutex is held and join()
    // would wait forever.
    decoderMutex.unlock();
    caller.join();
    EXPECT_TRUE(isDone.load());
    // The mutex is declared after the manager and so is destroyed first; the manager must not keep
    // a pointer to it.
    manager.setDecoderMutex(nullptr);
}

TEST_F(PluginManagerTest, MissingFolderLoadsNothing)
{
    PluginManager manager(folder.path() + QStringLiteral("/none"));
    EXPECT_EQ(manager.currentDecoder(), nullptr);
    EXPECT_EQ(manager.currentSkin(), nullptr);
    EXPECT_TRUE(manager.supportedExtensions().isEmpty());
    EXPECT_TRUE(debugLines.contains(QStringLiteral("No music decoder found")));
    EXPECT_TRUE(debugLines.contains(QStringLiteral("No skin library found")));
    // The table exists even though no plug-in was found and no reader was set.
    const FileReaderCallback* callbacks = manager.fileReaderCallback();
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->start, &fileReaderStart);
    EXPECT_EQ(callbacks->seek, &fileReaderSeek);
    // Without a reader the table answers safely.
    char byte = 0;
    EXPECT_FALSE(callbacks->start(nullptr));
    EXPECT_EQ(callbacks->read(&byte, 1), 0);
    EXPECT_TRUE(callbacks->atEnd());
}

// The table serves the reader of the manager that was given one, until that manager goes; a
// manager that never served leaves the serving one alone.
TEST_F(PluginManagerTest, TableServesTheGivenReaderUntilItsManagerGoes)
{
    QFile tune(folder.path() + QStringLiteral("/tune.bin"));
    ASSERT_TRUE(tune.open(QIODevice::WriteOnly));
    tune.write("0123456789");
    // Closing flushes the ten bytes to disk and leaves the object closed for start().
    tune.close();
    FileReader reader;
    reader.setConfiguredBufferSize(32768);
    reader.setPacing(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
    // Held by pointer so that the test can end the manager below while the reader and the tune are
    // still alive.
    auto serving = std::make_unique<PluginManager>(folder.path());
    serving->setFileReader(&reader);
    // This second manager is created, given no reader and destroyed within one statement. The
    // reads below would fail if any of that took the reader away from the first.
    PluginManager(folder.path() + QStringLiteral("/none")).setFileReader(nullptr);

    const FileReaderCallback* table = serving->fileReaderCallback();
    ASSERT_TRUE(table->start(&tune));
    char bytes[16] = {};
    // Sixteen bytes are asked for and ten exist, so the count is 10 and only that many are
    // compared.
    EXPECT_EQ(table->read(bytes, sizeof bytes), 10);
    EXPECT_EQ(QByteArray(bytes, 10), QByteArray("0123456789"));
    EXPECT_TRUE(table->atEnd());
    table->stop();

    // Destroying the manager must detach the reader, although the reader itself lives on. The
    // plain functions are called directly, since the table was obtained from the manager that is
    // now gone.
    serving.reset();
    char byte = 0;
    EXPECT_FALSE(fileReaderStart(&tune));
    EXPECT_EQ(fileReaderRead(&byte, 1), 0);
    EXPECT_TRUE(fileReaderAtEnd());
}

// Loading is traced on request only; what is wrong with the folder is always told. The player's
// lines all go to its category.
TEST_F(PluginManagerTest, TraceLinesAreShownOnlyWhenAskedFor)
{
    install("fixture_deca", QStringLiteral("libAlpha.so"));
    install("fixture_junk", QStringLiteral("libjunk.so"));
    const QString loaded
        = QStringLiteral("debug lumen.player: loading decoder: %1/libAlpha.so for [tst]").arg(folder.path());
    const QString junk = QStringLiteral("warning lumen.player: Error: load plugin fail! (libjunk.so)");
    const QString noSkin = QStringLiteral("debug lumen.player: No skin library found");

    // Drops the rule made by SetUp(), so the debug lines are filtered out before they reach the
    // handler.
    QLoggingCategory::setFilterRules(QString());
    {
        PluginManager quiet(folder.path());
    }
    // Comparing the whole list proves that neither the loaded decoder nor the missing skin was
    // mentioned.
    EXPECT_EQ(loggedLines, QStringList { junk });

    loggedLines.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("lumen.player.debug=true"));
    {
        PluginManager traced(folder.path());
    }
    EXPECT_TRUE(loggedLines.contains(loaded)) << loggedLines.join('\n').toStdString();
    EXPECT_TRUE(loggedLines.contains(junk));
    EXPECT_TRUE(loggedLines.contains(noSkin));

    // With no decoder at all nothing can play: that is a warning too.
    loggedLines.clear();
    QLoggingCategory::setFilterRules(QString());
    {
        PluginManager empty(folder.path() + QStringLiteral("/none"));
    }
    // The missing folder lacks a skin too, but that is only a debug line, so exactly one line is
    // left.
    EXPECT_EQ(loggedLines, QStringList { QStringLiteral("warning lumen.player: No music decoder found") });
}

TEST_F(PluginManagerTest, ReloadKeepsOnlyWhatIsThereNow)
{
    install("fixture_deca", QStringLiteral("libdecA.so"));
    PluginManager manager(folder.path());
    ASSERT_TRUE(manager.isSupportedExtension(QStringLiteral("tst")));
    // The manager still lists "tst" from its first scan; only the reload below may drop it.
    ASSERT_TRUE(QFile::remove(folder.path() + QStringLiteral("/libdecA.so")));
    install("fixture_decb", QStringLiteral("libdecB.so"));
    manager.loadPlugins();
    // Both fixtures offer "abc", so "tst" is the extension that shows the old decoder has gone.
    EXPECT_FALSE(manager.isSupportedExtension(QStringLiteral("tst")));
    EXPECT_TRUE(manager.isSupportedExtension(QStringLiteral("abc")));
}

TEST_F(PluginManagerTest, RealMp3DecoderIsFoundByItsExtension)
{
    const QString dir = qEnvironmentVariable("LUMEN_BINARY_DIR") + QStringLiteral("/bin/plugins/music");
    if (!QFile::exists(dir + QStringLiteral("/libvxippplugin.so")))
        GTEST_SKIP() << "libvxippplugin.so was not built";
    PluginManager manager(dir);
    EXPECT_TRUE(manager.isSupportedExtension(QStringLiteral("MP3")));
    ASSERT_NE(manager.decoderForExtension(QStringLiteral("mp3")), nullptr);
    EXPECT_TRUE(
        debugLines.contains(QStringLiteral("loading decoder: %1/libvxippplugin.so for [mp3]").arg(dir)));
    // The extension is known, as checked above, so the failure here comes from the file and not
    // from the lookup.
    MediaInfo missing = tune("/no/such/file.mp3");
    CodecInfo codec;
    EXPECT_FALSE(manager.getCodecInformation(missing, codec, true));
}

} // namespace
