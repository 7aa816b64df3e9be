// Structured-book paging speed: the sample book opened to its first page, and a page forward and
// a page back, each timed on its own, through a book with one entry of 60 KB (cut into segments)
// and a book of 1,000 short entries, vertical writing with the pinned TEC font, at 480x640
// (16 px), 1920x1080 and 3840x2160 (24 px). Time per iteration is the time per page (or per
// opening), the page drawn.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/StructuredBookEngine.h"

#include "support/HeadlessReader.h"
#include "support/PinnedFontHome.h"
#include "tests/support/container/GeneratedBooks.h"
#include "writers/container/ContainerWriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct ReaderBench {
    std::unique_ptr<QTemporaryDir> home;
    StructuredBookEngine structuredBooks;
    std::string sample;
    std::string longEntry;
    std::string manyEntries;
    QImage page;

    ReaderBench()
    {
        home = bench_support::startHeadlessReader(
            "structuredpage_bench", [this] { structuredBooks.install(); });
        sample = bench_support::sourceDir() + "/samples/Book_Files/KAZEMACHI.TLF";
        longEntry = write(longEntryDocument(), "LONG.TLF");
        manyEntries = write(manyEntriesDocument(), "MANY.TLF");
    }

    // The book a plan describes, written into the home; empty when it could not be.
    std::string write(const MainDocumentPlan& plan, const QString& name)
    {
        ContainerPlan container;
        if (!addMainDocument(plan, &container))
            return {};
        const QByteArray bytes = buildContainer(container);
        const QString path = home->path() + "/" + name;
        QFile file(path);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        file.close();
        return path.toStdString();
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

bool open(benchmark::State& state, const std::string& book)
{
    ReaderBench& e = readerBench();
    e.configure(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (book.empty() || !engineOpenBook(book.c_str()) || openBook().kind() != BookKind::Structured) {
        state.SkipWithError("the book did not open");
        return false;
    }
    redrawPage(0);
    return true;
}

void BM_OpenSampleToFirstPage(benchmark::State& state)
{
    ReaderBench& e = readerBench();
    for (auto _ : state) {
        if (!open(state, e.sample))
            break;
        state.PauseTiming();
        e.structuredBooks.book.closeStructuredBook();
        state.ResumeTiming();
    }
}

// One page forward per iteration. At the book's end its first page is shown again, untimed, and
// the iteration pages forward from there.
void BM_PageForward(benchmark::State& state, std::string ReaderBench::*book)
{
    if (!open(state, readerBench().*book))
        return;
    const int lines = engine().pageMetrics.linesPerPage;
    for (auto _ : state) {
        if (pageForward(lines) == 1)
            continue;
        state.PauseTiming();
        const bool restarted = structured().gotoFirstEntry() == 1;
        state.ResumeTiming();
        if (!restarted || pageForward(lines) != 1) {
            state.SkipWithError("the book has a single page");
            break;
        }
    }
    readerBench().structuredBooks.book.closeStructuredBook();
}

// One page back per iteration. At the book's start its last page is shown again, untimed, and
// the iteration pages back from there (crossing into an entry lays that entry out to its end).
void BM_PageBack(benchmark::State& state, std::string ReaderBench::*book)
{
    if (!open(state, readerBench().*book))
        return;
    const int lines = engine().pageMetrics.linesPerPage;
    for (auto _ : state) {
        if (pageBack(lines) == 1)
            continue;
        state.PauseTiming();
        const bool restarted = structured().gotoLastEntry() == 1;
        state.ResumeTiming();
        if (!restarted || pageBack(lines) != 1) {
            state.SkipWithError("the book has a single page");
            break;
        }
    }
    readerBench().structuredBooks.book.closeStructuredBook();
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({ 480, 640 })->Args({ 1920, 1080 })->Args({ 3840, 2160 })->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_OpenSampleToFirstPage)->Apply(sizes);
BENCHMARK_CAPTURE(BM_PageForward, long_entry, &ReaderBench::longEntry)->Apply(sizes);
BENCHMARK_CAPTURE(BM_PageBack, long_entry, &ReaderBench::longEntry)->Apply(sizes);
BENCHMARK_CAPTURE(BM_PageForward, many_entries, &ReaderBench::manyEntries)->Apply(sizes);
BENCHMARK_CAPTURE(BM_PageBack, many_entries, &ReaderBench::manyEntries)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
