// Page turns through a structured book whose every page holds four pictures (PNG, baseline JPEG,
// progressive JPEG and CCF, 64 x 48 each) beside a short paragraph, vertical writing with the
// pinned TEC font at 480x640. Cold: the page-image cache is emptied before each turn, so every
// picture is probed and decoded again; warm: the pictures come from the cache. The peer is the same
// book with the objects left out, so the ratio is what the pictures cost a page turn. Time per
// iteration is the time per page.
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
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/layout/StructuredPaging.h"

#include "support/HeadlessReader.h"
#include "support/PinnedFontHome.h"
#include "writers/container/ContainerWriter.h"
#include "writers/container/MainDocumentWriter.h"
#include "writers/pictures/BookPictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kEntries = 24;

struct Picture {
    const char* name;
    const char* mime;
    const char* format;
};
const Picture kPictures[] = {
    { "pic/a.png", "image/png", "png" },
    { "pic/b.jpg", "image/jpeg", "jpeg" },
    { "pic/c.jpg", "image/jpeg", "jpeg-progressive" },
    { "pic/d.ccf", "image/x-ccf", "ccf" },
};

struct ReaderBench {
    std::unique_ptr<QTemporaryDir> home;
    StructuredBookEngine structuredBooks;
    std::string pictures;
    std::string textOnly;
    QImage page;

    ReaderBench()
    {
        home = bench_support::startHeadlessReader(
            "structuredimage_bench", [this] { structuredBooks.install(); });
        pictures = write(true, "PICTURES.TLF");
        textOnly = write(false, "TEXT.TLF");
    }

    // Entries of one paragraph each, followed by the four pictures when `withPictures`.
    std::string write(bool withPictures, const QString& name)
    {
        MainDocumentPlan doc;
        ContainerPlan container;
        for (int n = 0; n < kEntries; ++n) {
            DocEntryPlan entry;
            entry.id = "PG" + QByteArray::number(n).rightJustified(4, '0');
            entry.textEntry = "text/" + QByteArray::number(n) + ".xml";
            entry.type = 1;
            QByteArray body = "<p>" + QByteArray::number(n) + "枚目の絵葉書には四つの絵が並んでいる。</p>";
            for (const Picture& p : kPictures) {
                if (withPictures)
                    body += QByteArray("<object type=\"") + p.mime + "\" src=\"" + p.name + "\"/>";
            }
            entry.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>" + body
                + "<page_break/></text_body></text_data>";
            doc.entries.push_back(entry);
        }
        int seed = 1;
        for (const Picture& p : kPictures)
            container.entries.push_back({ p.name, makePicture({ p.format, 64, 48, seed++ }, nullptr), 0 });
        if (!addMainDocument(doc, &container))
            return {};
        const QByteArray bytes = buildContainer(container);
        const QString path = home->path() + "/" + name;
        QFile file(path);
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        file.close();
        return path.toStdString();
    }

    void configure()
    {
        engine().viewWidth = 480;
        engine().viewHeight = 640;
        currentDrawContext()->setDevice(nullptr);
        page = QImage(480, 640, QImage::Format_RGB32);
        page.fill(Qt::white);
        currentDrawContext()->setDevice(&page);
        ViewerSettings& s = *engine().theSettings;
        s.layoutMode = 0;
        s.fontSize = 16;
        s.lineSpacing = 3;
        recomputeLayoutMetrics();
    }
};

ReaderBench& readerBench()
{
    static ReaderBench instance;
    return instance;
}

// Pages forward to the book's end, then back to its start, and again: each iteration one page.
void pageThrough(benchmark::State& state, const std::string& book, bool cold)
{
    ReaderBench& e = readerBench();
    e.configure();
    if (book.empty() || !engineOpenBook(book.c_str()) || openBook().kind() != BookKind::Structured) {
        state.SkipWithError("the book did not open");
        return;
    }
    redrawPage(0);
    // Every page of the picture book holds its four pictures.
    // (a picture on its own line or among the text)
    const PagingState& paging = *pagingState();
    int objects = 0;
    for (const LineSpan& line : paging.page.lines)
        for (std::size_t i = line.begin; i < line.end; ++i)
            objects += paging.flow.items[i].kind == FlowKind::Object;
    if (objects != (book == e.pictures ? 4 : 0)) {
        state.SkipWithError("a page does not hold the pictures it should");
        return;
    }
    const int lines = engine().pageMetrics.linesPerPage;
    bool forward = true;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            releasePageImages();
            state.ResumeTiming();
        }
        if ((forward ? pageForward(lines) : pageBack(lines)) != 1)
            forward = !forward;
        redrawPage(0);
    }
    state.SetItemsProcessed(state.iterations());
    e.structuredBooks.book.closeStructuredBook();
}

void BM_PageTextOnly(benchmark::State& state)
{
    pageThrough(state, readerBench().textOnly, false);
}
void BM_PageFourPicturesCold(benchmark::State& state)
{
    pageThrough(state, readerBench().pictures, true);
}
void BM_PageFourPicturesWarm(benchmark::State& state)
{
    pageThrough(state, readerBench().pictures, false);
}

BENCHMARK(BM_PageTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFourPicturesCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFourPicturesWarm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
