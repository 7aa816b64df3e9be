// Flip animations against real time: CPU seconds spent per second of animation with eight
// animations running on one page, every frame change drawn onto a page-sized picture. Frames
// are decoded once, as the page-image cache holds them; the 30 ms ticks are driven without
// waiting. The counter cpu_per_second_of_animation is that ratio: 1 would use a whole core.
#include "reader/structured/anim/FlipAnimations.h"
#include "writers/container/FlipAnimationWriter.h"
#include "writers/pictures/BookPictures.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>

namespace {

constexpr int kAnimations = 8;
constexpr double kSeconds = 60.0;

// Stands in for the viewer's page: entries and frames are served from maps filled before timing,
// and drawing goes to one in-memory picture.
class PageHost : public AnimationHost {
public:
    PageHost()
        : page(480, 640, QImage::Format_RGB32)
    {
        page.fill(Qt::white);
    }
    bool readEntry(const std::string& name, std::vector<std::uint8_t>* bytes) override
    {
        // Indexing the map adds an empty array for an unknown name, so such a name ends up
        // reported as unreadable.
        const QByteArray& data = entries[name];
        bytes->assign(data.begin(), data.end());
        return !data.isEmpty();
    }
    PageImagePtr loadFrame(int, const std::string& name) override { return frames[name]; }
    void drawFrame(const PageImagePtr& image, int x, int y) override
    {
        // The painter lives for one call only, so the page is free again before the next frame is
        // drawn.
        QPainter painter(&page);
        painter.drawImage(x, y, image->image);
    }
    void warn(const char*) override { }
    // The timer calls do nothing because the benchmark loop calls tick() itself.
    void startTimer() override { }
    void stopTimer() override { }
    bool requestSound(const std::string&, std::function<void()>) override { return false; }
    void startSound() override { }
    void stopSound() override { }

    QImage page;
    std::map<std::string, QByteArray> entries;
    std::map<std::string, PageImagePtr> frames;
};

void BM_EightAnimationsCpuPerSecond(benchmark::State& state)
{
    PageHost host;
    for (int a = 0; a < kAnimations; ++a) {
        FlipAnimationPlan plan;
        for (int f = 0; f < 4; ++f) {
            const std::string name = "a" + std::to_string(a) + "/" + std::to_string(f) + ".png";
            PageImagePtr image = std::make_shared<PageImage>();
            // The last number differs for every picture, from 1 (a = 0, f = 0) to 32 (a = 7, f =
            // 3).
            image->image.loadFromData(makePicture({ "png", 120, 90, a * 4 + f + 1 }, nullptr), "PNG");
            host.frames[name] = image;
            plan.frames.push_back({ "image/png", QByteArray::fromStdString(name), 60 + 30 * f });
        }
        host.entries["a" + std::to_string(a)] = makeFlipAnimation(plan);
    }
    // With 30 ms ticks, 60 seconds make 60 * 1000 / 30 = 2000 ticks.
    const int ticks = static_cast<int>(kSeconds * 1000 / kAnimationTickMs);
    double cpuSeconds = 0;
    for (auto _ : state) {
        FlipAnimations animations(host);
        for (int a = 0; a < kAnimations; ++a) {
            animations.load("a" + std::to_string(a), nullptr, nullptr, nullptr);
            int type = 0;
            std::string frame;
            animations.layoutFrame(animations.currentSlot(), &type, &frame);
            // Four columns by two rows of 120 x 90 cells, so the pictures never overlap: animation
            // 5 goes to (120, 90).
            animations.placed(animations.currentSlot(), (a % 4) * 120, (a / 4) * 90);
        }
        // Loading and placing stay outside the measured span; std::clock counts processor time,
        // not elapsed time.
        const std::clock_t start = std::clock();
        for (int t = 0; t < ticks; ++t)
            animations.tick();
        cpuSeconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    // Averaged over iterations: 0.6 CPU seconds in one pass would give 0.6 / 60 = 0.01.
    state.counters["cpu_per_second_of_animation"]
        = cpuSeconds / (kSeconds * static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(BM_EightAnimationsCpuPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);
