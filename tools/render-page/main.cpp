// render-page: opens a book in the reading engine, headless, and writes the page it shows as a
// PNG. Prints "START END" first: for a plain-text book byte offsets of the page from the text
// start (END exclusive), for a structured book positions ENTRY:OFFSET:UNIT (entry index, source
// byte offset of the page's start node, unit offset; END where the next page starts). With
// --lines, then each line of the page as UTF-8 text, ruby written after its base as 《reading》
// and emphasis as 《ヽヽ》. `render-page --help` explains the options.
//
// Starts from the default settings in a private HOME (the user's settings file is never read or
// written), so that it draws the page a reader's first start draws in a frame of that size: the
// same font family (the outline family, whatever TEC fonts there are), size and weight. WxH is the size of
// the PNG, which shows the page upright in every layout mode: the page image of a landscape holding (modes 1
// and 2) is turned for output. The page image follows the layout mode as the viewer frame's does, so a
// structured book that brings its own mode, and the mode then chosen for it, give the page a frame of that
// size shows. Exit status: 0 the page was written, 1 the book could not be opened or laid out or the PNG not
// written, 2 a bad argument.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/QuietFrontEnd.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/structured/StructuredBookEngine.h"

#include "platform/Fonts.h"
#include "platform/LocalFiles.h"
#include "platform/PlatformPaths.h"
#include "platform/inputfile/InputFile.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "tools/support/qtargs/QtCommandLine.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QTransform>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitBadArgument = 2;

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

const char kSynopsis[]
    = "usage: render-page BOOK OUT.png [--mode 0-3] [--size WxH] [--page N | --commands LIST] [--lines]\n"
      "                   [--fonts DIR] [--font-size PX] [--ruby 0-2] [--line-spacing 0-4]\n";

const char kHelp[]
    = "\n"
      "Lays out a plain-text book (Shift_JIS, .txt or .tlk) or a structured book (.tlf) in the\n"
      "reading engine and writes the page it shows as OUT.png. Prints where the page starts and\n"
      "where the next one starts, \"START END\", first: byte offsets in a plain-text book,\n"
      "ENTRY:OFFSET:UNIT in a structured book (entry index, source byte offset of the page's\n"
      "start node, unit offset in it).\n"
      "\n"
      "  --mode M          layout mode (default 0):\n"
      "                      0  portrait holding, vertical writing\n"
      "                      1  landscape holding, horizontal writing\n"
      "                      2  landscape holding, vertical writing\n"
      "                      3  portrait holding, horizontal writing\n"
      "                    a structured book opens in the mode it asks for; M is then chosen as\n"
      "                    from the menu, where the book allows it\n"
      "  --size WxH        size of the PNG in pixels, each 64..8192 (default 480x640); the page\n"
      "                    is drawn upright in every mode\n"
      "  --page N          show page N, counted from 1 by paging forward (default 1)\n"
      "  --commands LIST   instead of --page: viewer command codes 0..255, comma-separated, run\n"
      "                    in order after the book is opened (e.g. 4,4,3)\n"
      "  --lines           after START END, print each line of the page as UTF-8 text, ruby\n"
      "                    after its base as 漢字《かんじ》\n"
      "  --fonts DIR       draw with the first TEC family of the folder DIR (else the outline\n"
      "                    family); without it the page is drawn as the reader draws it at its\n"
      "                    first start: with the outline family\n"
      "  --font-size PX    font size in pixels: one of the sizes of the TEC fonts in the folder,\n"
      "                    or with an outline font any size it draws, within 8..64\n"
      "  --ruby R          ruby notation read from the text: 0 none, 1 《ルビ》, 2 （ルビ）\n"
      "  --line-spacing S  line spacing level 0..4\n"
      "  -h, --help        show this help\n"
      "\n"
      "Exit status: 0 the page was written; 1 the book could not be opened or laid out, or the\n"
      "PNG could not be written; 2 a bad argument.\n";

const toolargs::Usage kUsage { "render-page", kSynopsis, kHelp };

// What is wrong with the arguments, for the message; empty when nothing is.
struct ArgumentError {
    std::string text;
    bool failed() const { return !text.empty(); }
};

bool parseInt(const std::string& text, int low, int high, int* value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno == ERANGE || v < low || v > high)
        return false;
    *value = static_cast<int>(v);
    return true;
}

ArgumentError badValue(const std::string& option, const std::string& value, const char* expected)
{
    return { option + " " + value + ": expected " + expected };
}

// The book must be a regular file that can be read. Its kind is judged before it is opened: a
// FIFO or a device would block the open for ever. The name is taken as bytes (it need not be
// UTF-8). Its size is the engine's to judge, by the kind of book it turns out to be.
ArgumentError checkBook(const std::string& book)
{
    const platform::InputFile input(book.c_str(), { UINT64_MAX, true, "a book" });
    if (input.isOpen())
        return {};
    return { input.message() };
}

ArgumentError parseOption(const std::string& option, const std::string& value, Options& o)
{
    if (option == "--mode") {
        if (!parseInt(value, 0, 3, &o.mode))
            return badValue(option, value, "a layout mode 0-3 (see --help)");
    } else if (option == "--size") {
        const std::size_t x = value.find('x');
        if (x == std::string::npos || !parseInt(value.substr(0, x), 64, 8192, &o.width)
            || !parseInt(value.substr(x + 1), 64, 8192, &o.height))
            return badValue(option, value, "WxH, each 64..8192");
    } else if (option == "--page") {
        if (!parseInt(value, 1, 1000000, &o.page))
            return badValue(option, value, "a page number 1..1000000");
    } else if (option == "--commands") {
        const QStringList codes = QString::fromLocal8Bit(value.c_str()).split(',', Qt::SkipEmptyParts);
        int code = 0;
        for (const QString& text : codes) {
            if (!parseInt(text.trimmed().toStdString(), 0, 255, &code))
                return badValue(option, value, "command codes 0..255, comma-separated");
            o.commands.push_back(code);
        }
        if (codes.isEmpty())
            return badValue(option, value, "command codes 0..255, comma-separated");
    } else if (option == "--fonts") {
        if (platform::fileStatus(value.c_str()).kind != platform::FileKind::Folder)
            return { option + " " + value + ": no such folder" };
        o.fonts = value;
    } else if (option == "--font-size") {
        if (!parseInt(value, 8, 64, &o.fontSize))
            return badValue(option, value, "a size in pixels, 8..64");
    } else if (option == "--ruby") {
        if (!parseInt(value, 0, 2, &o.ruby))
            return badValue(option, value, "a ruby mode 0-2");
    } else if (option == "--line-spacing") {
        if (!parseInt(value, 0, 4, &o.lineSpacing))
            return badValue(option, value, "a line spacing level 0-4");
    }
    return {};
}

const char* const kValueOptions[]
    = { "--mode", "--size", "--page", "--commands", "--fonts", "--font-size", "--ruby", "--line-spacing" };

std::vector<toolargs::Option> options()
{
    std::vector<toolargs::Option> all { { "--lines" } };
    for (const char* name : kValueOptions)
        all.push_back({ name, "a value" });
    return all;
}

// The options and operands the parser read, checked and put into `o`.
ArgumentError takeArguments(const QCommandLineParser& arguments, Options& o)
{
    o.lines = arguments.isSet(QStringLiteral("lines"));
    for (const char* name : kValueOptions) {
        for (const QString& value : arguments.values(QString::fromLatin1(name + 2))) {
            const ArgumentError error = parseOption(name, platform::encodeFileName(value).toStdString(), o);
            if (error.failed())
                return error;
        }
    }
    if (arguments.isSet(QStringLiteral("page")) && !o.commands.empty())
        return { "--page and --commands exclude each other" };
    const QStringList positional = arguments.positionalArguments();
    if (positional.size() < 2)
        return { positional.empty() ? "missing BOOK and OUT.png" : "missing OUT.png" };
    if (positional.size() > 2)
        return { "unexpected argument " + platform::encodeFileName(positional[2]).toStdString() };
    o.book = platform::encodeFileName(positional[0]).toStdString();
    o.out = platform::encodeFileName(positional[1]).toStdString();
    return checkBook(o.book);
}

// Whether the display family draws `size`: a TEC family only the sizes of its fonts, an outline
// family any size when it scales, else its own sizes. `offered` lists the family's sizes.
bool familyDrawsSize(int size, QString* offered)
{
    const std::uint16_t* table = fontSizeTable(true);
    QStringList sizes;
    bool listed = false;
    for (int i = 0; table[i] != 0; ++i) {
        listed = listed || table[i] == size;
        sizes << QString::number(table[i]);
    }
    *offered = sizes.isEmpty() ? QStringLiteral("none") : sizes.join(QStringLiteral(", "));
    if (listed)
        return true;
    // A family known by substitution only scales when the family drawn in its place does.
    return !isRegisteredFontFamily(engine().fontFamilyName)
        && QFontDatabase::isScalable(QFontInfo(QFont(engine().fontFamilyName)).family());
}

int refuse(const std::string& message)
{
    toolargs::refuse(kUsage, message);
    return kExitBadArgument;
}

bool landscapeHolding(int mode)
{
    return mode == 1 || mode == 2;
}

// The front end of a headless run. Its page image is the viewer frame's: the output's size, its
// sides swapped while the layout mode holds the page landscape. Whenever the engine recomputes its
// geometry the image follows the mode, and the geometry is then computed once more for it, as the
// frame does; everything else is quiet (warnings go to standard error).
class HeadlessFrontEnd final : public QuietFrontEnd {
public:
    HeadlessFrontEnd(int width, int height)
        : width_(width)
        , height_(height)
    {
    }

    bool turned() const
    {
        return landscapeHolding(engine().theSettings ? engine().theSettings->layoutMode : 0);
    }
    const QImage& page() const { return page_; }

    // True when the image had to change.
    bool followLayoutMode()
    {
        const QSize wanted = turned() ? QSize(height_, width_) : QSize(width_, height_);
        if (page_.size() == wanted && currentDrawContext()->device() == &page_)
            return false;
        currentDrawContext()->setDevice(nullptr);
        page_ = QImage(wanted, QImage::Format_RGB32);
        page_.fill(Qt::white);
        engine().viewWidth = wanted.width();
        engine().viewHeight = wanted.height();
        currentDrawContext()->setDevice(&page_);
        return true;
    }

    void refreshScrollBar() override
    {
        if (followLayoutMode())
            recomputeLayoutMetrics();
    }

private:
    int width_;
    int height_;
    QImage page_;
};

// The viewer command that chooses a layout mode, as the 縦書／横書 menu posts it.
int layoutModeCommand(int mode)
{
    static constexpr int kCommands[4] = { cmdLayoutMode0, cmdLayoutMode1, cmdLayoutMode2, cmdLayoutMode3 };
    return kCommands[mode];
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
        const std::uint8_t* from = engine().lineTableArea[i];
        const std::uint8_t* to = i + 1 < count ? engine().lineTableArea[i + 1] : engine().pageEndPtr;
        if (!from || !to || to < from)
            break;
        std::printf("%s\n", lineText(from, to).toUtf8().constData());
    }
}

// ---- structured books ----------------------------------------------------------------------------

std::string structuredPosition(const StructuredPagePosition& position)
{
    return std::to_string(position.entry) + ":" + std::to_string(position.sourceOffset) + ":"
        + std::to_string(position.unit);
}

// The page's span and (with --lines) its lines; false when no page of the book was laid out.
bool printStructuredPage(bool lines)
{
    StructuredPagePosition start;
    StructuredPagePosition end;
    if (!structured().structuredPageSpan(&start, &end))
        return false;
    std::printf("%s %s\n", structuredPosition(start).c_str(), structuredPosition(end).c_str());
    if (lines)
        for (const std::string& line : structured().structuredPageLines())
            std::printf("%s\n", line.c_str());
    return true;
}

// Encoded whole, then written in one checked replacement: a full disk or a file-size limit leaves
// an older PNG of that name as it was, and a folder, a FIFO, a device or the book itself is
// refused. The name is taken as bytes. False with `message` saying why.
bool writePng(const QImage& image, const std::string& path, std::string& message)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        message = "cannot write " + path + ": the page could not be coded as PNG";
        return false;
    }
    return platform::writeWholeFile(
        path.c_str(), png.constData(), static_cast<std::size_t>(png.size()), &message);
}

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser arguments;
    if (const std::optional<int> done = toolargs::readCommandLine(arguments, options(), argc, argv, kUsage))
        return *done;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The book and fonts read are kept from being the PNG; a termination signal leaves no
    // temporary; a file-size limit fails the write (reported) instead of ending the program.
    platform::guardToolOutputs();
    QGuiApplication app(argc, argv);
    // The outline family resolves as in the reader ("lcfont" to IPA Gothic).
    platform::installFontSubstitutions();

    Options o;
    const ArgumentError error = takeArguments(arguments, o);
    if (error.failed())
        return refuse(error.text);

    // A private home: the defaults, and no settings file of the user's touched.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "render-page: cannot make a temporary folder\n");
        return kExitFailure;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    if (!o.fonts.empty())
        qputenv("PLATFORM_FONT_DIR", QByteArray(o.fonts.c_str()));

    // The page image in the device's orientation: a landscape holding turns it.
    HeadlessFrontEnd frontEndOfRun(o.width, o.height);
    setFrontEndBridge(&frontEndOfRun);
    // Uninstalled on every way out, before the front end itself ends.
    const struct Uninstall {
        ~Uninstall() { setFrontEndBridge(nullptr); }
    } uninstall;
    frontEndOfRun.followLayoutMode();

    installPlainTextLayout();
    // A structured book is opened by its own engine.
    StructuredBookEngine structuredBooks;
    structuredBooks.install();
    if (!engineStart()) {
        std::fprintf(stderr, "render-page: the engine did not start\n");
        return kExitFailure;
    }
    scanDisplayFonts();
    // The reader draws with the family its settings name (at first the outline family) whatever
    // fonts the folder holds; a folder given here is a choice of its first TEC family.
    if (!o.fonts.empty())
        chooseDisplayFont();
    // A size the family cannot draw would give blank glyphs: refuse it before drawing.
    QString offered;
    if (o.fontSize > 0 && !familyDrawsSize(o.fontSize, &offered)) {
        engineStop();
        currentDrawContext()->setDevice(nullptr);
        const std::string family = engine().fontFamilyName.toStdString();
        return refuse("--font-size " + std::to_string(o.fontSize) + ": the fonts (" + family
            + ") draw only the sizes " + offered.toStdString());
    }
    ViewerSettings& s = *engine().theSettings;
    s.layoutMode = o.mode;
    if (o.fontSize > 0)
        s.fontSize = o.fontSize;
    if (o.ruby >= 0)
        s.rubyMode = o.ruby;
    if (o.lineSpacing >= 0)
        s.lineSpacing = o.lineSpacing;
    recomputeLayoutMetrics();

    const bool opened = engineOpenBook(o.book.c_str());
    const bool structuredBook = opened && openBook().kind() == BookKind::Structured;
    if (!opened || (!structuredBook && (!engine().plainBookOpen || !engine().pageStartPtr))) {
        std::fprintf(
            stderr, "render-page: cannot open %s as a plain-text or structured book\n", o.book.c_str());
        engineStop();
        currentDrawContext()->setDevice(nullptr);
        return kExitFailure;
    }
    // A structured book opens in the mode it asks for; the mode asked for here is then chosen as a
    // reader chooses it.
    if (structuredBook && s.layoutMode != o.mode)
        engineCommand(layoutModeCommand(o.mode));
    redrawPage(0);
    if (o.commands.empty()) {
        for (int i = 1; i < o.page; ++i) {
            if (structuredBook) {
                if (pageForward(engine().pageMetrics.linesPerPage) != 1)
                    break;
                continue;
            }
            // A step that had to re-read the block first is taken again, as the dispatcher does.
            if (pageForward(engine().pageMetrics.linesPerPage) != 1
                && (engine().plainPageReady || pageForward(engine().pageMetrics.linesPerPage) != 1))
                break;
        }
    } else {
        for (int code : o.commands)
            engineCommand(code);
    }
    // Draw the page shown once more, so that the line table and the image describe it.
    redrawPage(0);

    if (structuredBook) {
        if (!printStructuredPage(o.lines)) {
            std::fprintf(stderr, "render-page: no page of %s could be laid out\n", o.book.c_str());
            engineStop();
            currentDrawContext()->setDevice(nullptr);
            return kExitFailure;
        }
    } else {
        std::printf("%lld %lld\n", static_cast<long long>(blockOffsetOf(engine().pageStartPtr)),
            static_cast<long long>(engine().pageEndPtr ? blockOffsetOf(engine().pageEndPtr)
                                                       : blockOffsetOf(engine().pageStartPtr)));
        if (o.lines)
            printLines();
    }
    std::fflush(stdout);

    currentDrawContext()->end(true);
    const QImage& page = frontEndOfRun.page();
    const QImage upright = frontEndOfRun.turned() ? page.transformed(QTransform().rotate(90)) : page;
    std::string message;
    const bool written = writePng(upright, o.out, message);
    engineStop();
    currentDrawContext()->setDevice(nullptr);
    if (!written) {
        std::fprintf(stderr, "render-page: %s\n", message.c_str());
        return kExitFailure;
    }
    return 0;
}
