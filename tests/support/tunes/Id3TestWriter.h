// A tiny ID3 tag writer for tests: frames, tags (any version, flags, extended header, padding,
// unsynchronisation) and ID3v1 tags, built byte by byte so each case states exactly what lies in
// the file.
#pragma once

#include <QByteArray>
#include <QString>

#include <initializer_list>

namespace id3test {

inline QByteArray syncsafe(quint32 value)
{
    QByteArray b(4, 0);
    for (int i = 3; i >= 0; --i) {
        b[i] = char(value & 0x7f);
        value >>= 7;
    }
    return b;
}

inline QByteArray be(quint32 value, int bytes)
{
    QByteArray b(bytes, 0);
    for (int i = bytes - 1; i >= 0; --i) {
        b[i] = char(value & 0xff);
        value >>= 8;
    }
    return b;
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Every 0xFF gets a 0x00 after it: a valid (if wasteful) unsynchronisation.
inline QByteArray unsynchronise(const QByteArray& data)
{
    QByteArray out;
    for (char c : data) {
        out.append(c);
        if (uchar(c) == 0xff)
            out.append('\0');
    }
    return out;
}

// One frame: id, body and (2.3/2.4) format flags; the size field is written for `major`.
inline QByteArray frame(
    int major, const char* id, const QByteArray& body, int formatFlags = 0, int sizeOverride = -1)
{
    const quint32 size = sizeOverride >= 0 ? quint32(sizeOverride) : quint32(body.size());
    QByteArray f(id);
    if (major <= 2)
        f += be(size, 3);
    else
        f += (major == 3 ? be(size, 4) : syncsafe(size)) + bytes({ 0, formatFlags });
    return f + body;
}

inline QByteArray text(int encoding, const QByteArray& encoded)
{
    return QByteArray(1, char(encoding)) + encoded;
}

inline QByteArray utf16(const QString& s, bool bigEndian, bool withMark)
{
    QByteArray b;
    if (withMark)
        b += bigEndian ? bytes({ 0xfe, 0xff }) : bytes({ 0xff, 0xfe });
    for (QChar c : s) {
        const ushort u = c.unicode();
        b += bigEndian ? bytes({ u >> 8, u & 0xff }) : bytes({ u & 0xff, u >> 8 });
    }
    return b;
}

// A whole ID3v2 tag; the size counts everything after the header, as written.
inline QByteArray tag(int major, int flags, const QByteArray& body, int padding = 0)
{
    QByteArray content = body + QByteArray(padding, 0);
    return QByteArray("ID3") + bytes({ major, 0, flags }) + syncsafe(quint32(content.size())) + content;
}

inline QByteArray field30(const QByteArray& text, char pad)
{
    QByteArray f = text.left(30);
    return f + QByteArray(30 - f.size(), pad);
}

// A 128-byte ID3v1 tag; a track above 0 makes it ID3v1.1.
inline QByteArray v1Tag(const QByteArray& title, const QByteArray& artist, const QByteArray& album, int genre,
    int track = 0, char pad = 0)
{
    QByteArray comment(30, 0);
    comment.replace(0, 7, "comment");
    if (track > 0)
        comment[29] = char(track);
    else
        comment[28] = 'x';
    return QByteArray("TAG") + field30(title, pad) + field30(artist, pad) + field30(album, pad) + "1999"
        + comment + QByteArray(1, char(genre));
}

} // namespace id3test
