// Pages of the sample books, of a markup sampler and of line-end samples rendered by render-page
// with the pinned TEC font (or the pinned IPA Gothic outline font) in the four layout modes,
// compared with the golden PNGs (at most 0.5% of the pixels may differ) and with golden dumps of
// their lines and byte range. LUMEN_UPDATE_GOLDENS=1 rewrites the goldens: look at every changed
// PNG before keeping it.
#include "tests/support/engine/GoldenPageCheck.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

QString envPath(const char* name)
{
    const char* value = std::getenv(name);
    return QString::fromLocal8Bit(value ? value : ".");
}

struct GoldenPage {
    const char* name; // golden file stem
    const char* book; // relative to the source folder
    int mode;
    int fontSize;
    int page;
    int lineSpacing;
    bool outline; // drawn with the outline family (IPA Gothic) instead of the pinned TEC fonts
    QSize size { 480, 640 }; // of the upright page
};

constexpr char kLayoutV[] = "tests/reader/engine/golden/pages/LAYOUTV.TXT";
constexpr char kLayoutH[] = "tests/reader/engine/golden/pages/LAYOUTH.TXT";
constexpr char kKazemachi[] = "samples/Book_Files/KAZEMACHI.TLF";

const GoldenPage kPages[] = {
    { "hoshizora_p1_mode0", "samples/Book_Files/HOSHIZORA.TXT", 0, 16, 1, 3, false },
    { "hoshizora_p1_mode1", "samples/Book_Files/HOSHIZORA.TXT", 1, 16, 1, 3, false },
    { "hoshizora_p1_mode2", "samples/Book_Files/HOSHIZORA.TXT", 2, 16, 1, 3, false },
    { "hoshizora_p1_mode3", "samples/Book_Files/HOSHIZORA.TXT", 3, 16, 1, 3, false },
    { "sampler_p1_mode0", "tests/reader/engine/golden/pages/SAMPLER.TXT", 0, 24, 1, 2, false },
    { "sampler_p1_mode1", "tests/reader/engine/golden/pages/SAMPLER.TXT", 1, 24, 1, 2, false },
    { "sampler_p1_mode2", "tests/reader/engine/golden/pages/SAMPLER.TXT", 2, 24, 1, 2, false },
    { "sampler_p1_mode3", "tests/reader/engine/golden/pages/SAMPLER.TXT", 3, 24, 1, 2, false },
    { "kissaten_p2_mode0", "samples/Book_Files/KISSATEN.TXT", 0, 16, 2, 3, false },
    { "kotoba_p2_mode3", "samples/Book_Files/KOTOBA.TLK", 3, 16, 2, 3, false },
    // Line ends: ruby bases and numbers kept whole, bars before Latin bases, long readings at
    // both ends of a line, addresses and words broken at a line end.
    { "layoutv_p1_mode0", kLayoutV, 0, 16, 1, 3, false },
    { "layouth_p1_mode3", kLayoutH, 3, 16, 1, 3, false },
    // The same with the default spacing at 16 pixels, which leaves no room for ruby: the readings
    // stay in the text.
    { "layoutv_p1_mode0_spacing2", kLayoutV, 0, 16, 1, 2, false },
    // Digits turned along vertical lines of the outline family.
    { "layoutv_p1_mode0_outline", kLayoutV, 0, 16, 1, 3, true },
    { "layoutv_p1_mode2_outline", kLayoutV, 2, 16, 1, 3, true },
    // A structured book that asks for portrait vertical writing, each mode then chosen as from the
    // menu: its title page (hr, table of contents) and a chapter's first page (heading, ruby,
    // indents, hanging commas), upright in the landscape holdings too, which show it on a screen
    // held sideways.
    { "kazemachi_p1_mode0", kKazemachi, 0, 16, 1, 3, false },
    { "kazemachi_p2_mode0", kKazemachi, 0, 16, 2, 3, false },
    { "kazemachi_p1_mode1", kKazemachi, 1, 16, 1, 3, false, { 640, 480 } },
    { "kazemachi_p2_mode1", kKazemachi, 1, 16, 2, 3, false, { 640, 480 } },
    { "kazemachi_p1_mode2", kKazemachi, 2, 16, 1, 3, false, { 640, 480 } },
    { "kazemachi_p2_mode2", kKazemachi, 2, 16, 2, 3, false, { 640, 480 } },
    { "kazemachi_p1_mode3", kKazemachi, 3, 16, 1, 3, false },
    { "kazemachi_p2_mode3", kKazemachi, 3, 16, 2, 3, false },
    // A coloured word and a two-digit number standing across a vertical line; a heading, ruby,
    // joined dashes and a rule in horizontal writing; a Latin word split with a hyphen at the end
    // of a vertical line, in a smaller coloured font.
    { "kazemachi_p4_mode0", kKazemachi, 0, 16, 4, 3, false },
    { "kazemachi_p7_mode3", kKazemachi, 3, 16, 7, 3, false },
    { "kazemachi_p8_mode0_split", kKazemachi, 0, 16, 8, 3, false, { 480, 660 } },
};

// The outline goldens hold for this IPA Gothic only (fonts-ipafont-gothic 00303).
constexpr char kOutlineFontPath[] = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr char kOutlineFontSha256[] = "503af4a8b84d1079b8e2e358dc7f7a7fb8cb7a1f212f35eaef6782dbfc75a55e";

bool outlineFontIsPinnedOne()
{
    QFile font(QString::fromLatin1(kOutlineFontPath));
    if (!font.open(QIODevice::ReadOnly))
        return false;
    return QCryptographicHash::hash(font.readAll(), QCryptographicHash::Sha256).toHex() == kOutlineFontSha256;
}

class PageGolden : public ::testing::TestWithParam<GoldenPage> { };

TEST_P(PageGolden, MatchesImageAndLines)
{
    const GoldenPage& g = GetParam();
    const QString source = envPath("LUMEN_SOURCE_DIR");
    const QString binary = envPath("LUMEN_BINARY_DIR");
    const QString goldenDir = source + "/tests/reader/engine/golden/pages/";
    const QString out = binary + "/golden_pages/" + g.name + ".png";
    QDir().mkpath(binary + "/golden_pages");
    // An empty font folder leaves the outline family.
    QString fonts = source + "/tests/data/fonts";
    if (g.outline) {
        if (!outlineFontIsPinnedOne())
            GTEST_SKIP() << "the outline goldens need IPA Gothic with SHA-256 " << kOutlineFontSha256
                         << " at " << kOutlineFontPath;
        fonts = binary + "/golden_pages/no_fonts";
        QDir().mkpath(fonts);
    }

    QProcess render;
    render.start(binary + "/bin/render-page",
        { source + "/" + g.book, out, "--mode", QString::number(g.mode), "--size",
            QString("%1x%2").arg(g.size.width()).arg(g.size.height()), "--page", QString::number(g.page),
            "--fonts", fonts, "--font-size", QString::number(g.fontSize), "--ruby", "1", "--line-spacing",
            QString::number(g.lineSpacing), "--lines" });
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QByteArray lines = render.readAllStandardOutput();
    QImage image(out);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), g.size);

    engine_test::expectGoldenPage(goldenDir, g.name, image, lines, out);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageGolden, ::testing::ValuesIn(kPages),
    [](const ::testing::TestParamInfo<GoldenPage>& info) { return std::string(info.param.name); });

} // namespace
