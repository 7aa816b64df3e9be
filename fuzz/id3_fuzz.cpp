// ID3v2 and ID3v1 tag reading over arbitrary file contents, as the decoder's information query
// runs it on every file of the music library.
#include "plugins/mp3decoder/Id3Tags.h"

#include "plugins/api/MediaInfo.h"

#include <QBuffer>
#include <QTextCodec>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTextCodec* const codec = QTextCodec::codecForName("Shift_JIS");
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    MediaInfo info;
    id3::readID3v2Tag(buffer, codec, info);
    id3::readID3v1Tag(buffer, codec, info);
    return 0;
}
