// Plain-text paging speed: a 10 MB book (generated from the sample books, CR LF) opened and its
// first page shown; pages forward and back; jumps to 50% and 99%. At 480x640 (16 px font),
// 1920x1080 and 3840x2160 (24 px font), vertical writing, with the pinned TEC font; the block is
// sized for the page (about 28 KB at 1920x1080, 100 KB at 3840x2160). Time per iteration is the
// time per page; items_per_second is pages per second, bytes_per_second the text paged. The
// paging cases also report the characters a page holds (chars/page) and the time per character
// (time/char, in seconds), so that pages holding more text compare fairly.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/ShiftJis.h"

#include <cstdint>

#include "tests/support/reader/LongBook.h"
#include "support/HeadlessReader.h"
#include "support/PinnedFontHome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ReaderBench {
    std::unique_ptr<QTemporaryDir> home;
    std::string bookPath;
    std::vector<std::uint8_t> book;
    QImage page;

    ReaderBench()
    {
        home = bench_support::startHeadlessReader("plainpage_bench");

        longbook::Options options;
        options.targetBytes = 10u * 1024 * 1024;
        book = longbook::make(bench_support::sourceDir() + "/samples/Book_Files", options);
        bookPath = home->path().toStdString() + "/TENMB.TXT";
        QFile file(QString::fromStdString(bookPath));
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(book.data()), static_cast<qint64>(book.size()));
    }

    // Characters between two byte offsets of the book: a Shift_JIS lead byte and its second byte
    // count once, CR and LF not at all.
    std::int64_t charactersBetween(std::int64_t from, std::int64_t to) const
    {
        from = std::clamp<std::int64_t>(from, 0, static_cast<std::int64_t>(book.size()));
        to = std::clamp<std::int64_t>(to, from, static_cast<std::int64_t>(book.size()));
        std::int64_t count = 0;
        for (std::int64_t at = from; at < to; ++at) {
            const std::uint8_t c = book[static_cast<std::size_t>(at)];
            if (isSjisLeadByte(c))
                ++at;
            else if (c == '\r' || c == '\n')
                continue;
            ++count;
        }
        return count;
    }

    void configure(int width, int height)
    {
        engine().viewWidth = width;
        engine().viewHeight = height;
        currentDrawContext()->setDevice(nullptr);
        page = QImage(width, height, QImage::Format_RGB32);
        page.fill(Qt::white);
        currentDrawContext()->setDevice(&page);
        ViewerSettings& s = *engine().theSettings;
        s.layoutMode = 0;
        s.rubyMode = 1;
        s.fontSize = width > 1000 ? 24 : 16;
        s.lineSpacing = width > 1000 ? 2 : 3;
        recomputeLayoutMetrics();
    }
};

ReaderBench& readerBench()
{
    static ReaderBench instance;
    return instance;
}

// One page step as the dispatcher takes it: again when it had to re-read its block first.
int step(int (*move)(int), int lines)
{
    return move(lines) == 1 || (!engine().plainPageReady && move(lines) == 1) ? 1 : 0;
}

void openBook(benchmark::State& state)
{
    ReaderBench& e = readerBench();
    e.configure(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!engineOpenBook(e.bookPath.c_str()))
        state.SkipWithError("the book did not open");
    redrawPage(0);
}

void BM_OpenAndFirstPage(benchmark::State& state)
{
    ReaderBench& e = readerBench();
    e.configure(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        if (!engineOpenBook(e.bookPath.c_str()))
            state.SkipWithError("the book did not open");
        redrawPage(0);
        state.PauseTiming();
        closePlainTextFile();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// Pages and characters per page from the page offsets seen after each step.
void reportPaging(benchmark::State& state, std::int64_t characters)
{
    state.SetItemsProcessed(state.iterations());
    const double pages = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["chars/page"] = static_cast<double>(characters) / pages;
    state.counters["time/char"] = benchmark::Counter(
        static_cast<double>(characters), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PageForward(benchmark::State& state)
{
    ReaderBench& e = readerBench();
    openBook(state);
    const int lines = engine().pageMetrics.linesPerPage;
    std::int64_t bytes = 0;
    std::int64_t characters = 0;
    std::int64_t shown = currentPageOffset();
    for (auto _ : state) {
        const std::int64_t from = blockOffsetOf(engine().pageStartPtr);
        if (step(pageForward, lines) != 1) {
            state.PauseTiming();
            goTop();
            shown = currentPageOffset();
            state.ResumeTiming();
            continue;
        }
        bytes += blockOffsetOf(engine().pageStartPtr) - from;
        const std::int64_t next = currentPageOffset();
        characters += e.charactersBetween(shown, next);
        shown = next;
    }
    reportPaging(state, characters);
    state.SetBytesProcessed(bytes);
    state.counters["lines"] = lines;
    state.counters["block_bytes"] = textBlockBytes();
    closePlainTextFile();
}

void BM_PageBack(benchmark::State& state)
{
    ReaderBench& e = readerBench();
    openBook(state);
    const int lines = engine().pageMetrics.linesPerPage;
    jumpToFraction(0.6);
    std::int64_t characters = 0;
    std::int64_t shown = currentPageOffset();
    for (auto _ : state) {
        if (step(pageBack, lines) != 1) {
            state.PauseTiming();
            jumpToFraction(0.6);
            shown = currentPageOffset();
            state.ResumeTiming();
            continue;
        }
        const std::int64_t previous = currentPageOffset();
        characters += e.charactersBetween(previous, shown);
        shown = previous;
    }
    reportPaging(state, characters);
    closePlainTextFile();
}

void BM_Jump(benchmark::State& state)
{
    openBook(state);
    const double fraction = static_cast<double>(state.range(2)) / 100.0;
    for (auto _ : state) {
        jumpToFraction(fraction);
        benchmark::DoNotOptimize(engine().pageEndPtr);
    }
    state.SetItemsProcessed(state.iterations());
    closePlainTextFile();
}

BENCHMARK(BM_OpenAndFirstPage)
    ->Args({ 480, 640 })
    ->Args({ 1920, 1080 })
    ->Args({ 3840, 2160 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageForward)
    ->Args({ 480, 640 })
    ->Args({ 1920, 1080 })
    ->Args({ 3840, 2160 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageBack)
    ->Args({ 480, 640 })
    ->Args({ 1920, 1080 })
    ->Args({ 3840, 2160 })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jump)
    ->Args({ 480, 640, 50 })
    ->Args({ 480, 640, 99 })
    ->Args({ 1920, 1080, 50 })
    ->Args({ 1920, 1080, 99 })
    ->Args({ 3840, 2160, 50 })
    ->Args({ 3840, 2160, 99 })
    ->Unit(benchmark::kMillisecond);

} // namespace
