// Pictures on structured pages as render-page draws them: pages of the sample picture book in the
// four layout modes against golden PNGs (at most 0.5% of the pixels may differ) and line dumps,
// and pictures alone on a page, drawn at their natural size, against ImageMagick's decode of the
// same file (PNG exactly, JPEG within 1 per channel), upright and through the sideways holding.
// LUMEN_UPDATE_GOLDENS=1 rewrites the goldens: look at every changed PNG before keeping it.
#include "tests/support/engine/GoldenPageCheck.h"
#include "writers/container/ContainerWriter.h"
#include "writers/container/MainDocumentWriter.h"
#include "writers/pictures/BookPictures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

QString envPath(const char* name)
{
    const char* value = std::getenv(name);
    return QString::fromLocal8Bit(value ? value : ".");
}

// Runs render-page on `book`; the page's lines on success.
QByteArray renderPage(const QString& book, const QString& out, int mode, int page)
{
    const QString source = envPath("LUMEN_SOURCE_DIR");
    QProcess render;
    render.start(envPath("LUMEN_BINARY_DIR") + "/bin/render-page",
        { book, out, "--mode", QString::number(mode), "--size", "480x640", "--page", QString::number(page),
            "--fonts", source + "/tests/data/fonts", "--font-size", "16", "--ruby", "1", "--line-spacing",
            "3", "--lines" });
    EXPECT_TRUE(render.waitForFinished(60000));
    EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    return render.readAllStandardOutput();
}

struct GoldenPage {
    const char* name;
    int mode;
    int page;
};

// Pictures on their lines ("middle", "bottom" one-bit), a large progressive JPEG, "left" and
// "right", a CCF picture and one whose header cannot be read, and the cover alone on its page.
const GoldenPage kPages[] = {
    { "ehagaki_p1_mode0", 0, 1 },
    { "ehagaki_p2_mode0", 0, 2 },
    { "ehagaki_p5_mode0", 0, 5 },
    { "ehagaki_p6_mode0", 0, 6 },
    { "ehagaki_p2_mode1", 1, 2 },
    { "ehagaki_p3_mode1", 1, 3 },
    { "ehagaki_p4_mode1", 1, 4 },
    { "ehagaki_p3_mode2", 2, 3 },
    { "ehagaki_p5_mode2", 2, 5 },
    { "ehagaki_p6_mode2", 2, 6 },
    { "ehagaki_p7_mode2", 2, 7 },
    { "ehagaki_p2_mode3", 3, 2 },
    { "ehagaki_p3_mode3", 3, 3 },
    { "ehagaki_p5_mode3", 3, 5 },
};

class PictureGolden : public ::testing::TestWithParam<GoldenPage> { };

TEST_P(PictureGolden, MatchesImageAndLines)
{
    const GoldenPage& g = GetParam();
    const QString source = envPath("LUMEN_SOURCE_DIR");
    const QString binary = envPath("LUMEN_BINARY_DIR");
    const QString goldenDir = source + "/tests/reader/structured/image/golden/";
    QDir().mkpath(binary + "/golden_pictures");
    const QString out = binary + "/golden_pictures/" + g.name + ".png";
    const QByteArray lines = renderPage(source + "/samples/Book_Files/EHAGAKI.TLF", out, g.mode, g.page);
    const QImage image = QImage(out).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(480, 640));
    engine_test::expectGoldenPage(goldenDir, g.name, image, lines, out);
}

INSTANTIATE_TEST_SUITE_P(Pages, PictureGolden, ::testing::ValuesIn(kPages),
    [](const ::testing::TestParamInfo<GoldenPage>& info) { return std::string(info.param.name); });

// ImageMagick's 8-bit RGB decode of the file.
QByteArray oracleRgb(const QString& file)
{
    // ImageMagick as Debian installs it, else whichever convert the path finds.
    const QString program
        = QFile::exists("/usr/bin/convert") ? QStringLiteral("/usr/bin/convert") : QStringLiteral("convert");
    QProcess convert;
    convert.start(program, { file, "-depth", "8", "rgb:-" });
    EXPECT_TRUE(convert.waitForFinished(60000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    return convert.readAllStandardOutput();
}

TEST(PictureAtNaturalSize, EqualsTheStandardDecode)
{
    struct Picture {
        PicturePlan plan;
        const char* name;
        int tolerance;
    };
    const Picture pictures[] = {
        { { "png", 150, 110, 11 }, "pic/colour.png", 0 },
        { { "png1", 97, 61, 12 }, "pic/mono.png", 0 },
        { { "jpeg", 120, 90, 13 }, "pic/base.jpg", 1 },
        { { "jpeg-progressive", 88, 66, 14 }, "pic/prog.jpg", 1 },
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainDocumentPlan doc;
    ContainerPlan container;
    int n = 0;
    for (const Picture& p : pictures) {
        QString error;
        const QByteArray bytes = makePicture(p.plan, &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        container.entries.push_back({ p.name, bytes, 0 });
        QFile file(dir.filePath(QString::number(n) + ".pic"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        DocEntryPlan entry;
        entry.id = "PIC00" + QByteArray::number(n);
        entry.textEntry = "text/" + QByteArray::number(n) + ".xml";
        entry.type = 1;
        entry.text
            = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body><object type=\"")
            + (p.plan.format.startsWith("png") ? "image/png" : "image/jpeg") + "\" src=\"" + p.name
            + "\"/></text_body></text_data>";
        doc.entries.push_back(entry);
        ++n;
    }
    QString error;
    ASSERT_TRUE(addMainDocument(doc, &container, &error)) << error.toStdString();
    const QByteArray book = buildContainer(container, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QString bookPath = dir.filePath("PICTURES.TLF");
    QFile bookFile(bookPath);
    ASSERT_TRUE(bookFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(bookFile.write(book), book.size());
    bookFile.close();

    for (const int mode : { 0, 1 }) {
        for (int i = 0; i < n; ++i) {
            const Picture& p = pictures[i];
            SCOPED_TRACE(std::string(p.name) + " mode " + std::to_string(mode));
            const QString out = dir.filePath(QString("page%1_%2.png").arg(i).arg(mode));
            renderPage(bookPath, out, mode, i + 1);
            const QImage page = QImage(out).convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(page.size(), QSize(480, 640));
            const QByteArray rgb = oracleRgb(dir.filePath(QString::number(i) + ".pic"));
            const int w = p.plan.width;
            const int h = p.plan.height;
            ASSERT_EQ(rgb.size(), w * h * 3);
            // Alone on its page, the picture stands in the middle of the view.
            const int left = (480 - w) / 2;
            const int top = (640 - h) / 2;
            int worst = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const QRgb drawn = page.pixel(left + x, top + y);
                    const auto* want
                        = reinterpret_cast<const unsigned char*>(rgb.constData()) + (y * w + x) * 3;
                    worst = std::max({ worst, std::abs(qRed(drawn) - want[0]),
                        std::abs(qGreen(drawn) - want[1]), std::abs(qBlue(drawn) - want[2]) });
                }
            }
            EXPECT_LE(worst, p.tolerance);
            // Nothing of the picture spills past its place.
            EXPECT_EQ(page.pixel(left - 1, top - 1), page.pixel(0, 0));
            EXPECT_EQ(page.pixel(left + w, top + h), page.pixel(0, 0));
        }
    }
}

} // namespace
