// Building the search address: the service's settings, the escaping of the text.
#include "player/ui/dialogs/websearch/WebSearchAddress.h"

#include "player/core/PlayerConfigKeys.h"

#include "platform/Config.h"
#include "platform/TextCodecs.h"

#include <QTextCodec>

namespace websearch {

namespace {

constexpr char kEscape = 0x1b;
const char kQueryPath[] = "/bin/musicsearch?cp=";
// The codes of what is searched for, by SearchKind.
const char* const kKindCodes[] = { "&cc=ss", "&cc=ps", "&cc=as" };

const char kServiceGroup[] = "WebSearch";
const char kAddressKey[] = "Address";
const char kLabelKey[] = "Label";
// Neutral defaults: a host under a name reserved for examples, so that nothing is sent to a
// service the user did not choose.
const char kDefaultAddress[] = "https://music-search.example";
const char kDefaultLabel[] = "music search";

bool isAsciiLetterOrDigit(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

void appendPercent(QByteArray& out, unsigned char byte)
{
    static const char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 0x0f];
}

// The text in ISO-2022-JP; where the platform lacks that codec, EUC-JP, whose double bytes
// already carry their top bit and so come out the same below.
QByteArray jisBytes(const QString& text)
{
    if (QTextCodec* codec = platform::codecForName("JIS7"))
        return codec->fromUnicode(text);
    if (QTextCodec* codec = platform::codecForName("EUC-JP"))
        return codec->fromUnicode(text);
    return text.toUtf8();
}

} // namespace

SearchService searchService()
{
    platform::Config config(playerconfig::FileName);
    config.setGroup(QLatin1String(kServiceGroup));
    SearchService service;
    service.address = config.readEntry(QLatin1String(kAddressKey)).trimmed();
    service.label = config.readEntry(QLatin1String(kLabelKey)).trimmed();
    while (service.address.endsWith(QLatin1Char('/')))
        service.address.chop(1);
    if (service.address.isEmpty())
        service.address = QLatin1String(kDefaultAddress);
    if (service.label.isEmpty())
        service.label = QLatin1String(kDefaultLabel);
    return service;
}

QByteArray escapeSearchText(const QString& text)
{
    const QByteArray bytes = jisBytes(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    bool isDoubleByte = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // ESC $ B (or the older ESC $ @) opens a double-byte run, ESC ( B (or ESC ( J) closes
        // it; the sequences themselves are not part of the text.
        if (byte == kEscape && i + 2 < bytes.size()) {
            const char a = bytes[i + 1];
            const char b = bytes[i + 2];
            if (a == '$' && (b == 'B' || b == '@')) {
                isDoubleByte = true;
                i += 2;
                continue;
            }
            if (a == '(' && (b == 'B' || b == 'J')) {
                isDoubleByte = false;
                i += 2;
                continue;
            }
        }
        if (isDoubleByte && byte >= 0x21 && byte <= 0x7e) {
            appendPercent(out, byte | 0x80);
        } else if (byte == ' ') {
            out += '+';
        } else if (isAsciiLetterOrDigit(byte)) {
            out += char(byte);
        } else {
            // Control characters too: a tab, line break or NUL must never reach the program
            // that opens the address as what it is.
            appendPercent(out, byte);
        }
    }
    return out;
}

QString searchAddress(const QString& serviceAddress, const QString& text, SearchKind kind)
{
    const int code = int(kind) >= 0 && int(kind) <= 2 ? int(kind) : 0;
    return serviceAddress + QLatin1String(kQueryPath) + QString::fromLatin1(escapeSearchText(text))
        + QLatin1String(kKindCodes[code]);
}

bool isSearchTextTooLong(const QString& text)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++characters;
    }
    return characters > MaxSearchTextLength;
}

} // namespace websearch
