// mp3towav IN.mp3 OUT.wav [--seek SECONDS]
// Loads libvxippplugin from the installation's plug-in folder, prints the tune's tag and codec
// information as "key: value" lines, opens the tune with a small synchronous reader table,
// optionally seeks, and writes what readSamples delivers (2 channels, 16-bit, the stream's rate)
// to OUT.wav. Exits 1 when the tune does not open, 2 on any other failure.
#include "platform/PlatformPaths.h"
#include "plugins/api/FileReaderCallback.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/MusicPluginInterface.h"
#include "plugins/api/PluginEntry.h"
#include "plugins/api/TuneDeckDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The reader table's file: the player's read-ahead thread reduced to direct reads.
QFile* readerFile = nullptr;

const FileReaderCallback readerTable = {
    [](QFile* file) {
        readerFile = file;
        return true;
    },
    [] { readerFile = nullptr; },
    [](char* buffer, unsigned int length) {
        const qint64 n = readerFile ? readerFile->read(buffer, length) : 0;
        return n > 0 ? int(n) : 0;
    },
    [] { return !readerFile || readerFile->atEnd(); },
    [](long position) { return readerFile && readerFile->seek(position); },
};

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

int usage()
{
    std::fprintf(stderr, "usage: mp3towav IN.mp3 OUT.wav [--seek SECONDS]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--seek"))
        return usage();
    long seekSeconds = -1;
    if (args.size() == 4) {
        bool ok = false;
        seekSeconds = args[3].toLong(&ok);
        if (!ok)
            return usage();
    }
    const QString input = args[0];
    const QString output = args[1];

    QLibrary library(QDir(platform::pluginsDir()).filePath("libvxippplugin.so"));
    auto instantiate = reinterpret_cast<UcmInstantiateFunction>(library.resolve(PluginEntrySymbol));
    if (!instantiate) {
        std::fprintf(stderr, "mp3towav: %s\n", library.errorString().toUtf8().constData());
        return 2;
    }
    QUnknownInterface* unknown = instantiate();
    QUnknownInterface* iface = nullptr;
    if (!unknown || unknown->queryInterface(IID_MusicPlugin, &iface) != QueryInterfaceSupported) {
        std::fprintf(stderr, "mp3towav: the library is no decoder plug-in\n");
        return 2;
    }
    auto* plugin = static_cast<MusicPluginInterface*>(iface);
    TuneDeckDecoder* decoder = plugin->decoder();
    int status = 0;

    MediaInfo info;
    info.fileInfo = QFileInfo(input);
    CodecInfo codec;
    const bool known = decoder->getCodecInformation(info, codec);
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

    if (!known || !decoder->open(input, &readerTable)) {
        std::fprintf(stderr, "mp3towav: cannot open %s\n", input.toUtf8().constData());
        status = 1;
    } else {
        if (seekSeconds >= 0)
            decoder->setCurTime(seekSeconds);
        QByteArray pcm;
        std::vector<short> buffer(2 * 4608);
        // Each delivery is turned into little-endian bytes in one chunk and appended whole:
        // appending byte by byte cost more than decoding.
        std::vector<char> chunk(buffer.size() * 2);
        long got = 0;
        bool more = true;
        while (more) {
            more = decoder->readSamples(buffer.data(), 4608, got);
            const size_t samples = size_t(2 * std::max(got, 0L));
            for (size_t i = 0; i < samples; ++i) {
                const quint16 sample = quint16(buffer[i]);
                chunk[2 * i] = char(sample & 0xFF);
                chunk[2 * i + 1] = char(sample >> 8);
            }
            pcm.append(chunk.data(), qsizetype(2 * samples));
        }
        decoder->close();
        printLine("frames", QString::number(pcm.size() / 4));
        QSaveFile out(output);
        const QByteArray header = wavHeader(codec.frequency, quint32(pcm.size()));
        if (!out.open(QIODevice::WriteOnly) || out.write(header) != header.size()
            || out.write(pcm) != pcm.size() || !out.commit()) {
            std::fprintf(stderr, "mp3towav: cannot write %s\n", output.toUtf8().constData());
            status = 2;
        }
    }
    plugin->release();
    unknown->release();
    return status;
}
