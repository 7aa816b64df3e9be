// Messages from the session bus as outside data: the signature and the argument bytes of a
// message come from another program, and decoding them must neither crash nor reserve memory the
// bytes do not justify. The input is the signature ("setDocument(QString)") up to its first
// newline, then the argument bytes. What decodes must encode back into bytes that decode to the
// same arguments again.
#include "support/FuzzCheck.h"
#include "platform/MessageChannel.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QString message = QString::fromUtf8(newline < 0 ? input : input.left(newline));
    const QByteArray arguments = newline < 0 ? QByteArray() : input.mid(newline + 1);

    const QStringList types = platform::MessageChannel::parameterTypes(message);
    const std::optional<QVariantList> args = platform::MessageChannel::decode(message, arguments);
    if (!args)
        return 0; // refused as malformed
    CHECK(args->size() == types.size());

    const QByteArray encoded = platform::MessageChannel::encode(*args);
    const std::optional<QVariantList> again = platform::MessageChannel::decode(message, encoded);
    CHECK(again.has_value());
    CHECK(again->size() == args->size());
    CHECK(platform::MessageChannel::encode(*again) == encoded);
    return 0;
}
