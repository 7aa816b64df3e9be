// The real MP3 decoder inside the playback engine and its threads (the audio thread decodes, the
// read-ahead thread feeds the file): what reaches the output equals a direct decode through the
// plug-in, for a 44.1 kHz stereo tune and a 22.05 kHz mono one in a row, while the Qt thread keeps
// asking the same plug-in about tunes as the browser does. Part of the ThreadSanitizer run.
#include "Mp3Fixtures.h"
#include "tests/support/player/EngineFixture.h"

#include "plugins/api/MediaInfo.h"
#include "plugins/api/TuneDeckDecoder.h"
#include "tests/support/plugins/DecodeAll.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <mutex>

namespace {

class Mp3EngineTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        const QString built
            = qEnvironmentVariable("LUMEN_BINARY_DIR") + "/bin/plugins/music/libvxippplugin.so";
        if (!QFile::exists(built) || !mp3test::toolsAvailable())
            GTEST_SKIP() << "no MP3 plug-in, sox or lame";
        const QString plugins = dir.filePath("install/plugins/music");
        ASSERT_TRUE(QDir().mkpath(plugins));
        ASSERT_TRUE(QFile::link(built, plugins + "/libvxippplugin.so"));
        global->setPluginManager(std::make_unique<PluginManager>(plugins));
        decoder = global->pluginManager()->decoderForExtension("mp3");
        ASSERT_NE(decoder, nullptr);
    }

    // Stereo frames as the decoder delivers them, read without the engine.
    std::vector<int16_t> directDecode(const QString& path)
    {
        if (!decoder->open(path, nullptr))
            return {};
        const std::vector<int16_t> all = decodertest::decodeAll(*decoder, 1000);
        decoder->close();
        return all;
    }

    TuneDeckDecoder* decoder = nullptr;
};

TEST_F(Mp3EngineTest, PlayedPcmEqualsTheDirectDecodeWhileTheBrowserAsks)
{
    const QString stereo = mp3test::encode("engine_stereo44", 44100, 2,
        { "synth", "3", "pinknoise", "vol", "0.4", "synth", "3", "sine", "mix", "200-4000" },
        { "-b", "128" });
    const QString mono = mp3test::encode("engine_mono22", 22050, 1,
        { "synth", "2", "sine", "300-3000", "vol", "0.5" }, { "-b", "48", "-m", "m" });
    ASSERT_FALSE(stereo.isEmpty());
    ASSERT_FALSE(mono.isEmpty());
    const std::vector<int16_t> expectedStereo = directDecode(stereo);
    const std::vector<int16_t> expectedMono = directDecode(mono);
    ASSERT_GT(expectedStereo.size(), size_t(2 * 44100 * 2));
    ASSERT_GT(expectedMono.size(), size_t(2 * 22050));

    play({ stereo, mono });
    ASSERT_EQ(state(), PlayStatePlaying);
    int queries = 0;
    runUntil([&] {
        // The browser's information query goes through the plug-in's second stream, under the
        // engine's decoder lock like every decoder call from the Qt thread.
        MediaInfo info;
        info.fileInfo = QFileInfo(queries % 2 ? stereo : mono);
        CodecInfo codec;
        {
            std::lock_guard<std::mutex> lock(engine->decoderMutex());
            EXPECT_TRUE(decoder->getCodecInformation(info, codec));
        }
        EXPECT_EQ(codec.frequency, queries % 2 ? 44100 : 22050);
        ++queries;
        return stopped();
    });
    EXPECT_GT(queries, 1);
    int rateStereo = 0;
    int rateMono = 0;
    EXPECT_TRUE(enginetest::wavSamples(wavFile(1), &rateStereo) == expectedStereo);
    EXPECT_TRUE(enginetest::wavSamples(wavFile(2), &rateMono) == expectedMono);
    EXPECT_EQ(rateStereo, 44100);
    EXPECT_EQ(rateMono, 22050);
    EXPECT_TRUE(shownMessages().empty());
}

} // namespace
