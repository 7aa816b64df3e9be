// Sends D-Bus signals on the session bus, any number of times and fast, optionally as the owner
// of a well-known name: the shell tests of the programs play a screen saver or a login
// manager with it, and flood the programs with thousands of messages, which one dbus-send per
// message is far too slow for.
//   bus_signal_sender [--own NAME] [--count N] PATH INTERFACE MEMBER [ARGUMENT...] [-- ARGUMENT...]...
// sends the signal MEMBER once for each argument list ("--" starts the next list), N times over.
// An argument is TYPE:VALUE, TYPE one of the basic D-Bus types b y n q i u x t d s o g; or
// "aT:V,V..." an array of a basic type (no values: an empty array); "v:T:V" a variant holding a
// basic value; "a{ss}:K=V,..." a dictionary of texts; "(TT...):V,V..." a struct of basic values.
// Only the values of arrays, dictionaries and structs are split at commas: an "s:" text is whole.
// Exits 0 once the bus has taken every signal (a call behind them has been answered), 2 on a bad
// argument, 1 when the bus or the name cannot be had.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

const QString BasicTypes = QStringLiteral("bynqiuxtdsog");

// A basic value read from its text, as the QVariant the bus library marshals as that type.
std::optional<QVariant> basicValue(QChar type, const QString& text)
{
    bool ok = true;
    QVariant value;
    switch (type.toLatin1()) {
    case 'b':
        ok = text == QLatin1String("true") || text == QLatin1String("false");
        value = QVariant(text == QLatin1String("true"));
        break;
    case 'y':
        value = QVariant::fromValue(uchar(text.toUShort(&ok)));
        break;
    case 'n':
        value = QVariant::fromValue(short(text.toShort(&ok)));
        break;
    case 'q':
        value = QVariant::fromValue(ushort(text.toUShort(&ok)));
        break;
    case 'i':
        value = QVariant(text.toInt(&ok));
        break;
    case 'u':
        value = QVariant(text.toUInt(&ok));
        break;
    case 'x':
        value = QVariant(text.toLongLong(&ok));
        break;
    case 't':
        value = QVariant(text.toULongLong(&ok));
        break;
    case 'd':
        value = QVariant(text.toDouble(&ok));
        break;
    case 's':
        value = QVariant(text);
        break;
    case 'o':
        value = QVariant::fromValue(QDBusObjectPath(text));
        break;
    case 'g':
        value = QVariant::fromValue(QDBusSignature(text));
        break;
    default:
        return std::nullopt;
    }
    if (!ok)
        return std::nullopt;
    return value;
}

void appendBasic(QDBusArgument& argument, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        argument << value.toBool();
        break;
    case QMetaType::UChar:
        argument << value.value<uchar>();
        break;
    case QMetaType::Short:
        argument << value.value<short>();
        break;
    case QMetaType::UShort:
        argument << value.value<ushort>();
        break;
    case QMetaType::Int:
        argument << value.toInt();
        break;
    case QMetaType::UInt:
        argument << value.toUInt();
        break;
    case QMetaType::LongLong:
        argument << value.toLongLong();
        break;
    case QMetaType::ULongLong:
        argument << value.toULongLong();
        break;
    case QMetaType::Double:
        argument << value.toDouble();
        break;
    case QMetaType::QString:
        argument << value.toString();
        break;
    default:
        if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
            argument << value.value<QDBusObjectPath>();
        else
            argument << value.value<QDBusSignature>();
        break;
    }
}

QStringList items(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

// One argument of the command line as the value to append to the signal.
std::optional<QVariant> argumentValue(const QString& word)
{
    const int colon = word.indexOf(QLatin1Char(':'));
    if (colon < 1)
        return std::nullopt;
    const QString type = word.left(colon);
    const QString text = word.mid(colon + 1);
    if (type.size() == 1 && BasicTypes.contains(type.at(0)))
        return basicValue(type.at(0), text);
    if (type == QLatin1String("v")) {
        const int inner = text.indexOf(QLatin1Char(':'));
        const std::optional<QVariant> held = inner == 1 ? basicValue(text.at(0), text.mid(2)) : std::nullopt;
        if (!held)
            return std::nullopt;
        return QVariant::fromValue(QDBusVariant(*held));
    }
    QDBusArgument argument;
    if (type.size() == 2 && type.at(0) == QLatin1Char('a') && BasicTypes.contains(type.at(1))) {
        const std::optional<QVariant> sample = basicValue(
            type.at(1), type.at(1) == QLatin1Char('b') ? QStringLiteral("true") : QStringLiteral("0"));
        if (!sample)
            return std::nullopt;
        argument.beginArray(sample->metaType());
        for (const QString& item : items(text)) {
            const std::optional<QVariant> value = basicValue(type.at(1), item);
            if (!value)
                return std::nullopt;
            appendBasic(argument, *value);
        }
        argument.endArray();
    } else if (type == QLatin1String("a{ss}")) {
        argument.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        for (const QString& item : items(text)) {
            const int equals = item.indexOf(QLatin1Char('='));
            if (equals < 0)
                return std::nullopt;
            argument.beginMapEntry();
            argument << item.left(equals) << item.mid(equals + 1);
            argument.endMapEntry();
        }
        argument.endMap();
    } else if (type.size() > 2 && type.startsWith(QLatin1Char('(')) && type.endsWith(QLatin1Char(')'))) {
        const QString members = type.mid(1, type.size() - 2);
        const QStringList values = items(text);
        if (values.size() != members.size())
            return std::nullopt;
        argument.beginStructure();
        for (int i = 0; i < members.size(); ++i) {
            const std::optional<QVariant> value = basicValue(members.at(i), values.at(i));
            if (!value)
                return std::nullopt;
            appendBasic(argument, *value);
        }
        argument.endStructure();
    } else {
        return std::nullopt;
    }
    return QVariant::fromValue(argument);
}

int usage()
{
    std::fputs("usage: bus_signal_sender [--own NAME] [--count N] PATH INTERFACE MEMBER [ARGUMENT...] [-- "
               "ARGUMENT...]...\n",
        stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString owned;
    long count = 1;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (args.isEmpty())
            return usage();
        if (option == QLatin1String("--own")) {
            owned = args.takeFirst();
        } else if (option == QLatin1String("--count")) {
            bool ok = false;
            count = args.takeFirst().toLong(&ok);
            if (!ok || count < 0)
                return usage();
        } else {
            return usage();
        }
    }
    if (args.size() < 3)
        return usage();
    // One signal for each argument list; a "--" starts the next one.
    QList<QDBusMessage> signals_ { QDBusMessage::createSignal(args.at(0), args.at(1), args.at(2)) };
    for (const QString& word : args.mid(3)) {
        if (word == QLatin1String("--")) {
            signals_ << QDBusMessage::createSignal(args.at(0), args.at(1), args.at(2));
            continue;
        }
        const std::optional<QVariant> value = argumentValue(word);
        if (!value) {
            std::fprintf(stderr, "bus_signal_sender: cannot read the argument \"%s\"\n", qPrintable(word));
            return 2;
        }
        signals_.last() << *value;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fputs("bus_signal_sender: no session bus\n", stderr);
        return 1;
    }
    if (!owned.isEmpty() && !bus.registerService(owned)) {
        std::fprintf(stderr, "bus_signal_sender: cannot own the name %s\n", qPrintable(owned));
        return 1;
    }
    for (long i = 0; i < count; ++i) {
        for (const QDBusMessage& signal : signals_) {
            if (!bus.send(signal)) {
                std::fprintf(stderr, "bus_signal_sender: the bus refused a signal: %s\n",
                    qPrintable(bus.lastError().message()));
                return 1;
            }
        }
    }
    // The bus handles one connection's messages in order: once it answers this call, it has
    // routed every signal above, which takes a while when the receivers lag behind; the wait is
    // only a guard against a bus that hangs.
    constexpr int ReplyGuardMs = 10 * 60 * 1000;
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                            QStringLiteral("/org/freedesktop/DBus"),
                                            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
        QDBus::Block, ReplyGuardMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(
            stderr, "bus_signal_sender: the bus did not answer: %s\n", qPrintable(reply.errorMessage()));
        return 1;
    }
    return 0;
}
