// mp3towav IN.mp3 OUT.wav [--seek SECONDS]
// Loads libvxippplugin from the installation's plug-in folder, prints the tune's tag and codec
// information as "key: value" lines, opens the tune with a small synchronous reader table,
// optionally seeks, and writes what readSamples delivers (2 channels, 16-bit, the stream's rate)
// to OUT.wav. OUT is written into a fresh file beside it that takes its place once whole (a
// failure or a termination signal leaves an existing OUT as it was and nothing beside it); it is
// written through a symbolic link, keeps the mode of a file it replaces, and is never a folder, a
// FIFO, a device or IN itself. "-" is refused by name as either: the tune is read twice (its
// information, then its sound) and the WAV's sizes are written last, which neither standard input
// nor standard output can serve. Exit status:
//   0  the tune was decoded whole
//   1  IN holds nothing to decode: missing, a folder, empty, unreadable, no MPEG audio, or not
//      named *.mp3 (nothing is written); or OUT cannot be written (the cause is named)
//   2  wrong arguments (a negative --seek or "-" too), the plug-in does not load
//   3  IN is damaged or cut short: OUT holds what could be decoded, and the damage is told on
//      stderr as the decoder reports it
#include "platform/LocalFiles.h"
#include "platform/PlatformPaths.h"
#include "platform/inputfile/InputFile.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/ToolOutputs.h"
#include "plugins/api/DirectFileReader.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/MusicPluginInterface.h"
#include "plugins/api/PluginEntry.h"
#include "plugins/api/TuneDeckDecoder.h"
#include "tools/support/qtargs/QtCommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLoggingCategory>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

void putLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// The 44-byte header of a 16-bit stereo PCM WAV file; sizes little-endian.
QByteArray wavHeader(int frequency, quint32 dataBytes)
{
    QByteArray h;
    h += "RIFF";
    putLe(h, 36 + dataBytes, 4);
    h += "WAVEfmt ";
    putLe(h, 16, 4); // fmt chunk size
    putLe(h, 1, 2); // PCM
    putLe(h, 2, 2); // channels
    putLe(h, quint32(frequency), 4);
    putLe(h, quint32(frequency) * 4, 4); // bytes per second
    putLe(h, 4, 2); // bytes per frame
    putLe(h, 16, 2); // bits per sample
    h += "data";
    putLe(h, dataBytes, 4);
    return h;
}

void printLine(const char* key, const QString& value)
{
    std::printf("%s: %s\n", key, value.toUtf8().constData());
}

enum ExitStatus { Decoded = 0, NothingToDecode = 1, NotWritten = 1, Failed = 2, DataLost = 3 };

const toolargs::Usage kUsage { "mp3towav", "usage: mp3towav IN.mp3 OUT.wav [--seek SECONDS]\n",
    "Decodes an MP3 file through the player's decoder plug-in into a 16-bit stereo WAV file,\n"
    "after printing the tune's tag and codec information; --seek starts SECONDS into the tune.\n"
    "IN and OUT are files: \"-\" (standard input or output) is refused.\n"
    "Exit status: 0 decoded, 1 IN holds nothing to decode or OUT cannot be written, 2 bad\n"
    "arguments or the plug-in does not load, 3 IN is damaged or cut short: OUT holds what could\n"
    "be decoded.\n" };

// The decoder plug-in tells what damage it meets (lost sync, muted frames, a file cut short) and
// why it refuses a file as warnings of this logging category.
constexpr const char* DecoderCategory = "tunedeck.mp3";

struct DecoderWarnings {
    QtMessageHandler previous = nullptr;
    bool echo = false; // print each as it comes, or only keep it
    QStringList kept;
    int count = 0;
};
DecoderWarnings decoderWarnings;

void catchDecoderWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtWarningMsg || !context.category || std::strcmp(context.category, DecoderCategory) != 0) {
        if (decoderWarnings.previous)
            decoderWarnings.previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toUtf8().constData());
        return;
    }
    ++decoderWarnings.count;
    if (decoderWarnings.echo)
        std::fprintf(stderr, "mp3towav: warning: %s\n", message.toUtf8().constData());
    else
        decoderWarnings.kept << message;
}

// A path as the user gave it, bytes that are not UTF-8 included.
QByteArray shown(const QString& path)
{
    return platform::encodeFileName(path);
}

int fail(const QString& input, const char* what)
{
    std::fprintf(stderr, "mp3towav: %s: %s\n", shown(input).constData(), what);
    return NothingToDecode;
}

// Why IN cannot be decoded before the decoder is asked, or 0 when it is a readable, non-empty
// regular file. The kind is judged before anything is opened: a FIFO would block the open for
// ever and a device such as /dev/zero never ends. An MP3 stream has no largest size; the
// decoder bounds its own search for a first frame instead.
int checkInput(const QString& input)
{
    const platform::InputFile file(shown(input).constData(), { UINT64_MAX, false, "an MP3 file" });
    if (!file.isOpen())
        return fail(input, file.reason().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser arguments;
    if (const std::optional<int> done
        = toolargs::readCommandLine(arguments, { { "--seek", "a value" } }, argc, argv, kUsage))
        return *done;
    const QStringList paths = arguments.positionalArguments();
    if (paths.size() != 2)
        return toolargs::refuse(kUsage);
    long seekSeconds = -1;
    if (arguments.isSet(QStringLiteral("seek"))) {
        const QString seconds = arguments.value(QStringLiteral("seek"));
        bool ok = false;
        seekSeconds = seconds.toLong(&ok);
        if (!ok || seekSeconds < 0)
            return toolargs::refuse(
                kUsage, QStringLiteral("--seek takes whole seconds from 0 on, not \"%1\"").arg(seconds));
    }
    const QString input = paths[0];
    const QString output = paths[1];
    if (input == QLatin1String("-"))
        return toolargs::refuse(
            kUsage, QStringLiteral("\"-\": standard input is not read: name an MP3 file"));
    if (output == QLatin1String("-"))
        return toolargs::refuse(kUsage,
            QStringLiteral(
                "\"-\": standard output is not written (the WAV's sizes come last): name a WAV file"));
    platform::guardToolOutputs();
    QCoreApplication app(argc, argv);
    if (const int refused = checkInput(input))
        return refused;
    // Judged before anything is decoded. Not forced to the disk: a converted file can be made
    // again, and the sync cost more than a tenth of a whole conversion.
    platform::OutputFile out(shown(output).constData(), { false });
    if (!out.isOpen()) {
        std::fprintf(stderr, "mp3towav: %s\n", out.message().c_str());
        return NotWritten;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("tunedeck.mp3.warning=true"));
    decoderWarnings.previous = qInstallMessageHandler(catchDecoderWarnings);

    QLibrary library(QDir(platform::pluginsDir()).filePath("libvxippplugin.so"));
    auto instantiate = reinterpret_cast<UcmInstantiateFunction>(library.resolve(PluginEntrySymbol));
    if (!instantiate) {
        std::fprintf(stderr, "mp3towav: %s\n", library.errorString().toUtf8().constData());
        return Failed;
    }
    QUnknownInterface* unknown = instantiate();
    QUnknownInterface* iface = nullptr;
    if (!unknown || unknown->queryInterface(IID_MusicPlugin, &iface) != QueryInterfaceSupported) {
        std::fprintf(stderr, "mp3towav: the library is no decoder plug-in\n");
        return Failed;
    }
    auto* plugin = static_cast<MusicPluginInterface*>(iface);
    TuneDeckDecoder* decoder = plugin->decoder();
    int status = Decoded;

    MediaInfo info;
    info.fileInfo = QFileInfo(input);
    CodecInfo codec;
    const bool known = decoder->getCodecInformation(info, codec);
    // What the information query met is met again while decoding; told only when it refuses.
    const QStringList refusalNotes = decoderWarnings.kept;
    decoderWarnings.kept.clear();
    decoderWarnings.count = 0;
    decoderWarnings.echo = true;
    printLine("title", info.title);
    printLine("artist", info.artist);
    printLine("album", info.album);
    printLine("genre", info.genre);
    printLine("track", QString::number(info.track));
    if (known) {
        printLine("play_time", QString::number(info.playTime));
        printLine("channels", QString::number(codec.channels));
        printLine("bit_rate", QString::number(codec.bitRate));
        printLine("frequency", QString::number(codec.frequency));
        printLine("bits_per_sample", QString::number(codec.bitsPerSample));
        printLine("format", codec.format);
        printLine("display", QString(codec.display).replace('\n', " / "));
    }

    if (!known) {
        status = fail(input, "holds no MPEG audio (MPEG-1 or MPEG-2 Layer III frames)");
        for (const QString& note : refusalNotes)
            std::fprintf(stderr, "mp3towav: %s\n", note.toUtf8().constData());
    } else if (!decoder->open(input, directFileReader())) {
        const bool named = QFileInfo(input).suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0;
        status = fail(
            input, named ? "cannot be opened for decoding" : "the decoder plays only files named *.mp3");
    } else {
        if (seekSeconds >= 0)
            decoder->setCurTime(seekSeconds);
        // The PCM goes to the output as it comes, through one staging buffer, behind a header
        // whose sizes are filled in at the end: holding the whole stream in memory first cost
        // more in page faults and copies than decoding did.
        const QByteArray placeholder = wavHeader(codec.frequency, 0);
        bool writing = out.write(placeholder.constData(), size_t(placeholder.size()));
        constexpr long DeliveryFrames = 4608;
        constexpr size_t StagingFrames = 4 * DeliveryFrames;
        // Not zeroed: only what readSamples wrote is ever written out.
        const std::unique_ptr<short[]> staging(new short[2 * StagingFrames]);
        size_t staged = 0; // stereo frames held in `staging`
        quint64 totalFrames = 0;
        auto flush = [&] {
            const qint64 bytes = qint64(staged) * 4;
            if (writing && bytes > 0) {
                // Samples to little-endian in place (nothing to do on a little-endian host).
                qToLittleEndian<qint16>(staging.get(), qsizetype(2 * staged), staging.get());
                writing = out.write(staging.get(), size_t(bytes));
            }
            staged = 0;
        };
        long got = 0;
        bool more = true;
        while (more) {
            if (StagingFrames - staged < size_t(DeliveryFrames))
                flush();
            more = decoder->readSamples(staging.get() + 2 * staged, DeliveryFrames, got);
            const size_t frames = size_t(std::max(got, 0L));
            staged += frames;
            totalFrames += frames;
        }
        flush();
        decoder->close();
        printLine("frames", QString::number(totalFrames));
        const quint64 dataBytes = 4 * totalFrames;
        const QByteArray header = wavHeader(codec.frequency, quint32(dataBytes));
        if (!writing || !out.writeAt(0, header.constData(), size_t(header.size())) || !out.commit()) {
            std::fprintf(stderr, "mp3towav: %s\n", out.message().c_str());
            status = NotWritten;
        } else if (decoderWarnings.count > 0) {
            std::fprintf(stderr, "mp3towav: warning: %s: audio was lost; %s holds what could be decoded\n",
                shown(input).constData(), shown(output).constData());
            status = DataLost;
        }
    }
    plugin->release();
    unknown->release();
    return status;
}
