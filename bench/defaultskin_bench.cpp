// The default skin's drawing cost at scale 2 (a 640 x 480 screen, effect image and upcoming
// titles shown): one full redraw of the playing area and the control panel, and the drawing of
// one second of playback (ten steps of the scrolling tune text, the panel's play time and the
// progress knob), reported as the percentage of one core ("core_percent") that second costs.
#include "plugins/api/MediaInfo.h"
#include "plugins/defaultskin/DefaultSkin.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

const QSize kScreen(640, 480);

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Pixmaps and fonts need the application, made once and kept to the end.
bool makeApplication()
{
    static int argc = 1;
    static char name[] = "defaultskin_bench";
    static char* argv[] = { name, nullptr };
    // The drawing needs no screen: run headless unless the caller picked a platform.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return app != nullptr;
}

struct Screen {
    Screen()
    {
        skin.setEffectMode(true, true, true);
        skin.setWindowRect(0, kScreen, kScreen);
        const int panelHeight = skinlayout::kPanelHeight * skin.scale();
        area = QPixmap(kScreen.width(), kScreen.height() - panelHeight);
        panel = QPixmap(kScreen.width(), panelHeight);
        picture = QImage(160, 120, QImage::Format_RGB32);
        picture.fill(qRgb(90, 120, 200));
        media.fileInfo = QFileInfo(QStringLiteral("/music/a.mp3"));
        media.title = QStringLiteral("夜明けの海辺で聴く静かな歌");
        media.artist = QStringLiteral("青い月の楽団");
        media.album = QStringLiteral("Harbour Lights");
        music.rate = 3;
        music.comment = QStringLiteral("好きな曲");
    }

    void fullRedraw()
    {
        QRegion region;
        int scroll = 0;
        skin.drawBackground(&area, 0);
        skin.drawBackground(&panel, 1);
        skin.drawPlayIndex(&area, 0, 120, 41, region);
        skin.drawMediaInfo(&area, 0, media, codec, scroll, region, &music, true);
        skin.drawPlayTime(&area, 0, 245, 75, region);
        skin.drawNextFile(&area, 0, region, upcoming, true, true, 0);
        skin.drawEffectImage(&area, 0, &picture, region, media);
        skin.drawPlayMode(&panel, 1, 1, 3, region);
        for (int id = 0; id < 10; ++id)
            skin.drawButton(&panel, 1, id, false, region);
        skin.drawMediaInfo(&panel, 1, media, codec, scroll, region, &music, true);
        skin.drawPlayTime(&panel, 1, 245, 75, region);
        skin.drawVolume(&panel, 1, 60, region);
    }

    bool hasApplication = makeApplication();
    DefaultSkin skin;
    QPixmap area;
    QPixmap panel;
    QImage picture;
    MediaInfo media;
    CodecInfo codec;
    MusicInfo music;
    const QStringList upcoming = { QStringLiteral("春の雨\t4"), QStringLiteral("Morning Train\t9"),
        QStringLiteral("星降る夜に\t2") };
};

void BM_FullRedrawAtScale2(benchmark::State& state)
{
    Screen screen;
    for (auto _ : state)
        screen.fullRedraw();
}
BENCHMARK(BM_FullRedrawAtScale2)->Unit(benchmark::kMicrosecond);

void BM_OneSecondOfPlaybackAtScale2(benchmark::State& state)
{
    Screen screen;
    screen.fullRedraw();
    int elapsed = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        QRegion region;
        for (int step = 0; step < 10; ++step)
            screen.skin.drawMediaInfoTimer(&screen.panel, 1, region);
        screen.skin.drawPlayTime(&screen.panel, 1, 245, elapsed % 245, region);
        screen.skin.drawPlayTime(&screen.area, 0, 245, elapsed % 245, region);
        ++elapsed;
    }
    // Each iteration draws one second of playback: its CPU seconds are the share of one core.
    const double cpuPerSecond = (processCpuSeconds() - cpuBefore) / double(state.iterations());
    state.counters["core_percent"] = 100.0 * cpuPerSecond;
}
BENCHMARK(BM_OneSecondOfPlaybackAtScale2)->Unit(benchmark::kMicrosecond);

} // namespace
