// fontsheet: draws every TEC display font of the font folder (platform::fontsDir(), or
// --fonts DIR) and the outline font ("lcfont", IPA Gothic on this desktop) through the reading
// engine's drawing context into one PNG: horizontal lines, vertical columns, the turned glyphs of
// the landscape holdings, and the page primitives (outline, lines, XOR marking).
//
//   fontsheet [--fonts DIR] [OUTPUT.png]      (default output: fontsheet.png)
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/GlyphDraw.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/fonts/TecFont.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/Fonts.h"
#include "platform/LocalFiles.h"
#include "platform/PlatformPaths.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/qtargs/QtCommandLine.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const toolargs::Usage kUsage { "fontsheet", "usage: fontsheet [--fonts DIR] [OUTPUT.png]\n",
    "Draws every TEC display font of the font folder (or DIR) and the outline font through the\n"
    "reading engine into one PNG, OUTPUT.png (default: fontsheet.png).\n"
    "Exit status: 0 drawn, 1 the sheet could not be written, 2 bad arguments.\n" };

constexpr int kPageWidthPx = 1000;
constexpr int kMarginPx = 20;
constexpr int kLabelPx = 14;
constexpr int kOutlineSamplePx = 24;
constexpr std::uint32_t kInk = 0x101010;
constexpr std::uint32_t kPaper = 0xFFFFFF;
constexpr std::uint32_t kRule = 0x8080C0;
constexpr std::uint32_t kMark = 0x00FFFF; // XOR with white paper gives red

const char* const kHorizontalLines[] = {
    "縦書きと横書きの見本です。",
    "ABCabc 0123 ｱｲｳｴｵ ＡＢＣ「かな」",
};
const char* const kVerticalColumns[] = {
    "春の夜の静かな読書",
    "文字の向きを確かめる",
};
constexpr int kColumnChars = 10;

struct SpecimenFont {
    int number = 0; // registered font number, 1-based
    int sizePx = 0;
    QString name;
};

// The display fonts the engine registered from the font folder, smallest first.
std::vector<SpecimenFont> registeredDisplayFonts()
{
    std::vector<SpecimenFont> fonts;
    const ViewState& view = *engine().theViewState;
    for (int number = 1; number <= view.displayFontCount; ++number) {
        const TecCatalogEntry& entry = view.fontCatalogue[number - 1];
        const QByteArray name(entry.name, static_cast<int>(strnlen(entry.name, sizeof entry.name)));
        fonts.push_back({ number, view.fontNativeSizes[number], sjisToString(name.constData()) });
    }
    return fonts;
}

// Draws one line of text in the context's current font: horizontally from (x, baseline), or
// vertically downwards from (x, top) with one cell per character.
void drawSample(
    DrawContext& context, const QString& text, int x, int y, bool vertical, int cellPx, int ascentPx)
{
    for (const QChar character : text) {
        const QString one(character);
        const MallocPtr<char> sjis(stringToSjis(one));
        const int advance = sjis ? context.charWidth(sjis.get()) : cellPx;
        if (vertical) {
            context.drawChar(x, y + ascentPx, 0, &one, kRotationUpright);
            y += cellPx;
        } else {
            context.drawChar(x, y, 0, &one, kRotationUpright);
            x += advance;
        }
    }
}

void drawLabel(DrawContext& context, const QString& text, int x, int top)
{
    context.applyFont(QString::fromLatin1(platform::kDeviceFontFamily), kLabelPx, 0, 0, false);
    context.drawString(2, x, top + QFontMetrics(context.font()).ascent(), text);
}

int blockHeight(int sizePx)
{
    const int horizontal = kLabelPx + 8 + 2 * (sizePx + 8);
    const int vertical = kColumnChars * sizePx;
    return std::max(horizontal, vertical) + 24;
}

// One block: a label, the horizontal lines on the left, the vertical columns (right to left) on
// the right. `family` and `sizePx` select the font through applyFont, as the viewer does.
int drawFontBlock(DrawContext& context, const QString& family, int sizePx, const QString& label, int top)
{
    drawLabel(context, label, kMarginPx, top);
    context.applyFont(family, sizePx, 0, 0, false);
    const bool registered = context.fontIndex() > 0;
    const int ascentPx = registered ? sizePx : QFontMetrics(context.font()).ascent();
    int baseline = top + kLabelPx + 8 + ascentPx;
    for (const char* line : kHorizontalLines) {
        drawSample(context, QString::fromUtf8(line), kMarginPx, baseline, false, sizePx, ascentPx);
        baseline += sizePx + 8;
    }
    int columnX = kPageWidthPx - kMarginPx - sizePx;
    for (const char* column : kVerticalColumns) {
        drawSample(context, QString::fromUtf8(column), columnX, top, true, sizePx, ascentPx);
        columnX -= sizePx + sizePx / 2;
    }
    const int height = blockHeight(sizePx);
    context.drawLine(kMarginPx, top + height - 12, kPageWidthPx - kMarginPx, top + height - 12, kRule);
    return height;
}

// The glyph turns used by vertical writing and the landscape holdings, with their codes.
int drawTurnBlock(DrawContext& context, const QString& family, int sizePx, int top)
{
    drawLabel(context,
        QStringLiteral("%1 %2 px, glyph rotation codes: 0 upright, 1 clockwise, 3 counter-clockwise, "
                       "4 mirrored, 5 flipped")
            .arg(family)
            .arg(sizePx),
        kMarginPx, top);
    static const int codes[] = { kRotationUpright, kRotationClockwise, kRotationCounterClockwise,
        kRotationMirrored, kRotationFlipped };
    const QString glyph = QString::fromUtf8("字");
    int x = kMarginPx;
    const int glyphTop = top + kLabelPx + 10;
    for (int code : codes) {
        context.applyFont(family, sizePx, 0, 0, false);
        context.drawRect(x - 2, glyphTop - 2, sizePx + 4, sizePx + 4, kRule);
        const int descent = context.fontIndex() > 0 ? 0 : QFontMetrics(context.font()).descent();
        context.drawChar(x, glyphTop + sizePx - descent, 0, &glyph, code);
        drawLabel(context, QString::number(code), x + sizePx / 2 - 3, glyphTop + sizePx + 6);
        x += sizePx * 2 + 10;
    }
    return kLabelPx + 10 + sizePx + 6 + kLabelPx + 16;
}

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser arguments;
    if (const std::optional<int> done
        = toolargs::readCommandLine(arguments, { { "--fonts", "a folder" } }, argc, argv, kUsage))
        return *done;
    if (arguments.positionalArguments().size() > 1)
        return toolargs::refuse(kUsage);
    // The fonts read are kept from being the sheet; a termination signal leaves no temporary.
    platform::guardToolOutputs();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    platform::installFontSubstitutions();

    const QString output = arguments.positionalArguments().value(0, QStringLiteral("fontsheet.png"));
    const QString fontFolder = arguments.isSet(QStringLiteral("fonts"))
        ? arguments.value(QStringLiteral("fonts"))
        : platform::fontsDir();

    // A private engine record: the sheet reads no settings file and writes none.
    auto block = std::make_unique<EngineWorkBlock>();
    connectEngineLayers();
    engine().theSettings = &block->settings;
    engine().theViewState = &block->view;
    std::fill(std::begin(block->view.fontHandles), std::end(block->view.fontHandles), kFontSlotNotLoaded);
    engine().currentTextColour = kInk;
    engine().currentBackgroundColour = kPaper;
    createTextCodecs();

    // The engine's own registration of display fonts, from the folder it would use.
    qputenv("PLATFORM_FONT_DIR", platform::encodeFileName(fontFolder));
    scanDisplayFonts();
    const std::vector<SpecimenFont> fonts = registeredDisplayFonts();
    QStringList registeredFamilies;
    fontFamilyCatalog(registeredFamilies);
    const QString registeredFamily = registeredFamilies.value(0);
    if (fonts.empty())
        std::fprintf(stderr, "fontsheet: no TEC fonts in %s\n", qUtf8Printable(fontFolder));

    int pageHeight = 2 * kMarginPx + kLabelPx + 12;
    for (const SpecimenFont& font : fonts)
        pageHeight += blockHeight(font.sizePx);
    pageHeight += blockHeight(kOutlineSamplePx);
    const int turnSizePx = fonts.empty() ? kOutlineSamplePx : std::max(24, fonts.back().sizePx);
    pageHeight += 2 * (kLabelPx + 10 + turnSizePx + 6 + kLabelPx + 16);

    QImage page(kPageWidthPx, pageHeight, QImage::Format_RGB32);
    engine().viewWidth = page.width();
    engine().viewHeight = page.height();
    DrawContext& context = *currentDrawContext();
    context.setDevice(&page);
    context.begin();
    context.eraseAll();
    context.drawRect(4, 4, page.width() - 8, page.height() - 8, kRule);

    const QString outlineFamily = QString::fromLatin1(platform::kDeviceFontFamily);
    int top = kMarginPx;
    drawLabel(context,
        QStringLiteral("TEC display fonts from %1 and the outline font \"%2\" (%3)")
            .arg(QDir::toNativeSeparators(fontFolder), outlineFamily, platform::deviceFontSubstitute()),
        kMarginPx, top);
    top += kLabelPx + 12;
    // Marks the first sample word of the first block the way a selection is marked.
    const int markTop = top + kLabelPx + 8;
    for (const SpecimenFont& font : fonts) {
        const QString label = QStringLiteral("%1  %2 px  (registered font %3)")
                                  .arg(font.name)
                                  .arg(font.sizePx)
                                  .arg(font.number);
        top += drawFontBlock(context, registeredFamily, font.sizePx, label, top);
    }
    top += drawFontBlock(context, outlineFamily, kOutlineSamplePx,
        QStringLiteral("%1 (outline)  %2 px").arg(outlineFamily).arg(kOutlineSamplePx), top);
    if (!fonts.empty()) {
        const int markSize = fonts.front().sizePx;
        context.xorFillRect(kMarginPx, markTop, 4 * markSize, markSize, kMark);
        top += drawTurnBlock(context, registeredFamily, turnSizePx, top);
    }
    drawTurnBlock(context, outlineFamily, turnSizePx, top);
    context.end(true);
    context.setDevice(nullptr);

    // Coded whole, then written in one replacement (platform/outputfile).
    QByteArray png;
    QBuffer buffer(&png);
    std::string message = "cannot write " + platform::encodeFileName(output).toStdString()
        + ": the sheet could not be coded as PNG";
    if (!buffer.open(QIODevice::WriteOnly) || !page.save(&buffer, "PNG")
        || !platform::writeWholeFile(platform::encodeFileName(output).constData(), png.constData(),
            static_cast<std::size_t>(png.size()), &message)) {
        std::fprintf(stderr, "fontsheet: %s\n", message.c_str());
        return 1;
    }
    unloadAllExternalFonts();
    engine().theSettings = nullptr;
    engine().theViewState = nullptr;
    std::printf("fontsheet: wrote %s (%d x %d; %zu TEC fonts from %s and the outline font %s)\n",
        qUtf8Printable(QFileInfo(output).absoluteFilePath()), page.width(), page.height(), fonts.size(),
        qUtf8Printable(fontFolder), qUtf8Printable(platform::deviceFontSubstitute()));
    return 0;
}
