// The message-channel bus: a registry of in-process listeners by channel name, and a bridge to
// the D-Bus session bus for listeners in other processes.
#include "platform/MessageChannel.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QPointer>

namespace platform {

static const char* const BusPath = "/lumen/MessageChannel";
static const char* const BusInterface = "org.lumensuite.MessageChannel";

class MessageChannelHub : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    static MessageChannelHub& instance()
    {
        static MessageChannelHub hub;
        return hub;
    }

    void add(MessageChannel* listener)
    {
        listeners_.insert(listener->channel(), listener);
        connectBus();
    }
    void remove(MessageChannel* listener) { listeners_.remove(listener->channel(), listener); }
    bool has(const QString& channel) const { return listeners_.contains(channel); }

    void deliverLocal(const QString& channel, const QString& message, const QByteArray& data)
    {
        // A receiver may create or destroy listeners while we deliver: walk a guarded copy.
        QList<QPointer<MessageChannel>> targets;
        const auto range = listeners_.equal_range(channel);
        for (auto it = range.first; it != range.second; ++it)
            targets.prepend(QPointer<MessageChannel>(it.value()));
        for (const QPointer<MessageChannel>& target : targets) {
            if (target)
                target->deliver(message, data);
        }
    }

    void broadcast(const QString& channel, const QString& message, const QByteArray& data)
    {
        if (!connectBus())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(
            QLatin1String(BusPath), QLatin1String(BusInterface), QStringLiteral("message"));
        signal << channel << message << data;
        QDBusConnection::sessionBus().send(signal);
    }

    bool connectBus()
    {
        if (busTried_)
            return busConnected_;
        busTried_ = true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        const bool binary = bus.connect(QString(), QLatin1String(BusPath), QLatin1String(BusInterface),
            QStringLiteral("message"), this, SLOT(onBusMessage(QString, QString, QByteArray)));
        const bool text = bus.connect(QString(), QLatin1String(BusPath), QLatin1String(BusInterface),
            QStringLiteral("messageText"), this, SLOT(onBusText(QString, QString, QStringList)));
        busConnected_ = binary && text;
        return busConnected_;
    }

    bool isBusConnected() const { return busConnected_; }

private slots:
    void onBusMessage(const QString& channel, const QString& message, const QByteArray& data)
    {
        if (isFromThisProcess())
            return; // delivered in-process already
        deliverLocal(channel, message, data);
    }

    void onBusText(const QString& channel, const QString& message, const QStringList& texts)
    {
        const QStringList types = MessageChannel::parameterTypes(message);
        QVariantList args;
        for (int i = 0; i < types.size() && i < texts.size(); ++i) {
            const QString& type = types.at(i);
            const QString& text = texts.at(i);
            if (type == QLatin1String("int") || type == QLatin1String("bool"))
                args << QVariant(
                    type == QLatin1String("bool") && text == QLatin1String("true") ? 1 : text.toInt());
            else if (type == QLatin1String("uint"))
                args << QVariant(text.toUInt());
            else if (type == QLatin1String("double"))
                args << QVariant(text.toDouble());
            else if (type == QLatin1String("QCString") || type == QLatin1String("QByteArray"))
                args << QVariant(text.toUtf8());
            else
                args << QVariant(text);
        }
        deliverLocal(channel, message, MessageChannel::encode(args));
    }

private:
    bool isFromThisProcess() const
    {
        if (!calledFromDBus())
            return false;
        return message().service() == QDBusConnection::sessionBus().baseService();
    }

    QMultiHash<QString, MessageChannel*> listeners_;
    bool busTried_ = false;
    bool busConnected_ = false;
};

MessageChannel::MessageChannel(const QString& channel, QObject* parent)
    : QObject(parent)
    , channel_(channel)
{
    MessageChannelHub::instance().add(this);
}

MessageChannel::~MessageChannel()
{
    MessageChannelHub::instance().remove(this);
}

void MessageChannel::deliver(const QString& message, const QByteArray& data)
{
    emit received(message, data);
    emit receivedArgs(message, decode(message, data));
}

void MessageChannel::send(const QString& channel, const QString& message, const QVariantList& args)
{
    sendRaw(channel, message, encode(args));
}

void MessageChannel::sendRaw(const QString& channel, const QString& message, const QByteArray& data)
{
    MessageChannelHub& hub = MessageChannelHub::instance();
    hub.deliverLocal(channel, message, data);
    hub.broadcast(channel, message, data);
}

bool MessageChannel::isRegistered(const QString& channel)
{
    return MessageChannelHub::instance().has(channel);
}

bool MessageChannel::isBusConnected()
{
    return MessageChannelHub::instance().connectBus();
}

QByteArray MessageChannel::encode(const QVariantList& args)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_0);
    for (const QVariant& arg : args) {
        switch (arg.typeId()) {
        case QMetaType::Bool:
            stream << qint32(arg.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
            stream << qint32(arg.toInt());
            break;
        case QMetaType::UInt:
            stream << quint32(arg.toUInt());
            break;
        case QMetaType::LongLong:
            stream << qint64(arg.toLongLong());
            break;
        case QMetaType::Double:
            stream << arg.toDouble();
            break;
        case QMetaType::QByteArray:
            stream << arg.toByteArray();
            break;
        case QMetaType::QStringList:
            stream << arg.toStringList();
            break;
        default:
            stream << arg.toString();
            break;
        }
    }
    return data;
}

QStringList MessageChannel::parameterTypes(const QString& message)
{
    const int open = message.indexOf(QLatin1Char('('));
    const int close = message.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open + 1)
        return {};
    QStringList types = message.mid(open + 1, close - open - 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& type : types)
        type = type.trimmed();
    return types;
}

QVariantList MessageChannel::decode(const QString& message, const QByteArray& data)
{
    QVariantList args;
    QDataStream stream(data);
    stream.setVersion(QDataStream::Qt_6_0);
    for (const QString& type : parameterTypes(message)) {
        QVariant value;
        if (type == QLatin1String("int") || type == QLatin1String("bool")) {
            qint32 number = 0;
            stream >> number;
            value = type == QLatin1String("bool") ? QVariant(number != 0) : QVariant(int(number));
        } else if (type == QLatin1String("uint")) {
            quint32 number = 0;
            stream >> number;
            value = QVariant(uint(number));
        } else if (type == QLatin1String("long long") || type == QLatin1String("qint64")) {
            qint64 number = 0;
            stream >> number;
            value = QVariant(qlonglong(number));
        } else if (type == QLatin1String("double")) {
            double number = 0;
            stream >> number;
            value = QVariant(number);
        } else if (type == QLatin1String("QString")) {
            QString text;
            stream >> text;
            value = QVariant(text);
        } else if (type == QLatin1String("QCString") || type == QLatin1String("QByteArray")) {
            QByteArray bytes;
            stream >> bytes;
            value = QVariant(bytes);
        } else if (type == QLatin1String("QStringList")) {
            QStringList list;
            stream >> list;
            value = QVariant(list);
        } else {
            break;
        }
        if (stream.status() != QDataStream::Ok)
            break;
        args << value;
    }
    return args;
}

} // namespace platform

#include "MessageChannel.moc"
