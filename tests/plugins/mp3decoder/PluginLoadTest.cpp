// The built plug-in library as the player meets it: loaded with QLibrary, entered through
// ucm_instantiate, asked for its interfaces, and played through the FileReaderCallback table.
#include "plugins/api/MediaInfo.h"
#include "plugins/api/MusicPluginInterface.h"
#include "plugins/api/MusicSkinPluginInterface.h"
#include "plugins/api/PluginEntry.h"
#include "plugins/api/TuneDeckDecoder.h"
#include "tests/support/plugins/DecodeAll.h"

#include "Mp3Fixtures.h"

#include <QLibrary>

#include <gtest/gtest.h>

using namespace mp3test;

namespace {

// An unset LUMEN_BINARY_DIR gives an empty prefix, so the path becomes
// /bin/plugins/music/libvxippplugin.so and SetUp fails at the load.
QString pluginPath()
{
    return QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + "/bin/plugins/music/libvxippplugin.so";
}

class PluginLoad : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests call instantiate without
    // checking the pointer again.
    void SetUp() override
    {
        library.setFileName(pluginPath());
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        instantiate = reinterpret_cast<UcmInstantiateFunction>(library.resolve(PluginEntrySymbol));
        ASSERT_NE(instantiate, nullptr);
    }
    // Destroying a QLibrary does not unload the library, and nothing here calls unload, so the
    // plug-in's code stays mapped after each test.
    QLibrary library;
    UcmInstantiateFunction instantiate = nullptr;
};

TEST_F(PluginLoad, AnswersItsInterfacesAndCountsReferences)
{
    QUnknownInterface* unknown = instantiate();
    ASSERT_NE(unknown, nullptr);
    // A fresh object holds the one reference ucm_instantiate took: addRef returns the count before.
    EXPECT_EQ(unknown->addRef(), 1u);
    // release returns the count after the call: it went 1, 2, 1, and both calls answer 1.
    EXPECT_EQ(unknown->release(), 1u);

    struct Case {
        const char* name;
        QUuid id;
        long status;
        bool counts;
    };
    const Case cases[] = {
        { "base", IID_QUnknown, QueryInterfaceSupported, true },
        { "decoder plug-in", IID_MusicPlugin, QueryInterfaceSupported, true },
        { "skin plug-in", IID_MusicSkinPlugin, QueryInterfaceNotSupported, false },
        { "unknown", QUuid::fromString(QLatin1String("{00000000-1111-2222-3333-444444444444}")),
            QueryInterfaceNotSupported, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The junk start value proves that a refused query writes nullptr itself; a pointer that
        // began as null would pass untouched.
        QUnknownInterface* out = reinterpret_cast<QUnknownInterface*>(0x1);
        EXPECT_EQ(unknown->queryInterface(c.id, &out), c.status);
        // A granted query hands back the same object with one more reference, so the count is 2
        // and this release brings it to 1.
        if (c.counts) {
            EXPECT_EQ(out, unknown);
            EXPECT_EQ(unknown->release(), 1u);
        } else {
            EXPECT_EQ(out, nullptr);
        }
        // Still 1 before the call, so neither branch left a reference behind; a leaked one would
        // make addRef answer 2.
        EXPECT_EQ(unknown->addRef(), 1u);
        unknown->release();
    }

    QUnknownInterface* iface = nullptr;
    ASSERT_EQ(unknown->queryInterface(IID_MusicPlugin, &iface), QueryInterfaceSupported);
    auto* plugin = static_cast<MusicPluginInterface*>(iface);
    TuneDeckDecoder* decoder = plugin->decoder();
    ASSERT_NE(decoder, nullptr);
    // Asking twice gives one decoder. It belongs to the plug-in object, so the test never deletes
    // it.
    EXPECT_EQ(plugin->decoder(), decoder);
    EXPECT_STREQ(decoder->pluginName(), "IppMp3Decoder");
    EXPECT_EQ(decoder->pluginVersion(), 1.0);
    EXPECT_EQ(decoder->getSupportedExt(), "mp3");
    EXPECT_EQ(plugin->release(), 1u);
    // The last release deletes the object and its decoder (the leak checker sees the rest).
    EXPECT_EQ(unknown->release(), 0u);
}

TEST_F(PluginLoad, PlaysThroughTheReaderTable)
{
    // This comes before encode, which needs the tools to write the fixture.
    if (!toolsAvailable())
        GTEST_SKIP() << "sox and lame are needed to make the fixtures";
    const QString path = encode("load_cbr", 44100, 2, mixedSignal(1), { "-b", "128", "--cbr", "-t" });
    QUnknownInterface* unknown = instantiate();
    QUnknownInterface* iface = nullptr;
    ASSERT_EQ(unknown->queryInterface(IID_MusicPlugin, &iface), QueryInterfaceSupported);
    TuneDeckDecoder* decoder = static_cast<MusicPluginInterface*>(iface)->decoder();

    MediaInfo info;
    info.fileInfo = QFileInfo(path);
    CodecInfo codec;
    ASSERT_TRUE(decoder->getCodecInformation(info, codec));
    EXPECT_EQ(codec.frequency, 44100);

    // The reader is one shared instance, so counts from earlier use must be cleared before open
    // for the exact numbers below to hold.
    RecordingReader::instance().reset();
    ASSERT_TRUE(decoder->open(path, RecordingReader::table()));
    EXPECT_TRUE(decoder->isOpen());
    EXPECT_EQ(RecordingReader::instance().starts, 1);
    // readSamples counts samples per channel, so 4608 stereo samples need 9216 shorts.
    std::vector<short> buffer(2 * 4608);
    long got = 0;
    ASSERT_TRUE(decoder->readSamples(buffer.data(), 4608, got));
    EXPECT_EQ(got, 4608);
    decoder->setCurTime(1);
    // At 128 kbit/s one second takes 128000 / 8 = 16000 bytes, which is 128 * 125. Comparing the
    // whole list also shows that open and readSamples recorded no seek of their own.
    EXPECT_EQ(RecordingReader::instance().seeks, std::vector<long> { 128 * 125 });
    EXPECT_GT(decodertest::decodeAll(*decoder, 4608).size(), 0u);
    decoder->close();
    EXPECT_EQ(RecordingReader::instance().stops, 1);
    // Two references are held, one from instantiate and one from the query. The second release
    // deletes the object, and decoder dangles from then on.
    iface->release();
    EXPECT_EQ(unknown->release(), 0u);
}

} // namespace
