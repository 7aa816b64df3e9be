// Golden dumps of laid-out pages: for the first pages of each sample book in vertical and
// horizontal writing, every row's start offset, its cells and its annotation records. A diff
// shows which line moved. LUMEN_UPDATE_GOLDENS=1 rewrites the file; review the diff.
#include "LayoutFixture.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdlib>
#include <sstream>

namespace layout_test {
namespace {

void dumpLines(std::ostringstream& out, const plain::PageLayout& page)
{
    for (const plain::LaidOutLine& line : page.lines) {
        out << "  " << line.line << " @" << line.startOffset << ": " << dumpCells(line);
        const std::string records = dumpAnnotations(line);
        if (!records.empty())
            out << "  [" << records << "]";
        out << "\n";
    }
}

TEST_F(LayoutTest, FirstPagesOfSampleBooks)
{
    const QString source = QString::fromLocal8Bit(qgetenv("LUMEN_SOURCE_DIR"));
    const QString goldenPath = source + "/tests/reader/engine/golden/plainlayout_pages.txt";
    const QDir books(source + "/samples/Book_Files");
    std::ostringstream out;
    for (const QString& name : books.entryList({ "*.TXT", "*.TLK" }, QDir::Files, QDir::Name)) {
        QFile file(books.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll().left(6144);
        // As the book reader buffers a book with bare LF line ends: every LF becomes CR.
        if (!bytes.contains('\r'))
            bytes.replace('\n', '\r');
        const SjisBlock block(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size());
        for (int mode : { 0, 3 }) {
            PageSetup setup;
            setup.width = 240;
            setup.height = 320;
            setup.layoutMode = mode;
            setup.lineFeedMode = 1;
            configure(setup);
            setPlainTextBlock(block.data());
            const std::uint8_t* position = block.data();
            for (int pageIndex = 0; pageIndex < 2 && *position; ++pageIndex) {
                out << name.toStdString() << " mode " << mode << " page " << pageIndex << "\n";
                position = drawPage(position, 1);
                dumpLines(out, shownPageLayout());
            }
        }
    }
    const std::string actual = out.str();
    if (qEnvironmentVariableIsSet("LUMEN_UPDATE_GOLDENS")) {
        QSaveFile golden(goldenPath);
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        ASSERT_EQ(golden.write(actual.data(), static_cast<qint64>(actual.size())),
            static_cast<qint64>(actual.size()));
        ASSERT_TRUE(golden.commit());
        return;
    }
    QFile golden(goldenPath);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << "no golden file; run with LUMEN_UPDATE_GOLDENS=1";
    EXPECT_EQ(actual, golden.readAll().toStdString());
}

} // namespace
} // namespace layout_test
