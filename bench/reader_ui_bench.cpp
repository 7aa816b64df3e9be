// The viewer frame's page turn as the user sees it: a Page Down key through the frame (engine
// command, page laid out on the page image) followed by the frame's repaint, on a 2 MB book made
// from the sample books, with the pinned TEC font, in each layout mode at 480x640 (the turned
// modes 1 and 2 include turning the page image upright). Time per iteration is per page;
// items_per_second is pages per second. At the end of the book it starts again from the top.
#include "reader/engine/state/ReaderEngine.h"
#include "reader/ui/ViewFrame.h"

#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include "tests/support/reader/LongBook.h"
#include "support/PinnedFontHome.h"
#include "support/WidgetBenchMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Viewer {
    std::unique_ptr<QTemporaryDir> home;
    QString bookPath;
    std::unique_ptr<ViewFrame> frame;

    Viewer()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "reader_ui_bench";
        static char* argv[] = { name, nullptr };
        [[maybe_unused]] static QApplication* app = new QApplication(argc, argv);
        home = bench_support::makePinnedFontHome();
        frame = std::make_unique<ViewFrame>();
        QStringList families;
        if (fontFamilyCatalog(families) >= 1)
            setFontFamily(families.at(0));

        longbook::Options options;
        options.targetBytes = 2u * 1024 * 1024;
        const std::vector<std::uint8_t> bytes
            = longbook::make(bench_support::sourceDir() + "/samples/Book_Files", options);
        bookPath = home->path() + "/LONG.TXT";
        QFile file(bookPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }

    bool open(int layoutMode)
    {
        frame->closeDocument();
        ViewerSettings& s = *engine().theSettings;
        s.fontSize = 16;
        s.lineSpacing = 3;
        s.layoutMode = layoutMode;
        s.scrollBarShown = 1;
        frame->resize(480, 640);
        frame->show();
        return frame->openDocument(bookPath);
    }
};

// Made by the first benchmark, torn down by main (the application is kept to the end).
std::unique_ptr<Viewer> theViewer;

Viewer& viewer()
{
    if (!theViewer)
        theViewer = std::make_unique<Viewer>();
    return *theViewer;
}

void pageTurnWithRepaint(benchmark::State& state)
{
    Viewer& v = viewer();
    if (!v.open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("book did not open");
        return;
    }
    for (auto _ : state) {
        const std::int64_t before = currentPageOffset();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QCoreApplication::sendEvent(v.frame.get(), &key);
        v.frame->repaint();
        if (currentPageOffset() == before)
            goTop();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(pageTurnWithRepaint)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench_support::runThenTearDown(argc, argv, [] { theViewer.reset(); });
}
