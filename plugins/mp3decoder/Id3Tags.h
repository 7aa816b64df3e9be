// Reading the ID3 tags of an MP3 file into a MediaInfo: the ID3v2 tag at the start of the file
// (versions 2.2, 2.3 and 2.4) and the 128-byte ID3v1 tag at its end. Both read the device
// directly, decode 8-bit text with the given codec (Shift_JIS on this system; Latin-1 when the
// codec is null) and never read outside the tag.
#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QTextCodec;
struct MediaInfo;

namespace id3 {

// Four bytes of 7 bits each, most significant first: b0 x 2^21 + b1 x 2^14 + b2 x 2^7 + b3.
int getSyncsafeValue(const unsigned char* bytes);

// The 10-byte ID3v2 header as it lies at file offset 0.
struct ID3V2TAG {
    unsigned char magic[3] = {}; // @0: "ID3"
    unsigned char majorVersion = 0; // @3
    unsigned char revision = 0; // @4
    unsigned char flags = 0; // @5: 0x80 unsynchronisation, 0x40 extended header (2.3, 2.4), 0x10 footer (2.4)
    unsigned char size[4] = {}; // @6: syncsafe size of the tag after this header
};

inline constexpr int ID3V2HeaderBytes = 10;
inline constexpr int ID3V1TagBytes = 128;
// The most bytes of one frame ever read; the rest of a larger frame is skipped.
inline constexpr int MaxFramePayloadBytes = 198;

// Unpack a header; false unless the bytes start with "ID3".
bool parseID3V2Header(const unsigned char* bytes, int length, ID3V2TAG& header);
// The header's syncsafe size + 10.
int getSizeFromID3(const ID3V2TAG& header);
// The bytes the whole tag takes at the start of the file: getSizeFromID3, plus 10 for a 2.4 footer.
qint64 tagBytesWithFooter(const ID3V2TAG& header);

// genre_table: 148 names indexed 0 to 147.
inline constexpr int GenreCount = 148;
extern const char* const genre_table[GenreCount];
// The name at `index` passed through the translator; empty outside 0..147.
QString genreName(int index);

// Where the 8-bit text codec comes from. It is asked only when such text is decoded: looking the
// codec up loads conversion tables that a file without tags never needs.
using TextCodecSource = std::function<QTextCodec*()>;

// Read the ID3v2 tag; each frame found overwrites its field. False when the tag cannot be walked
// (unknown major version, unsupported flag, a damaged extended header, a frame reaching past the
// tag); fields set before the failure stay set. True, touching nothing, when there is no tag.
bool readID3v2Tag(QIODevice& file, const TextCodecSource& codec, MediaInfo& info);
inline bool readID3v2Tag(QIODevice& file, QTextCodec* codec, MediaInfo& info)
{
    return readID3v2Tag(file, TextCodecSource([codec] { return codec; }), info);
}

// Read the ID3v1 (or v1.1) tag; fills only fields still empty (and the track when below 1).
// Always true.
bool readID3v1Tag(QIODevice& file, const TextCodecSource& codec, MediaInfo& info);
inline bool readID3v1Tag(QIODevice& file, QTextCodec* codec, MediaInfo& info)
{
    return readID3v1Tag(file, TextCodecSource([codec] { return codec; }), info);
}

} // namespace id3
