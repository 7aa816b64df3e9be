// Japanese text conversion over the platform's Shift_JIS and EUC-JP codecs, with the thin
// fix-ups that keep the two byte forms, UTF-8 and the unit arrays consistent (see the header).
// The codec pointers are touched only on the GUI thread.
#include "reader/engine/text/TextConversion.h"

#include "reader/engine/text/ShiftJis.h"

#include "platform/TextCodecs.h"

#include <QByteArray>
#include <QTextCodec>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Shared by every conversion; owned by the platform for the whole process. GUI thread only.
QTextCodec* sjisCodec = nullptr;
QTextCodec* eucJpCodec = nullptr;
// Set when the platform's Shift_JIS decoder maps 0x1A, 0x1C and 0x7F to U+001C, U+007F and
// U+001A (and encodes the other way round), which this layer then undoes.
bool sjisExchangesControls = false;

QTextCodec* sjis()
{
    if (!sjisCodec)
        createTextCodecs();
    return sjisCodec;
}

QTextCodec* eucJp()
{
    if (!eucJpCodec)
        createTextCodecs();
    return eucJpCodec;
}

int byteLength(const char* text)
{
    return text ? static_cast<int>(std::min<std::size_t>(std::strlen(text), INT_MAX)) : 0;
}

// The code points that the code page 932 conventions spell differently from the JIS-style
// mapping of the same JIS X 0208 codes: {other spelling, spelling the codecs use}.
struct Fold {
    char16_t from;
    char16_t to;
};
constexpr Fold kJisStyleFolds[] = {
    { 0x301C, 0xFF5E }, // 1-33 WAVE DASH -> FULLWIDTH TILDE
    { 0x2016, 0x2225 }, // 1-34 DOUBLE VERTICAL LINE -> PARALLEL TO
    { 0x2212, 0xFF0D }, // 1-61 MINUS SIGN -> FULLWIDTH HYPHEN-MINUS
    { 0x2014, 0x2015 }, // 1-29 EM DASH -> HORIZONTAL BAR
    { 0x00A2, 0xFFE0 }, // 1-81 CENT SIGN -> FULLWIDTH CENT SIGN
    { 0x00A3, 0xFFE1 }, // 1-82 POUND SIGN -> FULLWIDTH POUND SIGN
    { 0x00AC, 0xFFE2 }, // 2-44 NOT SIGN -> FULLWIDTH NOT SIGN
};

void foldJisStyle(QString& string)
{
    for (QChar& ch : string) {
        const char16_t code = ch.unicode();
        if (code < 0xA2)
            continue;
        for (const Fold& fold : kJisStyleFolds)
            if (fold.from == code) {
                ch = QChar(fold.to);
                break;
            }
    }
}

// The platform decoder gives 0x1A -> U+001C, 0x1C -> U+007F, 0x7F -> U+001A.
void undoControlExchangeAfterDecode(QString& string)
{
    for (QChar& ch : string) {
        switch (ch.unicode()) {
        case 0x001C:
            ch = QChar(0x001A);
            break;
        case 0x007F:
            ch = QChar(0x001C);
            break;
        case 0x001A:
            ch = QChar(0x007F);
            break;
        default:
            break;
        }
    }
}

// The platform encoder gives U+001C -> 0x1A, U+007F -> 0x1C, U+001A -> 0x7F.
void prepareControlsForEncode(QString& string)
{
    for (QChar& ch : string) {
        switch (ch.unicode()) {
        case 0x001A:
            ch = QChar(0x001C);
            break;
        case 0x001C:
            ch = QChar(0x007F);
            break;
        case 0x007F:
            ch = QChar(0x001A);
            break;
        default:
            break;
        }
    }
}

QString decodeSjis(const char* text, int length)
{
    QTextCodec* codec = sjis();
    if (!codec || !text || length <= 0)
        return QString();
    QString decoded = codec->toUnicode(text, length);
    if (sjisExchangesControls)
        undoControlExchangeAfterDecode(decoded);
    return decoded;
}

QString decodeEucJp(const char* text)
{
    QTextCodec* codec = eucJp();
    const int length = byteLength(text);
    if (!codec || length == 0)
        return QString();
    return codec->toUnicode(text, length);
}

QString decodeUtf8(const char* text)
{
    QString decoded = QString::fromUtf8(text, byteLength(text));
    foldJisStyle(decoded);
    return decoded;
}

QByteArray encodeSjis(QString string)
{
    QTextCodec* codec = sjis();
    if (!codec)
        return QByteArray();
    foldJisStyle(string);
    if (sjisExchangesControls)
        prepareControlsForEncode(string);
    return codec->fromUnicode(string);
}

QByteArray encodeEucJp(QString string)
{
    QTextCodec* codec = eucJp();
    if (!codec)
        return QByteArray();
    foldJisStyle(string);
    return codec->fromUnicode(string);
}

// A malloc'ed copy of the bytes up to the first 0, terminated.
char* mallocCopyToZero(const QByteArray& bytes) noexcept
{
    const std::size_t length = std::strlen(bytes.constData());
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, bytes.constData(), length);
    copy[length] = '\0';
    return copy;
}

int writeUnits(const QString& string, std::uint16_t* units, std::size_t capacityUnits) noexcept
{
    if (!units || capacityUnits == 0)
        return 0;
    std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(string.size()), capacityUnits - 1);
    // Never keep the first half of a surrogate pair without its second half.
    if (count > 0 && count < static_cast<std::size_t>(string.size()) && string[count - 1].isHighSurrogate())
        --count;
    for (std::size_t i = 0; i < count; ++i)
        units[i] = storedUnitFromCode(string[static_cast<qsizetype>(i)].unicode());
    units[count] = 0;
    return static_cast<int>(count);
}

} // namespace

std::uint16_t storedUnitFromCode(char16_t code) noexcept
{
    const unsigned char bytes[2]
        = { static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF) };
    std::uint16_t unit;
    std::memcpy(&unit, bytes, sizeof unit);
    return unit;
}

char16_t codeFromStoredUnit(std::uint16_t unit) noexcept
{
    unsigned char bytes[2];
    std::memcpy(bytes, &unit, sizeof bytes);
    return static_cast<char16_t>((bytes[0] << 8) | bytes[1]);
}

bool createTextCodecs() noexcept
{
    if (!sjisCodec) {
        sjisCodec = platform::codecForName("Shift_JIS");
        if (sjisCodec) {
            const QString probe = sjisCodec->toUnicode("\x1A", 1);
            sjisExchangesControls = probe.size() == 1 && probe[0].unicode() == 0x001C;
        }
    }
    if (!eucJpCodec)
        eucJpCodec = platform::codecForName("EUC-JP");
    return sjisCodec && eucJpCodec;
}

QString fromEuc(const char* text)
{
    return eucToString(text);
}

QString eucToString(const char* text)
{
    return decodeEucJp(text);
}

QString sjisToString(const char* text)
{
    return decodeSjis(text, byteLength(text));
}

QString sjisToStringN(const char* text, int length)
{
    return decodeSjis(text, length);
}

int sjisToUcs2(const char* text, std::uint16_t* units, std::size_t capacityUnits) noexcept
{
    return writeUnits(sjisToString(text), units, capacityUnits);
}

int utf8ToString(const char* text, std::uint16_t* units, std::size_t capacityUnits) noexcept
{
    return writeUnits(decodeUtf8(text), units, capacityUnits);
}

int sjisToUcs2(const char* text, std::uint16_t* units) noexcept
{
    return sjisToUcs2(text, units, static_cast<std::size_t>(byteLength(text)) + 1);
}

int utf8ToString(const char* text, std::uint16_t* units) noexcept
{
    return utf8ToString(text, units, static_cast<std::size_t>(byteLength(text)) + 1);
}

std::uint16_t sjisFirstChar(const char* text) noexcept
{
    // One Shift_JIS character is at most two bytes.
    const QString first = decodeSjis(text, std::min(byteLength(text), 2));
    return first.isEmpty() ? 0 : storedUnitFromCode(first[0].unicode());
}

int sjisCharToString(std::uint16_t unit, char* buffer) noexcept
{
    if (!buffer)
        return 0;
    const QByteArray bytes = encodeSjis(QString(QChar(codeFromStoredUnit(unit))));
    const int length = std::min(static_cast<int>(std::strlen(bytes.constData())), 2);
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
    return length;
}

std::uint16_t stringSjisCode(const QString& string) noexcept
{
    if (string.isEmpty())
        return 0;
    const QByteArray bytes = encodeSjis(string.left(1));
    const unsigned first = bytes.size() > 0 ? static_cast<unsigned char>(bytes[0]) : 0;
    const unsigned second = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
    return static_cast<std::uint16_t>(first | (second << 8));
}

int utf8ToSjis(const char* text, char* buffer, int size) noexcept
{
    if (!buffer || size <= 0)
        return 0;
    const QByteArray bytes = encodeSjis(decodeUtf8(text));
    const int length = static_cast<int>(std::strlen(bytes.constData()));
    int copied = 0;
    while (copied < length) {
        const bool twoBytes = isSjisLeadByte(static_cast<std::uint8_t>(bytes[copied])) && copied + 1 < length;
        const int step = twoBytes ? 2 : 1;
        if (copied + step > size - 1)
            break;
        copied += step;
    }
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}

char* sjisToEuc(const char* text) noexcept
{
    return mallocCopyToZero(encodeEucJp(sjisToString(text)));
}

char* stringToEuc(const QString& string) noexcept
{
    return mallocCopyToZero(encodeEucJp(string));
}

char* stringToSjis(const QString& string) noexcept
{
    return mallocCopyToZero(encodeSjis(string));
}

QString stringToEucBytes(const QString& string)
{
    return QString::fromLatin1(encodeEucJp(string));
}

QString localRoundTrip(const QString& string)
{
    return QString::fromLatin1(string.toLocal8Bit());
}

int strnCaseDiffer(const char* a, const char* b, int n) noexcept
{
    const auto upper = [](unsigned char byte) {
        return static_cast<unsigned char>(byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte);
    };
    for (int i = 0; i < n; ++i) {
        const unsigned char byteA = a ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char byteB = b ? static_cast<unsigned char>(b[i]) : 0;
        if (upper(byteA) != upper(byteB))
            return 1;
    }
    return 0;
}

std::uint16_t* qstringToUcs2(const QString& string) noexcept
{
    const std::size_t count = static_cast<std::size_t>(string.size());
    auto* units = static_cast<std::uint16_t*>(std::malloc((count + 1) * sizeof(std::uint16_t)));
    if (!units)
        return nullptr;
    writeUnits(string, units, count + 1);
    return units;
}

std::uint16_t* eucToUcs2(const char* text) noexcept
{
    return qstringToUcs2(eucToString(text));
}

char* eucToLocal(const char* text) noexcept
{
    return mallocCopyToZero(eucToString(text).toLocal8Bit());
}
