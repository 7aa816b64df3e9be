// Tagged MP3 tunes for the library's tests and benchmarks: one short tune is encoded with sox and
// lame, then copied under as many names as needed, each with its own ID3v2.3 tag in front and, if
// asked, an ID3v1 tag behind. Japanese texts go into the ID3v2 frames as UTF-16 (with a byte-order
// mark) or as Shift_JIS bytes under the 8-bit encoding, as files of this system's users carry them.
#pragma once

#include "tests/support/tunes/Id3TestWriter.h"
#include "tests/support/tunes/ToolRun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTextCodec>

namespace tunes {

enum class TagText { Utf16, ShiftJis };

struct TuneTags {
    QString title;
    QString artist;
    QString album;
    QString genre;
    int track = 0; // 0: no track frame
    TagText text = TagText::Utf16;
    bool hasId3v2 = true;
    // ID3v1 fields as raw bytes (Shift_JIS for Japanese), written when `hasId3v1`.
    bool hasId3v1 = false;
    QByteArray v1Title;
    QByteArray v1Artist;
    QByteArray v1Album;
    int v1Genre = 255;
};

// ID3v2 tags of the given texts (an empty one is left out) and track (0: none).
inline TuneTags tuneTags(const QString& title, const QString& artist = QString(),
    const QString& album = QString(), const QString& genre = QString(), int track = 0,
    TagText text = TagText::Utf16)
{
    TuneTags tags;
    tags.title = title;
    tags.artist = artist;
    tags.album = album;
    tags.genre = genre;
    tags.track = track;
    tags.text = text;
    return tags;
}

inline QByteArray shiftJis(const QString& text)
{
    QTextCodec* codec = QTextCodec::codecForName("Shift_JIS");
    return codec ? codec->fromUnicode(text) : QByteArray();
}

inline QByteArray textFrame(const char* id, const QString& value, TagText text)
{
    const QByteArray body = text == TagText::Utf16 ? id3test::text(1, id3test::utf16(value, false, true))
                                                   : id3test::text(0, shiftJis(value));
    return id3test::frame(3, id, body);
}

inline QByteArray id3v2Tag(const TuneTags& tags)
{
    QByteArray frames;
    const struct {
        const char* id;
        const QString& value;
    } fields[]
        = { { "TIT2", tags.title }, { "TPE1", tags.artist }, { "TALB", tags.album }, { "TCON", tags.genre } };
    for (const auto& field : fields) {
        if (!field.value.isEmpty())
            frames += textFrame(field.id, field.value, tags.text);
    }
    if (tags.track > 0)
        frames += textFrame("TRCK", QString::number(tags.track), TagText::ShiftJis);
    return id3test::tag(3, 0, frames);
}

// The audio of a short tune (`seconds` of a tone, mono, 64 kbit/s), encoded once into `folder`;
// empty when sox or lame failed.
inline QByteArray baseTuneAudio(const QString& folder, int seconds = 1)
{
    const QString mp3 = folder + QStringLiteral("/base-%1s.mp3").arg(seconds);
    if (!QFile::exists(mp3)) {
        const QString wav = folder + QStringLiteral("/base-%1s.wav").arg(seconds);
        if (!runTool("sox",
                { "-R", "-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", QString::number(seconds),
                    "sine", "440" })
            || !runTool("lame", { "--quiet", "-b", "64", wav, mp3 }))
            return QByteArray();
    }
    QFile file(mp3);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the tune with its tags to `path` (making its folders); false when it cannot.
inline bool writeTaggedTune(const QString& path, const QByteArray& audio, const TuneTags& tags)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    if (tags.hasId3v2)
        bytes += id3v2Tag(tags);
    bytes += audio;
    if (tags.hasId3v1)
        bytes += id3test::v1Tag(tags.v1Title, tags.v1Artist, tags.v1Album, tags.v1Genre);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace tunes
