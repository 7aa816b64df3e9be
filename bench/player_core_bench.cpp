// Playback cost: CPU time of the whole player core (engine, audio thread, read-ahead thread, MP3
// plug-in) per second of audio, playing a 320 kbit/s tune through the WAV backend as fast as it
// goes. The tune is made at start with Debian's sox and lame; the plug-in is taken from the build's
// bin/plugins/music.
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/FileListSelector.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "player/core/PlayerTypes.h"
#include "player/core/FileReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

namespace {

// Makes a noise tune, builds a player around it by hand and plays it to the end in each iteration.
// The setup runs outside the timed loop, and the tune's length in seconds serves as the audio time
// for both counters. CPU time is read for the whole process just before the play command and again
// once the state is stopped, so work done on other threads counts too.
constexpr int kTuneSeconds = 20;

// Sums all threads of this process but not child processes; 2 s and 500,000,000 ns give 2.5.
double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void BM_PlayMp3Through320kWav(benchmark::State& state)
{
    // Static because QCoreApplication keeps a reference to argc and uses argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "player_core_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    const QString plugins = QCoreApplication::applicationDirPath() + "/../bin/plugins/music";
    const QString sox = QStandardPaths::findExecutable("sox");
    const QString lame = QStandardPaths::findExecutable("lame");
    if (!QFile::exists(plugins + "/libvxippplugin.so") || sox.isEmpty() || lame.isEmpty()) {
        state.SkipWithError("needs the MP3 plug-in, sox and lame");
        return;
    }
    QTemporaryDir dir;
    const QString wav = dir.filePath("tune.wav");
    const QString mp3 = dir.filePath("tune.mp3");
    QProcess::execute(sox,
        { "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", QString::number(kTuneSeconds),
            "pinknoise", "vol", "0.3" });
    // execute() waits for the tool to end, so the WAV is finished before lame reads it.
    QProcess::execute(lame, { "--quiet", "-b", "320", "--cbr", wav, mp3 });
    if (!QFile::exists(mp3)) {
        state.SkipWithError("could not make the tune");
        return;
    }
    // Set before the player objects are built, so that they find these values in the environment.
    setenv("HOME", dir.path().toLocal8Bit().constData(), 1);
    setenv("PLATFORM_AUDIO", ("wav:" + dir.filePath("out.wav") + ",fast").toLocal8Bit().constData(), 1);

    auto global = std::make_unique<GlobalObj>();
    global->setEventMsg(std::make_unique<EventMsg>(*global));
    global->setPluginManager(std::make_unique<PluginManager>(plugins));
    global->setPlayQueue(std::make_unique<PlayQueue>(*global));
    global->setFileReader(std::make_unique<FileReader>());
    FileListSelector browser;
    browser.files = { mp3 };
    global->mediaSelector = &browser;
    auto engine = std::make_unique<PlayControl>(*global);

    double cpuSeconds = 0;
    double audioSeconds = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        engine->control(CmdPlaySelection);
        // The sleep keeps this polling from adding much CPU time to the figure; it can lengthen
        // the wall time by about 5 ms.
        while (global->playState != PlayStateStopped) {
            app->processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        cpuSeconds += processCpuSeconds() - before;
        audioSeconds += kTuneSeconds;
    }
    // Three iterations make 60 s of audio; 0.6 s of CPU would give 10 ms here and 100 below.
    state.counters["cpu_ms_per_audio_s"]
        = benchmark::Counter(audioSeconds > 0 ? 1000 * cpuSeconds / audioSeconds : 0);
    state.counters["times_real_time"]
        = benchmark::Counter(cpuSeconds > 0 ? audioSeconds / cpuSeconds : 0); // audio seconds per CPU second

    // The engine refers to *global, so it goes first; the pointer to the local browser is cleared
    // before global is destroyed.
    engine.reset();
    global->mediaSelector = nullptr;
    global.reset();
}

BENCHMARK(BM_PlayMp3Through320kWav)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
