// The search text the user types (or a tune's tag puts in the line) on its way into an address
// for another program. The last input byte chooses how the bytes before it are read: even, as
// UTF-8; odd, as UTF-16 in host order (so lone surrogates and every control character occur).
// Whatever the text, the escaped form holds only letters, digits, "+" and "%XX" codes.
#include "player/ui/dialogs/websearch/WebSearchAddress.h"

#include "support/FuzzCheck.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool isSafeQuery(const QByteArray& escaped)
{
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '+')
            continue;
        if (c != '%' || i + 2 >= escaped.size() || !isHexDigit(escaped[i + 1]) || !isHexDigit(escaped[i + 2]))
            return false;
        i += 2;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const auto* bytes = reinterpret_cast<const char*>(data);
    const qsizetype length = qsizetype(size - 1);
    QString text;
    if ((data[size - 1] & 1) == 0) {
        text = QString::fromUtf8(bytes, length);
    } else {
        for (qsizetype i = 0; i + 1 < length; i += 2)
            text += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    }
    const QByteArray escaped = websearch::escapeSearchText(text);
    CHECK(isSafeQuery(escaped));
    CHECK(escaped == websearch::escapeSearchText(text));
    const QString address = websearch::searchAddress(
        QStringLiteral("https://music-search.example"), text, websearch::SearchKind::Album);
    CHECK(address.endsWith(QStringLiteral("&cc=as")));
    (void)websearch::isSearchTextTooLong(text);
    return 0;
}
