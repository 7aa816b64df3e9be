// The checked listening to one D-Bus signal.
#include "platform/BusSignalWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLoggingCategory>
#include <QMetaType>

namespace platform {

// The message channels' category: every refused signal of the bus is logged beside the refused
// messages.
Q_DECLARE_LOGGING_CATEGORY(lcMessageChannel)

namespace {

// At most this much of a refused signal's names goes into the log.
constexpr int LoggedNameChars = 120;

// The type the bus library reads a one-letter or array signature into; nothing for the others.
QMetaType readType(QStringView type)
{
    if (type == u"b")
        return QMetaType::fromType<bool>();
    if (type == u"i")
        return QMetaType::fromType<int>();
    if (type == u"u")
        return QMetaType::fromType<uint>();
    if (type == u"x")
        return QMetaType::fromType<qlonglong>();
    if (type == u"d")
        return QMetaType::fromType<double>();
    if (type == u"s")
        return QMetaType::fromType<QString>();
    if (type == u"ay")
        return QMetaType::fromType<QByteArray>();
    if (type == u"as")
        return QMetaType::fromType<QStringList>();
    return QMetaType();
}

} // namespace

// Receives the signal whole: a slot with typed parameters would have the bus library convert the
// arguments to them first, and it ends the program when they do not convert (an array of
// numbers where a bool is expected).
class BusSignalWatch::Receiver : public QObject {
    Q_OBJECT
public:
    Receiver(BusSignalWatch* watch, const QDBusConnection& bus, const Shape& shape)
        : QObject(watch)
        , watch_(watch)
        , bus_(bus)
        , shape_(shape)
    {
    }

public slots:
    void onSignal(const QDBusMessage& signal)
    {
        if (signal.service() == bus_.baseService())
            return;
        if (!BusSignalWatch::fits(shape_.signature, signal.signature(), signal.arguments())) {
            qCWarning(lcMessageChannel, "refused a bus signal %s with the signature \"%s\" from %s",
                qUtf8Printable(signal.member().left(LoggedNameChars)),
                qUtf8Printable(signal.signature().left(LoggedNameChars)),
                qUtf8Printable(signal.service().left(LoggedNameChars)));
            return;
        }
        emit watch_->received(signal.arguments());
    }

private:
    BusSignalWatch* watch_;
    QDBusConnection bus_;
    Shape shape_;
};

BusSignalWatch::BusSignalWatch(Bus bus, const Shape& shape, QObject* parent)
    : QObject(parent)
{
    QDBusConnection connection
        = bus == Bus::System ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    if (!connection.isConnected())
        return;
    receiver_ = new Receiver(this, connection, shape);
    isWatching_ = connection.connect(
        shape.service, shape.path, shape.interface, shape.member, receiver_, SLOT(onSignal(QDBusMessage)));
}

BusSignalWatch::~BusSignalWatch() = default;

bool BusSignalWatch::fits(const QString& expected, const QString& signature, const QVariantList& arguments)
{
    if (signature != expected)
        return false;
    QStringView rest(expected);
    for (const QVariant& argument : arguments) {
        const qsizetype length = rest.startsWith(u'a') ? 2 : 1;
        const QMetaType type = readType(rest.left(length));
        if (!type.isValid() || argument.metaType() != type)
            return false;
        rest = rest.mid(length);
    }
    return rest.isEmpty();
}

} // namespace platform

#include "BusSignalWatch.moc"
