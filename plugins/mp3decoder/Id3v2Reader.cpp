// The ID3v2 tag walk. Frame headers are 6 bytes in 2.2 (3-character id, 24-bit big-endian size)
// and 10 bytes in 2.3/2.4 (4-character id, 32-bit size, two flag bytes; the size is big-endian
// in 2.3 and syncsafe in 2.4). At most MaxFramePayloadBytes of a frame are read; the rest is
// skipped, by seeking where the tag is not unsynchronised, so a tag with a picture costs a few
// small reads.
#include "Id3Tags.h"

#include "plugins/api/MediaInfo.h"

#include <QIODevice>
#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace id3 {

int getSyncsafeValue(const unsigned char* bytes)
{
    return ((bytes[0] & 0x7f) << 21) | ((bytes[1] & 0x7f) << 14) | ((bytes[2] & 0x7f) << 7)
        | (bytes[3] & 0x7f);
}

bool parseID3V2Header(const unsigned char* bytes, int length, ID3V2TAG& header)
{
    if (length < ID3V2HeaderBytes || std::memcmp(bytes, "ID3", 3) != 0)
        return false;
    std::memcpy(header.magic, bytes, 3);
    header.majorVersion = bytes[3];
    header.revision = bytes[4];
    header.flags = bytes[5];
    std::memcpy(header.size, bytes + 6, 4);
    return true;
}

int getSizeFromID3(const ID3V2TAG& header)
{
    return getSyncsafeValue(header.size) + ID3V2HeaderBytes;
}

qint64 tagBytesWithFooter(const ID3V2TAG& header)
{
    const bool hasFooter = header.majorVersion == 4 && (header.flags & 0x10);
    return qint64(getSizeFromID3(header)) + (hasFooter ? ID3V2HeaderBytes : 0);
}

namespace {

enum FrameField { TitleField, ArtistField, AlbumField, TrackField, GenreField, FieldCount };

const char* const frameIds22[FieldCount] = { "TT2", "TP1", "TAL", "TRK", "TCO" };
const char* const frameIds23[FieldCount] = { "TIT2", "TPE1", "TALB", "TRCK", "TCON" };

quint32 readBe32(const unsigned char* b)
{
    return (quint32(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

// Reads the tag's bytes from the device up to the tag's end. In an unsynchronised 2.2/2.3 tag
// every 0x00 that follows 0xFF was inserted by the writer and is dropped here, so frame sizes
// count the bytes as delivered.
class TagCursor {
public:
    TagCursor(QIODevice& device, qint64 end, bool unsynchronised)
        : m_device(device)
        , m_end(end)
        , m_unsynchronised(unsynchronised)
    {
    }

    // Raw bytes left before the tag's end (an upper bound on the bytes read() can deliver).
    qint64 remaining() const { return std::max<qint64>(0, m_end - m_device.pos()); }

    int read(unsigned char* dst, int count)
    {
        if (!m_unsynchronised) {
            const qint64 n = std::min<qint64>(count, remaining());
            const qint64 got = n > 0 ? m_device.read(reinterpret_cast<char*>(dst), n) : 0;
            return got > 0 ? int(got) : 0;
        }
        int got = 0;
        while (got < count) {
            unsigned char byte = 0;
            if (!nextResynchronised(byte))
                break;
            dst[got++] = byte;
        }
        return got;
    }

    bool skip(qint64 count)
    {
        if (count <= 0)
            return true;
        if (!m_unsynchronised) {
            if (count > remaining())
                return false;
            return m_device.seek(m_device.pos() + count);
        }
        unsigned char byte = 0;
        for (qint64 i = 0; i < count; ++i)
            if (!nextResynchronised(byte))
                return false;
        return true;
    }

private:
    bool nextRaw(unsigned char& byte)
    {
        char c = 0;
        if (remaining() <= 0 || !m_device.getChar(&c))
            return false;
        byte = static_cast<unsigned char>(c);
        return true;
    }

    bool nextResynchronised(unsigned char& byte)
    {
        if (!nextRaw(byte))
            return false;
        if (byte == 0x00 && m_lastWasFF) {
            if (!nextRaw(byte))
                return false;
        }
        m_lastWasFF = byte == 0xff;
        return true;
    }

    QIODevice& m_device;
    const qint64 m_end;
    const bool m_unsynchronised;
    bool m_lastWasFF = false;
};

// Undo unsynchronisation in place (a 2.4 frame flagged so); returns the new length.
int resynchronise(unsigned char* data, int length)
{
    int out = 0;
    for (int i = 0; i < length; ++i) {
        data[out++] = data[i];
        if (data[i] == 0xff && i + 1 < length && data[i + 1] == 0x00)
            ++i;
    }
    return out;
}

QString decodeUtf16(const unsigned char* data, int length, bool bigEndian)
{
    if (length >= 2 && data[0] == 0xff && data[1] == 0xfe) {
        bigEndian = false;
        data += 2;
        length -= 2;
    } else if (length >= 2 && data[0] == 0xfe && data[1] == 0xff) {
        bigEndian = true;
        data += 2;
        length -= 2;
    }
    QString text;
    const int units = length / 2;
    text.reserve(units);
    for (int i = 0; i < units; ++i) {
        const unsigned char a = data[2 * i];
        const unsigned char b = data[2 * i + 1];
        const char16_t unit = bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

int lengthToZero(const unsigned char* data, int length)
{
    const void* zero = std::memchr(data, 0, size_t(length));
    return zero ? int(static_cast<const unsigned char*>(zero) - data) : length;
}

// Text of one text frame: an encoding byte, then the text. Encoding 0 is the system's 8-bit
// code page (Shift_JIS), 1 UTF-16 after its byte-order mark (little-endian without one),
// 2 UTF-16 big-endian, 3 UTF-8. Only the first of several strings is taken.
QString decodeFrameText(const unsigned char* data, int length, const TextCodecSource& codecSource)
{
    if (length < 1)
        return QString();
    const unsigned char encoding = data[0];
    ++data;
    --length;
    switch (encoding) {
    case 0: {
        const int n = lengthToZero(data, length);
        const char* bytes = reinterpret_cast<const char*>(data);
        QTextCodec* const codec = codecSource ? codecSource() : nullptr;
        return codec ? codec->toUnicode(bytes, n) : QString::fromLatin1(bytes, n);
    }
    case 3:
        return QString::fromUtf8(reinterpret_cast<const char*>(data), lengthToZero(data, length));
    case 2:
        return decodeUtf16(data, length, true);
    default:
        return decodeUtf16(data, length, false);
    }
}

bool isAllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void storeField(int field, const QString& text, MediaInfo& info)
{
    switch (field) {
    case TitleField:
        info.title = text;
        break;
    case ArtistField:
        info.artist = text;
        break;
    case AlbumField:
        info.album = text;
        break;
    case TrackField: {
        const int slash = text.indexOf(u'/');
        bool ok = false;
        const int track = (slash >= 0 ? text.left(slash) : text).toInt(&ok);
        info.track = ok ? track : 0;
        break;
    }
    case GenreField: {
        const int close = text.indexOf(u')');
        if (text.startsWith(u'(') && close > 0) {
            const QString number = text.mid(1, close - 1);
            // "(RX)", "(CR)" and the like are no genre numbers: keep the text.
            if (isAllDigits(number)) {
                bool ok = false;
                const int index = number.toInt(&ok);
                if (ok && index < GenreCount)
                    info.genre = genreName(index);
                return;
            }
        }
        info.genre = text;
        break;
    }
    default:
        break;
    }
}

} // namespace

bool readID3v2Tag(QIODevice& file, const TextCodecSource& codec, MediaInfo& info)
{
    unsigned char headerBytes[ID3V2HeaderBytes];
    if (!file.seek(0)
        || file.read(reinterpret_cast<char*>(headerBytes), ID3V2HeaderBytes) != ID3V2HeaderBytes)
        return true;
    ID3V2TAG header;
    if (!parseID3V2Header(headerBytes, ID3V2HeaderBytes, header))
        return true;

    const int major = header.majorVersion;
    int idLength = 4;
    int frameHeaderLength = 10;
    if (major <= 2) {
        idLength = 3;
        frameHeaderLength = 6;
        if (header.flags & 0x40) // compressed 2.2 tag: no scheme was ever defined for it
            return false;
    } else if (major > 4) {
        return false;
    }
    const char* const* frameIds = major <= 2 ? frameIds22 : frameIds23;

    // The walk never leaves the tag, nor the file when the tag claims more than the file holds.
    const qint64 tagEnd = std::min<qint64>(getSizeFromID3(header), file.size());
    const bool tagUnsynchronised = (header.flags & 0x80) != 0;
    TagCursor cursor(file, tagEnd, tagUnsynchronised && major <= 3);

    if (major >= 3 && (header.flags & 0x40)) {
        unsigned char sizeBytes[4];
        if (cursor.read(sizeBytes, 4) != 4)
            return false;
        qint64 rest = 0;
        if (major == 3) {
            rest = readBe32(sizeBytes); // @0: u32 big-endian, bytes after this field
        } else {
            rest = qint64(getSyncsafeValue(sizeBytes)) - 4; // @0: syncsafe, counts this field too
            if (rest < 2)
                return false;
        }
        if (!cursor.skip(rest))
            return false;
    }

    unsigned char frame[MaxFramePayloadBytes];
    while (cursor.remaining() >= frameHeaderLength) {
        unsigned char fh[10] = {};
        if (cursor.read(fh, frameHeaderLength) != frameHeaderLength || fh[0] == 0)
            break; // padding, or the tag's last bytes
        qint64 size = 0;
        unsigned char formatFlags = 0;
        if (major <= 2) {
            size = (fh[3] << 16) | (fh[4] << 8) | fh[5];
        } else {
            size = major == 3 ? qint64(readBe32(fh + 4)) : qint64(getSyncsafeValue(fh + 4));
            formatFlags = fh[9]; // @9; @8 holds status flags, none of which matter here
        }
        if (size > cursor.remaining())
            return false; // a frame reaching past the tag

        int field = -1;
        for (int i = 0; i < FieldCount; ++i) {
            if (std::memcmp(fh, frameIds[i], size_t(idLength)) == 0) {
                field = i;
                break;
            }
        }
        // Compressed or encrypted text cannot be shown; skip such frames like unknown ones.
        const bool unreadable = (major == 3 && (formatFlags & 0xc0)) || (major == 4 && (formatFlags & 0x0c));
        if (field < 0 || size == 0 || unreadable) {
            if (!cursor.skip(size))
                return false;
            continue;
        }

        const int take = int(std::min<qint64>(size, MaxFramePayloadBytes));
        if (cursor.read(frame, take) != take)
            return false;
        const qint64 excess = size - take;

        unsigned char* payload = frame;
        int length = take;
        if (major == 3 && (formatFlags & 0x20)) { // grouping identity byte
            payload += 1;
            length -= 1;
        }
        if (major == 4) {
            if (formatFlags & 0x40) { // grouping identity byte
                payload += 1;
                length -= 1;
            }
            if (formatFlags & 0x01) { // data length indicator, 4 bytes
                payload += 4;
                length -= 4;
            }
            if (length > 0 && ((formatFlags & 0x02) || tagUnsynchronised))
                length = resynchronise(payload, length);
        }
        if (length > 0)
            storeField(field, decodeFrameText(payload, length, codec), info);

        if (!cursor.skip(excess))
            return false;
    }
    return true;
}

bool readID3v1Tag(QIODevice& file, const TextCodecSource& codecSource, MediaInfo& info)
{
    const qint64 size = file.size();
    if (size < ID3V1TagBytes)
        return true;
    unsigned char tag[ID3V1TagBytes];
    if (!file.seek(size - ID3V1TagBytes)
        || file.read(reinterpret_cast<char*>(tag), ID3V1TagBytes) != ID3V1TagBytes
        || std::memcmp(tag, "TAG", 3) != 0)
        return true;

    // @3 title, @33 artist, @63 album: 30 bytes each, padded with zeros or spaces.
    QString* const fields[3] = { &info.title, &info.artist, &info.album };
    for (int i = 0; i < 3; ++i) {
        if (!fields[i]->isEmpty())
            continue;
        char text[31];
        std::memcpy(text, tag + 3 + 30 * i, 30);
        text[30] = 0;
        if (text[29] == ' ') {
            for (int k = 29; k > 0 && text[k] == ' '; --k)
                text[k] = 0;
        }
        const int n = int(std::strlen(text));
        QTextCodec* const codec = codecSource ? codecSource() : nullptr;
        *fields[i] = codec ? codec->toUnicode(text, n) : QString::fromLatin1(text, n);
    }
    // @127 genre byte.
    if (info.genre.isEmpty() && tag[127] < GenreCount)
        info.genre = genreName(tag[127]);
    // @97 comment, 30 bytes; in ID3v1.1 its byte 28 is 0 and byte 29 the track.
    if (info.track < 1)
        info.track = (tag[97 + 28] == 0 && tag[97 + 29] != 0) ? tag[97 + 29] : -1;
    return true;
}

} // namespace id3
