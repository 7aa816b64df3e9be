// tunedeck-library scan|list|limit ...
// The player's music library without windows, for users and tests:
//   scan  rescans the enabled sources into the library file, as the player's "Update library"
//         does: prints "read PATH" for every tune whose tags were read, "drop PATH" for every
//         entry that left the library, then "tunes N read R dropped D". D counts as well the
//         tunes the library file cannot hold (a TAB, CR or LF in the path, or a line over the
//         file's limit): each is named on the standard error, a TAB, CR or LF in its path written
//         as \t, \r or \n and every backslash doubled, so that it stays on its line.
//   list  prints the library's tunes in library order, one a line: path, title, artist, album,
//         genre, play time, track, play count, last play date, rate and comment, TAB-separated.
//   Both read the attribute file beside the library file (TuneAttributes.h); scan writes it
//   back, without the records of tunes that left the library for good, only when it was read.
//   limit the tunes that library-limit conditions let through (see its own usage).
// The sources are those of the player's configuration (group "Library" of "TuneDeck"), which
// the options below override for this run only (the configuration is never written):
//   --sources LIST   the enabled sources: "none" or a comma list of internal, wmp, cf, sd, other
//   --cf-dir DIR, --sd-dir DIR   the folder on the card, relative to its root ("/Music")
//   --other-dir DIR  the Other folder
//   --library FILE   the library file (default: ".library" in the player's data folder)
// Tags are read by the decoder plug-ins of the installation folder (PLATFORM_INSTALL_DIR).
// A library file is read only when it is a regular file (a FIFO or a device would block or never
// end) of at most kMaxLibraryFileBytes; its lines that are no tune are skipped, and list says how
// many. Paths are taken as bytes: they need not be UTF-8.
// Exits 0 on success, 1 when the library file cannot be read (list) or written (scan), or holds
// lines but no tune (list: it is no library file), 2 on bad arguments.
#include "LimitCommand.h"
#include "platform/Config.h"
#include "platform/LocalFiles.h"
#include "platform/outputfile/OutputTemporaries.h"
#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayerConfigKeys.h"
#include "player/core/PluginManager.h"
#include "player/core/SystemHelpers.h"
#include "player/library/LibraryFile.h"
#include "player/library/LibraryScan.h"
#include "player/library/MusicLibraryServices.h"
#include "player/library/TuneAttributes.h"
#include "plugins/api/MediaInfo.h"
#include "tools/support/qtargs/QtCommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Texts that may hold a path go out with the path's own bytes.
void printLine(const QString& text)
{
    std::printf("%s\n", platform::encodeFileName(text).constData());
}

// A path on one line of the standard error: a TAB or a line break as an escape, and every
// backslash doubled, so that an escape is told from the same characters in a name.
QString shownPath(const QString& path)
{
    QString shown;
    for (const QChar c : path) {
        if (c == QLatin1Char('\\'))
            shown += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            shown += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            shown += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            shown += QLatin1String("\\r");
        else
            shown += c;
    }
    return shown;
}

void printError(const QString& text)
{
    std::fprintf(stderr, "tunedeck-library: %s\n", platform::encodeFileName(text).constData());
}

const toolargs::Usage kUsage { "tunedeck-library",
    "usage: tunedeck-library scan [--library FILE] [--sources LIST] [--cf-dir DIR] [--sd-dir DIR]\n"
    "                             [--other-dir DIR]\n"
    "       tunedeck-library list [--library FILE]\n"
    "       tunedeck-library limit [ARGUMENT...]\n"
    "LIST is \"none\" or a comma list of internal, wmp, cf, sd, other.\n",
    "scan rescans the enabled sources into the library file; list prints the library's tunes, one\n"
    "a line, their fields TAB-separated; limit prints those that conditions let through\n"
    "(tunedeck-library limit --help). The sources are the player's; the options override them\n"
    "for this run only.\n"
    "Exit status: 0 done, 1 the library file cannot be read or written, or holds no tune,\n"
    "2 bad arguments.\n" };

int usage()
{
    return toolargs::refuse(kUsage);
}

// Messages of the numbered table on the standard error.
class PrintingPresenter : public DlgErrorPresenter {
public:
    bool sawError = false;
    // The box's text as the table composed it (a path follows the text after a blank).
    bool present(const DlgError::Shown& box) override
    {
        sawError = true;
        printError(box.text);
        return false;
    }
};

// The library sources of the player's configuration, read as the player reads them.
void readSourceSettings(GlobalObj& global)
{
    namespace key = playerconfig::key;
    platform::Config config(playerconfig::FileName);
    config.setGroup(playerconfig::group::Library);
    global.useInternalDir = config.readBoolEntry(key::InternalDir, true);
    global.useWmpDir = config.readBoolEntry(key::WmpDir, QFileInfo(musicFolder()).isDir());
    global.useCF = config.readBoolEntry(key::CF, true);
    global.useSD = config.readBoolEntry(key::SD, true);
    global.useOther = config.readBoolEntry(key::Other, false);
    global.cfDir = config.readEntry(key::CFDir, QString());
    global.sdDir = config.readEntry(key::SDDir, QString());
    global.otherDir = config.readEntry(key::OtherDir, QString());
}

bool applySources(GlobalObj& global, const QString& list)
{
    global.useInternalDir = global.useWmpDir = global.useCF = global.useSD = global.useOther = false;
    if (list == QLatin1String("none"))
        return true;
    for (const QString& name : list.split(QLatin1Char(','))) {
        if (name == QLatin1String("internal"))
            global.useInternalDir = true;
        else if (name == QLatin1String("wmp"))
            global.useWmpDir = true;
        else if (name == QLatin1String("cf"))
            global.useCF = true;
        else if (name == QLatin1String("sd"))
            global.useSD = true;
        else if (name == QLatin1String("other"))
            global.useOther = true;
        else
            return false;
    }
    return true;
}

int scan(GlobalObj& global, const QString& libraryFile)
{
    // The player makes its data folder when it first writes a playlist; a first scan from here
    // may come before that.
    platform::makeFolders(platform::absoluteFileName(libraryFile).section(QLatin1Char('/'), 0, -2));
    const QString attributeFile = attributeFilePath(libraryFile);
    readAttributeFile(attributeFile, global.attrStore());
    LibraryScanReport report;
    rescanLibrary(global, libraryFile, global.libraryKeys, global.libraryEntries, &report);
    for (const QString& path : report.tagsRead)
        printLine(QStringLiteral("read ") + path);
    for (const QString& path : report.dropped)
        printLine(QStringLiteral("drop ") + path);
    for (const QString& path : report.unstorablePaths)
        printError(QStringLiteral("left out, the library file cannot hold a TAB or a line break in a path: ")
            + shownPath(path));
    for (const QString& path : report.overlongLines)
        printError(
            QStringLiteral("left out, its line would be longer than the library file holds (%1 bytes): ")
                .arg(kMaxLibraryLineBytes)
            + shownPath(path));
    printLine(QStringLiteral("tunes %1 read %2 dropped %3")
                  .arg(global.libraryKeys.size())
                  .arg(report.tagsRead.size())
                  .arg(report.dropped.size() + report.unstorablePaths.size() + report.overlongLines.size()));
    // The store refuses to write a file it could not read, so the records there stay.
    const bool isAttributesSaved = writeAttributeFile(attributeFile, global.attrStore());
    return report.isSaved && isAttributesSaved ? 0 : 1;
}

int list(GlobalObj& global, const QString& libraryFile)
{
    QString why;
    LibraryReadReport report;
    if (!loadLibrary(libraryFile, global.libraryKeys, global.libraryEntries, &why, &report)) {
        printError(QStringLiteral("cannot read the library file %1: %2").arg(libraryFile, why));
        return 1;
    }
    if (report.skippedLines > 0 && report.entryLines == 0) {
        printError(QStringLiteral("%1: not a library file: none of its %2 lines is a tune")
                       .arg(libraryFile)
                       .arg(report.skippedLines));
        return 1;
    }
    if (report.skippedLines > 0)
        printError(QStringLiteral("warning: %1: lines that are no tune, skipped: %2")
                       .arg(libraryFile)
                       .arg(report.skippedLines));
    readAttributeFile(attributeFilePath(libraryFile), global.attrStore());
    const QChar tab = QLatin1Char('\t');
    for (const QString& path : global.libraryKeys) {
        MediaInfo tune;
        parseLibraryEntry(global.libraryEntries.value(path), tune);
        QString line = path + tab + tune.title + tab + tune.artist + tab + tune.album + tab + tune.genre + tab
            + QString::number(tune.playTime) + tab + QString::number(tune.track) + tab;
        const MusicInfo* attributes = global.attrStore().get(path);
        const MusicInfo none;
        const MusicInfo& shown = attributes ? *attributes : none;
        line += QString::number(shown.playCount) + tab + dateText(shown) + tab
            + QString::number(int(shown.rate)) + tab + shown.comment;
        printLine(line);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // An interrupted scan leaves the library file as it was and no temporary beside it. The files
    // read are not guarded as inputs: scan writes back the library it read.
    platform::removeTemporariesOnTermination();
    // From the bytes of argv, not QCoreApplication::arguments(), which loses bytes that are not
    // UTF-8 (Shift_JIS file names).
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << platform::decodeFileName(QByteArray(argv[i]));
    if (args.isEmpty())
        return usage();
    // The command word first; what follows it is the command's own.
    const QString command = args.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h"))
        return toolargs::showHelp(kUsage);
    const bool isScan = command == QLatin1String("scan");
    if (command == QLatin1String("limit")) {
        QCoreApplication app(argc, argv);
        return runLimitCommand(args.mid(1));
    }
    if (!isScan && command != QLatin1String("list")) {
        if (command.size() > 1 && command.startsWith(QLatin1Char('-')))
            return toolargs::refuse(kUsage, QStringLiteral("unknown option ") + command);
        return usage();
    }
    std::vector<toolargs::Option> options { { "--library", "a file" } };
    if (isScan)
        options.insert(options.end(),
            { { "--sources", "a list" }, { "--cf-dir", "a folder" }, { "--sd-dir", "a folder" },
                { "--other-dir", "a folder" } });
    QCommandLineParser arguments;
    if (const std::optional<int> done = toolargs::readCommandLine(arguments, options, args.mid(1), kUsage))
        return *done;
    if (!arguments.positionalArguments().isEmpty()) {
        printError(QStringLiteral("unexpected argument \"%1\"").arg(arguments.positionalArguments().first()));
        return usage();
    }

    QCoreApplication app(argc, argv);
    auto global = std::make_unique<GlobalObj>();
    readSourceSettings(*global);
    const QString libraryFile = arguments.isSet(QStringLiteral("library"))
        ? arguments.value(QStringLiteral("library"))
        : libraryFilePath();
    if (isScan) {
        const QString sources = arguments.value(QStringLiteral("sources"));
        if (arguments.isSet(QStringLiteral("sources")) && !applySources(*global, sources)) {
            printError(QStringLiteral("unknown source in \"%1\"").arg(sources));
            return usage();
        }
        if (arguments.isSet(QStringLiteral("cf-dir")))
            global->cfDir = arguments.value(QStringLiteral("cf-dir"));
        if (arguments.isSet(QStringLiteral("sd-dir")))
            global->sdDir = arguments.value(QStringLiteral("sd-dir"));
        if (arguments.isSet(QStringLiteral("other-dir")))
            global->otherDir = platform::absoluteFileName(arguments.value(QStringLiteral("other-dir")));
    }

    PrintingPresenter presenter;
    DlgError::setPresenter(&presenter);
    MusicLibraryServices services(*global);
    setLibraryServices(&services);
    global->setPluginManager(std::make_unique<PluginManager>());

    const int status
        = command == QLatin1String("scan") ? scan(*global, libraryFile) : list(*global, libraryFile);

    setLibraryServices(nullptr);
    global.reset();
    DlgError::setPresenter(nullptr);
    return status;
}
