// Plain-text search speed over a 20 MB book (generated from the sample books, CR LF) with a key
// that is absent, so that every block is read and scanned: the byte matcher alone over the text
// in memory, and the whole forward search from the first page through the block reads.
// bytes_per_second is the rate over the text searched.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/commands/Search.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/reader/LongBook.h"

#include "support/PinnedFontHome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An absent key: "検索語" followed by a character the samples do not hold.
const std::string kAbsentKey = "\x8c\x9f\x8d\xf5\x8c\xea\x81\x9a";

struct ReaderBench {
    std::unique_ptr<QTemporaryDir> home;
    std::string bookPath;
    std::vector<std::uint8_t> bytes;
    QImage page;

    ReaderBench()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "plainsearch_bench";
        static char* argv[] = { name, nullptr };
        static QGuiApplication app(argc, argv);
        home = std::make_unique<QTemporaryDir>();
        QDir().mkpath(home->path() + "/fonts");
        qputenv("HOME", QFile::encodeName(home->path()));
        qputenv("PLATFORM_FONT_DIR", QFile::encodeName(home->path() + "/fonts"));
        installPlainTextLayout();
        engineStart();
        engine().viewWidth = 480;
        engine().viewHeight = 640;
        page = QImage(engine().viewWidth, engine().viewHeight, QImage::Format_RGB32);
        currentDrawContext()->setDevice(&page);
        recomputeLayoutMetrics();

        longbook::Options options;
        options.targetBytes = 20u * 1024 * 1024;
        bytes = longbook::make(bench_support::sourceDir() + "/samples/Book_Files", options);
        bookPath = home->path().toStdString() + "/TWENTYMB.TXT";
        QFile file(QString::fromStdString(bookPath));
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
};

ReaderBench& readerBench()
{
    static ReaderBench e;
    return e;
}

void matcherInMemory(benchmark::State& state)
{
    const ReaderBench& e = readerBench();
    const auto* key = reinterpret_cast<const std::uint8_t*>(kAbsentKey.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(findFirst(e.bytes.data(), e.bytes.size(), key, kAbsentKey.size()));
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(e.bytes.size()));
}
BENCHMARK(matcherInMemory)->Unit(benchmark::kMillisecond);

void forwardSearchOfTheBook(benchmark::State& state)
{
    ReaderBench& e = readerBench();
    if (!engineOpenBook(e.bookPath.c_str())) {
        state.SkipWithError("the book did not open");
        return;
    }
    redrawPage(0);
    setSearchKey(kAbsentKey.data(), kAbsentKey.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(searchForward(true));
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(e.bytes.size()));
    closeBook();
}
BENCHMARK(forwardSearchOfTheBook)->Unit(benchmark::kMillisecond);

} // namespace
