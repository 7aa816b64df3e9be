// render-page: opens a plain-text book in the reading engine, headless, and writes the page it
// shows as a PNG. Prints "START END" first (byte offsets of the page from the text start, END
// exclusive); with --lines, then each line of the page as UTF-8 text, ruby written after its base
// as 《reading》 and emphasis as 《ヽヽ》.
//
//   render-page BOOK OUT.png [--mode 0-3] [--size WxH] [--page N | --commands LIST] [--lines]
//               [--fonts DIR] [--font-size PX] [--ruby 0-2] [--line-spacing 0-4]
//
// Starts from the default settings in a private HOME (the user's settings file is never read or
// written). WxH is the size of the PNG, which shows the page upright in every layout mode: the
// page image of a landscape holding (modes 1 and 2) is turned for output.
#include "reader/engine/BookFile.h"
#include "reader/engine/Dispatcher.h"
#include "reader/engine/DrawContext.h"
#include "reader/engine/EngineState.h"
#include "reader/engine/FontRegistry.h"
#include "reader/engine/FontSizes.h"
#include "reader/engine/Navigation.h"
#include "reader/engine/PlainPage.h"
#include "reader/engine/TextConversion.h"

#include "platform/Fonts.h"
#include "platform/PlatformPaths.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTransform>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string book;
    std::string out;
    int mode = 0;
    int width = 480;
    int height = 640;
    int page = 1;
    std::vector<int> commands;
    bool lines = false;
    std::string fonts;
    int fontSize = -1;
    int ruby = -1;
    int lineSpacing = -1;
};

void usage()
{
    std::fprintf(stderr,
        "usage: render-page BOOK OUT.png [--mode 0-3] [--size WxH] [--page N | --commands LIST] [--lines]\n"
        "                   [--fonts DIR] [--font-size PX] [--ruby 0-2] [--line-spacing 0-4]\n");
}

bool parseInt(const char* text, int low, int high, int* value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!text[0] || *end || v < low || v > high)
        return false;
    *value = static_cast<int>(v);
    return true;
}

bool parseArguments(int argc, char** argv, Options& o)
{
    std::vector<std::string> positional;
    bool pageGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--lines") {
            o.lines = true;
        } else if (arg == "--mode" && hasValue) {
            if (!parseInt(argv[++i], 0, 3, &o.mode))
                return false;
        } else if (arg == "--size" && hasValue) {
            const std::string size = argv[++i];
            const std::size_t x = size.find('x');
            if (x == std::string::npos || !parseInt(size.substr(0, x).c_str(), 64, 8192, &o.width)
                || !parseInt(size.substr(x + 1).c_str(), 64, 8192, &o.height))
                return false;
        } else if (arg == "--page" && hasValue) {
            if (!parseInt(argv[++i], 1, 1000000, &o.page))
                return false;
            pageGiven = true;
        } else if (arg == "--commands" && hasValue) {
            const QStringList codes = QString::fromLocal8Bit(argv[++i]).split(',', Qt::SkipEmptyParts);
            for (const QString& code : codes) {
                int value = 0;
                if (!parseInt(code.trimmed().toLocal8Bit().constData(), 0, 255, &value))
                    return false;
                o.commands.push_back(value);
            }
        } else if (arg == "--fonts" && hasValue) {
            o.fonts = argv[++i];
        } else if (arg == "--font-size" && hasValue) {
            if (!parseInt(argv[++i], 8, 64, &o.fontSize))
                return false;
        } else if (arg == "--ruby" && hasValue) {
            if (!parseInt(argv[++i], 0, 2, &o.ruby))
                return false;
        } else if (arg == "--line-spacing" && hasValue) {
            if (!parseInt(argv[++i], 0, 4, &o.lineSpacing))
                return false;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2 || (pageGiven && !o.commands.empty()))
        return false;
    o.book = positional[0];
    o.out = positional[1];
    return true;
}

bool landscapeHolding(int mode)
{
    return mode == 1 || mode == 2;
}

// Picks the first TEC display family of the font folder, when there is one.
void chooseDisplayFont()
{
    QStringList families;
    if (fontFamilyCatalog(families) >= 1 && !families.isEmpty())
        setFontFamily(families.at(0));
}

// ---- the line dump ------------------------------------------------------------------------------

QString decode(const QByteArray& sjisBytes)
{
    return sjisToStringN(sjisBytes.constData(), static_cast<int>(sjisBytes.size()));
}

// The text of one page line as the reader sees it: line ends dropped, the ruby bar dropped (the
// reading stays after its base), an emphasis note ［＃「base」に傍点］ written as one ヽ per
// character of its base.
QString lineText(const std::uint8_t* from, const std::uint8_t* to)
{
    QByteArray bytes;
    for (const std::uint8_t* p = from; p < to; ++p)
        if (*p != '\r' && *p != '\n')
            bytes.append(static_cast<char>(*p));
    QString text = decode(bytes);
    text.remove(QChar(0xFF5C)); // ｜
    const QString noteOpen = QStringLiteral("［＃「");
    const QString emphasisClose = QStringLiteral("」に傍点］");
    int at = 0;
    while ((at = text.indexOf(noteOpen, at)) >= 0) {
        const int close = text.indexOf(emphasisClose, at + noteOpen.size());
        if (close < 0)
            break;
        const int baseLength = close - (at + noteOpen.size());
        const QString marks
            = QStringLiteral("《") + QString(baseLength, QChar(0x30FD)) + QStringLiteral("》");
        text.replace(at, close + emphasisClose.size() - at, marks);
        at += marks.size();
    }
    return text;
}

void printLines()
{
    const int count = lineTableCount();
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* from = lineTableArea[i];
        const std::uint8_t* to = i + 1 < count ? lineTableArea[i + 1] : pageEndPtr;
        if (!from || !to || to < from)
            break;
        std::printf("%s\n", lineText(from, to).toUtf8().constData());
    }
}

bool writePng(const QImage& image, const std::string& path)
{
    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image.save(&file, "PNG"))
        return false;
    return file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The outline family resolves as in the reader ("lcfont" to IPA Gothic).
    platform::installFontSubstitutions();

    Options o;
    if (!parseArguments(argc, argv, o)) {
        usage();
        return 2;
    }

    // A private home: the defaults, and no settings file of the user's touched.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "render-page: cannot make a temporary folder\n");
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    if (!o.fonts.empty())
        qputenv("PLATFORM_FONT_DIR", QByteArray(o.fonts.c_str()));

    // The page image in the device's orientation: a landscape holding turns it.
    const bool turned = landscapeHolding(o.mode);
    viewWidth = turned ? o.height : o.width;
    viewHeight = turned ? o.width : o.height;
    QImage page(viewWidth, viewHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    theDrawContext.setDevice(&page);

    installPlainTextLayout();
    if (!engineStart()) {
        std::fprintf(stderr, "render-page: the engine did not start\n");
        return 1;
    }
    scanDisplayFonts();
    chooseDisplayFont();
    ViewerSettings& s = *theSettings;
    s.layoutMode = o.mode;
    if (o.fontSize > 0)
        s.fontSize = o.fontSize;
    if (o.ruby >= 0)
        s.rubyMode = o.ruby;
    if (o.lineSpacing >= 0)
        s.lineSpacing = o.lineSpacing;
    recomputeLayoutMetrics();

    if (!engineOpenBook(o.book.c_str()) || !plainBookOpen || !pageStartPtr) {
        std::fprintf(stderr, "render-page: cannot open %s as a plain-text book\n", o.book.c_str());
        engineStop();
        theDrawContext.setDevice(nullptr);
        return 1;
    }
    redrawPage(0);
    if (o.commands.empty()) {
        for (int i = 1; i < o.page; ++i) {
            // A step that had to re-read the block first is taken again, as the dispatcher does.
            if (pageForward(pageMetrics.linesPerPage) != 1
                && (plainPageReady || pageForward(pageMetrics.linesPerPage) != 1))
                break;
        }
    } else {
        for (int code : o.commands)
            engineCommand(code);
    }
    // Draw the page shown once more, so that the line table and the image describe it.
    redrawPage(0);

    std::printf("%lld %lld\n", static_cast<long long>(blockOffsetOf(pageStartPtr)),
        static_cast<long long>(pageEndPtr ? blockOffsetOf(pageEndPtr) : blockOffsetOf(pageStartPtr)));
    if (o.lines)
        printLines();
    std::fflush(stdout);

    theDrawContext.end(true);
    const QImage upright = turned ? page.transformed(QTransform().rotate(o.mode == 1 ? 90 : 90)) : page;
    const bool written = writePng(upright, o.out);
    engineStop();
    theDrawContext.setDevice(nullptr);
    if (!written) {
        std::fprintf(stderr, "render-page: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}
