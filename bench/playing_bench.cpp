// CPU time of the playing screen (playing view above its control strip), offscreen at the
// handheld's landscape size: one second of playback is one play-time event to both widgets, ten
// steps of the scrolling title and one check for a new effect picture, each drawn by the skin
// and put on the screen. The peer is one core: "core_percent" is the CPU time of a second of
// playback as a share of a second (goal below 1). A second benchmark times one full redraw of
// both widgets at scale 2, at the handheld's size and at twice it. The skin is the build's skin plug-in when
// one is loaded, else a skin that paints plain boxes and texts; the label says which.
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "player/ui/playing/AudioWidget.h"
#include "player/ui/playing/PanelWidget.h"
#include "player/ui/playing/PlayingSkin.h"
#include "tests/support/plugins/RecordingSkin.h"
#include "support/WidgetBenchMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

QString benchFolder()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath();
}

class PlayingWorld {
public:
    PlayingWorld()
    {
        qputenv("HOME", home_.path().toUtf8());
        global_.setEventMsg(std::make_unique<EventMsg>(global_));
        global_.setPluginManager(
            std::make_unique<PluginManager>(benchFolder() + QStringLiteral("/../bin/plugins/music")));
        global_.setPlayQueue(std::make_unique<PlayQueue>(global_));
        global_.currentView = 1;
        global_.playState = PlayStatePlaying;
        skinName_ = global_.pluginManager()->currentSkin() ? "skin plug-in" : "plain boxes";
        if (!global_.pluginManager()->currentSkin())
            playing::setSkinOverride(&fallback_);
        fallback_.scrollRequest = 100; // the title is too long to fit: it scrolls
        PlayQueue& queue = *global_.playQueue();
        queue.mediaInfo.title = QStringLiteral("春の海辺で聴く、とても長いタイトルの歌（第二楽章）");
        queue.mediaInfo.artist = QStringLiteral("架空の楽団と合唱団");
        queue.mediaInfo.album = QStringLiteral("季節の歌曲集");
        queue.length = 245;
        queue.elapsed = 0;
    }

    // The page at a size: the playing view above the strip, shown and drawn once.
    void build(int width, int height, int scale)
    {
        page_.reset();
        global_.resolutionScale = scale;
        page_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(page_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        view_ = new AudioWidget(global_, page_.get());
        panel_ = new PanelWidget(global_, page_.get());
        layout->addWidget(view_, 1);
        layout->addWidget(panel_);
        QObject::connect(global_.eventMsg(), &EventMsg::sigEvent, panel_, &PanelWidget::slotEventMsg);
        QObject::connect(global_.eventMsg(), &EventMsg::sigEvent, view_, &AudioWidget::slotEventMsg);
        page_->resize(width, height);
        page_->show();
        QApplication::processEvents();
        view_->drawNow();
        panel_->redrawNow();
        fallback_.calls.clear();
    }

    void tick(int second)
    {
        global_.playQueue()->elapsed = second;
        global_.eventMsg()->sendEvent(EvPlayTime, second, 1);
        for (int step = 0; step < 10; ++step) {
            for (QWidget* widget : { static_cast<QWidget*>(view_), static_cast<QWidget*>(panel_) }) {
                const int id = widget == view_ ? view_->scrollTimerId() : panel_->scrollTimerId();
                if (id != 0) {
                    QTimerEvent event(id);
                    QApplication::sendEvent(widget, &event);
                }
            }
        }
        view_->slotDelayDraw();
        fallback_.calls.clear();
    }

    void fullRedraw()
    {
        view_->refreshAll();
        view_->repaint();
        panel_->redrawNow();
        fallback_.calls.clear();
    }

    const char* skinName() const { return skinName_; }

private:
    QTemporaryDir home_;
    GlobalObj global_;
    RecordingSkin fallback_;
    std::unique_ptr<QWidget> page_;
    AudioWidget* view_ = nullptr;
    PanelWidget* panel_ = nullptr;
    const char* skinName_ = "";
};

// Made by the first benchmark, torn down by main (the application is kept to the end).
std::unique_ptr<PlayingWorld> theWorld;

PlayingWorld& world()
{
    static int argc = 1;
    static char name[] = "playing_bench";
    static char* argv[] = { name, nullptr };
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    [[maybe_unused]] static QApplication* app = new QApplication(argc, argv);
    if (!theWorld)
        theWorld = std::make_unique<PlayingWorld>();
    return *theWorld;
}

void BM_OneSecondOfPlayback(benchmark::State& state)
{
    PlayingWorld& w = world();
    w.build(640, 480, 1);
    int second = 0;
    const std::clock_t start = std::clock();
    for (auto _ : state)
        w.tick(second++ % 245);
    const double cpuSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    state.SetLabel(w.skinName());
    // The CPU time of one second of playback, in percent of one core's second.
    state.counters["core_percent"] = 100.0 * cpuSeconds / double(state.iterations());
}
BENCHMARK(BM_OneSecondOfPlayback)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->Iterations(300);

void BM_FullRedrawAtScale2(benchmark::State& state)
{
    PlayingWorld& w = world();
    w.build(int(state.range(0)), int(state.range(1)), 2);
    for (auto _ : state)
        w.fullRedraw();
    state.SetLabel(w.skinName());
}
// The handheld's landscape screen and a desktop window twice its size.
BENCHMARK(BM_FullRedrawAtScale2)
    ->Args({ 640, 480 })
    ->Args({ 1280, 960 })
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runThenTearDown(argc, argv, [] { theWorld.reset(); });
}
