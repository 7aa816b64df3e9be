// Messages from the session bus as outside data, in two forms:
//   - a whole D-Bus message as it travels on the wire: the bus library reads and checks its
//     framing, and a signal's path, interface, name, signature and arguments (as the toolkit's bus
//     layer hands them over: bytes, texts and numbers as themselves, anything else as an opaque
//     argument) go through the programs' checked reading of bus signals; what that accepts is
//     decoded by the message's parameter types;
//   - anything else: the message signature ("setDocument(QString)") up to its first newline, then
//     the argument bytes, decoded directly.
// Decoding must neither crash nor reserve memory the bytes do not justify, and what decodes must
// encode back into bytes that decode to the same arguments again.
// fuzz/messages_seeds.py writes the seeds of the first form.
#include "support/FuzzCheck.h"
#include "platform/MessageChannel.h"

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <dbus/dbus.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace {

struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using MessagePtr = std::unique_ptr<DBusMessage, MessageUnref>;

// The text of a string-like basic value ('s', 'o', 'g'): UTF-8 the bus library has checked.
QString basicText(DBusMessageIter& it)
{
    const char* text = nullptr;
    dbus_message_iter_get_basic(&it, &text);
    return QString::fromUtf8(text);
}

// One argument as the toolkit's bus layer gives it to a receiver of whole messages.
QVariant argumentValue(DBusMessageIter& it)
{
    const int type = dbus_message_iter_get_arg_type(&it);
    DBusBasicValue basic {};
    switch (type) {
    case DBUS_TYPE_BYTE:
        dbus_message_iter_get_basic(&it, &basic);
        return QVariant::fromValue(uchar(basic.byt));
    case DBUS_TYPE_BOOLEAN:
        dbus_message_iter_get_basic(&it, &basic);
        return QVariant(basic.bool_val != 0);
    case DBUS_TYPE_INT16:
        dbus_message_iter_get_basic(&it, &basic);
        return QVariant::fromValue(short(basic.i16));
    case DBUS_TYPE_UINT16:
        dbus_message_iter_get_basic(&it, &basic);
        return QVariant::fromValue(ushort(basic.u16));
    case DBUS_TYPE_INT32:
        dbus_message_iter_get_basic(&it, &basic);
        return QVariant(int(basic.i32));
    case DBUS_TYPE_UINT32:
        dbus_message_iter_get_basic(&it, &basic);
        return QVariant(uint(basic.u32));
    case DBUS_TYPE_INT64:
        dbus_message_iter_get_basic(&it, &basic);
        return QVariant(qlonglong(basic.i64));
    case DBUS_TYPE_UINT64:
        dbus_message_iter_get_basic(&it, &basic);
        return QVariant(qulonglong(basic.u64));
    case DBUS_TYPE_DOUBLE:
        dbus_message_iter_get_basic(&it, &basic);
        return QVariant(basic.dbl);
    case DBUS_TYPE_STRING:
        return QVariant(basicText(it));
    case DBUS_TYPE_OBJECT_PATH:
        return QVariant::fromValue(QDBusObjectPath(basicText(it)));
    case DBUS_TYPE_SIGNATURE:
        return QVariant::fromValue(QDBusSignature(basicText(it)));
    case DBUS_TYPE_ARRAY: {
        const int element = dbus_message_iter_get_element_type(&it);
        DBusMessageIter items;
        dbus_message_iter_recurse(&it, &items);
        if (element == DBUS_TYPE_BYTE) {
            const char* bytes = nullptr;
            int count = 0;
            dbus_message_iter_get_fixed_array(&items, &bytes, &count);
            return QVariant(QByteArray(bytes, count));
        }
        if (element == DBUS_TYPE_STRING) {
            QStringList texts;
            for (; dbus_message_iter_get_arg_type(&items) != DBUS_TYPE_INVALID;
                 dbus_message_iter_next(&items))
                texts << basicText(items);
            return QVariant(texts);
        }
        return QVariant::fromValue(QDBusArgument());
    }
    case DBUS_TYPE_VARIANT: {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&it, &inner);
        return QVariant::fromValue(QDBusVariant(argumentValue(inner)));
    }
    default: // structs, and file descriptors
        return QVariant::fromValue(QDBusArgument());
    }
}

QString headerText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Decodes, and checks that what decodes encodes back to the same bytes.
void decodeAndRoundTrip(const QString& message, const QByteArray& arguments)
{
    const QStringList types = platform::MessageChannel::parameterTypes(message);
    const std::optional<QVariantList> args = platform::MessageChannel::decode(message, arguments);
    if (!args)
        return; // refused as malformed
    CHECK(args->size() == types.size());

    const QByteArray encoded = platform::MessageChannel::encode(*args);
    const std::optional<QVariantList> again = platform::MessageChannel::decode(message, encoded);
    CHECK(again.has_value());
    CHECK(again->size() == args->size());
    CHECK(platform::MessageChannel::encode(*again) == encoded);
}

// True when the bytes hold a whole D-Bus message (which then went through the bus reading).
bool readWholeMessage(const uint8_t* data, size_t size)
{
    if (size > size_t(INT_MAX))
        return false;
    DBusError error;
    dbus_error_init(&error);
    MessagePtr message(dbus_message_demarshal(reinterpret_cast<const char*>(data), int(size), &error));
    dbus_error_free(&error);
    if (!message)
        return false;
    // The programs' match rules let signals through only.
    if (dbus_message_get_type(message.get()) != DBUS_MESSAGE_TYPE_SIGNAL)
        return true;
    QVariantList arguments;
    DBusMessageIter it;
    if (dbus_message_iter_init(message.get(), &it)) {
        for (; dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INVALID; dbus_message_iter_next(&it))
            arguments << argumentValue(it);
    }
    const QString signature = headerText(dbus_message_get_signature(message.get()));
    const std::optional<platform::MessageChannel::BusMessage> read
        = platform::MessageChannel::fromBusSignal(headerText(dbus_message_get_path(message.get())),
            headerText(dbus_message_get_interface(message.get())),
            headerText(dbus_message_get_member(message.get())), signature, arguments);
    if (!read)
        return true; // refused
    CHECK(signature == QLatin1String("ssay") || signature == QLatin1String("ssas"));
    CHECK(read->channel == arguments.at(0).toString());
    decodeAndRoundTrip(read->message, read->data);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (readWholeMessage(data, size))
        return 0;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QString message = QString::fromUtf8(newline < 0 ? input : input.left(newline));
    decodeAndRoundTrip(message, newline < 0 ? QByteArray() : input.mid(newline + 1));
    return 0;
}
