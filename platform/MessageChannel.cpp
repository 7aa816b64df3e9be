// The message-channel bus: a registry of in-process listeners by channel name, and a bridge to
// the D-Bus session bus for listeners in other processes.
#include "platform/MessageChannel.h"

#include "platform/BusSignalWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace platform {

Q_LOGGING_CATEGORY(lcMessageChannel, "lumen.platform.message", QtWarningMsg)

static const char* const BusPath = "/lumen/MessageChannel";
static const char* const BusInterface = "org.lumensuite.MessageChannel";
static const char* const BusMember = "message";
static const char* const BusTextMember = "messageText";
// The one D-Bus signature each of the two signals is accepted with.
static const char* const BusSignature = "ssay";
static const char* const BusTextSignature = "ssas";

namespace {

// A cursor over message data that cannot run past its end: every read first checks the bytes
// that remain, and a length or count is compared with them before anything is allocated.
class MessageReader {
public:
    explicit MessageReader(const QByteArray& data)
        : data_(data)
    {
    }

    qsizetype remaining() const { return data_.size() - position_; }

    // A big-endian quint32 or quint64.
    template <typename T> bool readBe(T& value)
    {
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        value = qFromBigEndian<T>(data_.constData() + position_);
        position_ += qsizetype(sizeof(T));
        return true;
    }

    // u32 byte count (0xffffffff: null), then the bytes; `bytes` is null for a null count.
    bool readCounted(QByteArray& bytes)
    {
        quint32 length = 0;
        if (!readBe(length))
            return false;
        if (length == NullLength) {
            bytes = QByteArray();
            return true;
        }
        if (length > quint64(remaining()))
            return false;
        bytes = QByteArray(data_.constData() + position_, qsizetype(length));
        position_ += qsizetype(length);
        return true;
    }

    // The bytes of readCounted as UTF-16 big-endian code units.
    bool readString(QString& text)
    {
        QByteArray units;
        if (!readCounted(units) || units.size() % 2 != 0)
            return false;
        if (units.isNull()) {
            text = QString();
            return true;
        }
        text = QString(units.size() / 2, Qt::Uninitialized);
        qFromBigEndian<char16_t>(units.constData(), units.size() / 2, text.data());
        return true;
    }

    // u32 count, then the strings; each string takes at least its 4-byte count.
    bool readStringList(QStringList& list)
    {
        quint32 count = 0;
        if (!readBe(count) || count > quint64(remaining()) / 4)
            return false;
        list.clear();
        list.reserve(qsizetype(count));
        for (quint32 i = 0; i < count; ++i) {
            QString text;
            if (!readString(text))
                return false;
            list << text;
        }
        return true;
    }

private:
    static constexpr quint32 NullLength = 0xffffffffu;
    const QByteArray& data_;
    qsizetype position_ = 0;
};

// At most this much of a refused message's name goes into the log.
constexpr int LoggedNameChars = 120;

// The arguments of a message given as text, one text a parameter, as data.
QByteArray textArgumentsToData(const QString& message, const QStringList& texts)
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
        else if (type == QLatin1String("long long") || type == QLatin1String("qint64"))
            args << QVariant(text.toLongLong());
        else if (type == QLatin1String("QStringList"))
            args << QVariant(QStringList { text });
        else if (type == QLatin1String("double"))
            args << QVariant(text.toDouble());
        else if (type == QLatin1String("QCString") || type == QLatin1String("QByteArray"))
            args << QVariant(text.toUtf8());
        else
            args << QVariant(text);
    }
    return MessageChannel::encode(args);
}

} // namespace

class MessageChannelHub : public QObject {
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

    // A message from another process always waits (see below): from the event loop's next pass
    // on, those that came together are handled once each, however many times they were sent.
    void deliverLocal(
        const QString& channel, const QString& message, const QByteArray& data, bool fromOutside = false)
    {
        if (!listeners_.contains(channel))
            return;
        std::optional<QVariantList> args = MessageChannel::decode(message, data);
        if (!args) {
            qCWarning(lcMessageChannel, "refused a malformed message on %s: %s with %lld bytes of data",
                qUtf8Printable(channel.left(LoggedNameChars)), qUtf8Printable(message.left(LoggedNameChars)),
                static_cast<long long>(data.size()));
            return;
        }
        if (isHeld() || fromOutside) {
            wait(Waiting { channel, message, data, std::move(*args), 0, std::nullopt });
            postFlush();
            return;
        }
        deliverNow(channel, message, data, *args);
    }

    void broadcast(const QString& channel, const QString& message, const QByteArray& data)
    {
        if (!connectBus())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(
            QLatin1String(BusPath), QLatin1String(BusInterface), QLatin1String(BusMember));
        signal << channel << message << data;
        QDBusConnection::sessionBus().send(signal);
    }

    bool connectBus()
    {
        if (busTried_)
            return busConnected_;
        busTried_ = true;
        if (!QDBusConnection::sessionBus().isConnected())
            return false;
        // Anyone on the session bus may send on the channels: no service is named.
        bool connected = true;
        for (const auto& [member, signature] :
            { std::pair { BusMember, BusSignature }, std::pair { BusTextMember, BusTextSignature } }) {
            auto* watch = new BusSignalWatch(BusSignalWatch::Bus::Session,
                { QString(), QLatin1String(BusPath), QLatin1String(BusInterface), QLatin1String(member),
                    QLatin1String(signature) },
                this);
            connect(watch, &BusSignalWatch::received, this,
                [this, member = QLatin1String(member), signature = QLatin1String(signature)](
                    const QVariantList& arguments) { onBusSignal(member, signature, arguments); });
            connected = connected && watch->isWatching();
        }
        busConnected_ = connected;
        return busConnected_;
    }

    bool isBusConnected() const { return busConnected_; }

    void setButtonReading(
        const QString& channel, const QString& message, MessageChannel::ButtonReading reading)
    {
        if (reading)
            buttonReadings_.insert({ channel, message }, std::move(reading));
        else
            buttonReadings_.remove({ channel, message });
        for (Waiting& waiting : waiting_) {
            if (waiting.message == message && waiting.channel == channel)
                classify(waiting);
        }
    }

    void beginHold() { holdLevels_.push_back(loopLevel()); }
    void endHold()
    {
        holdLevels_.pop_back();
        postFlush();
    }

private:
    struct Waiting {
        QString channel;
        QString message;
        QByteArray data;
        QVariantList args;
        // Read once as the message starts to wait: in a flood, every message that arrives is
        // compared with all those waiting.
        std::size_t kindHash = 0;
        std::optional<MessageChannel::ButtonState> button; // the state it tells, if any
    };

    void classify(Waiting& waiting) const
    {
        const Kind kind { waiting.channel, waiting.message };
        waiting.kindHash = qHash(kind);
        const auto reading = buttonReadings_.constFind(kind);
        waiting.button = reading != buttonReadings_.cend() ? (*reading)(waiting.args) : std::nullopt;
    }

    void wait(Waiting&& message)
    {
        // A run of equal messages is handled once; an equal one further back stays apart, so
        // that the changes of a state arrive in order and the last one stands.
        if (!waiting_.empty()) {
            const Waiting& last = waiting_.back();
            if (last.channel == message.channel && last.message == message.message
                && last.data == message.data)
                return;
        }
        classify(message);
        waiting_.push_back(std::move(message));
        if (waiting_.size() > std::size_t(MessageChannel::MaxWaitingMessages))
            gaveWay_ += giveWay();
    }

    static int loopLevel() { return QThread::currentThread()->loopLevel(); }

    // A hold covers the events its step lets through, not the event loop of a dialog that one of
    // them opens (a box asking a question from a timer): that loop delivers messages as any loop
    // does, so that their receivers see the dialog open, as they would without the step.
    bool isHeld() const { return !holdLevels_.empty() && loopLevel() <= holdLevels_.back(); }

    // From the event loop's next pass: a step that holds the messages has returned by then,
    // unless it holds them again (and then its end posts the next flush).
    void postFlush()
    {
        if (isHeld() || waiting_.empty() || flushPosted_)
            return;
        flushPosted_ = true;
        QMetaObject::invokeMethod(this, &MessageChannelHub::flush, Qt::QueuedConnection);
    }

    void flush()
    {
        flushPosted_ = false;
        if (gaveWay_ > 0) {
            qCWarning(lcMessageChannel,
                "%lld waiting messages gave way to later ones of their kind, %d at most wait",
                static_cast<long long>(gaveWay_), MessageChannel::MaxWaitingMessages);
            gaveWay_ = 0;
        }
        // A message delivered here may hold again (its step shows a busy dialog): the rest then
        // wait on, and the end of that hold posts the next flush.
        while (!isHeld() && !waiting_.empty()) {
            Waiting next = std::move(waiting_.front());
            waiting_.pop_front();
            deliverNow(next.channel, next.message, next.data, next.args);
        }
    }

    void deliverNow(
        const QString& channel, const QString& message, const QByteArray& data, const QVariantList& args)
    {
        // A receiver may create or destroy listeners while we deliver: walk a guarded copy.
        QList<QPointer<MessageChannel>> targets;
        const auto range = listeners_.equal_range(channel);
        for (auto it = range.first; it != range.second; ++it)
            targets.prepend(QPointer<MessageChannel>(it.value()));
        for (const QPointer<MessageChannel>& target : targets) {
            if (target)
                target->deliver(message, data, args);
        }
    }

    using Kind = std::pair<QString, QString>; // channel, message signature

    static bool isOfKind(const Waiting& waiting, const Waiting& other)
    {
        return waiting.kindHash == other.kindHash && waiting.message == other.message
            && waiting.channel == other.channel;
    }

    // The queue holds one message more than it may: some give way, and how many is returned.
    // First those of the newest message's kind, then those of the kinds with most waiting (of
    // equal counts, the one that began waiting first); the last message of a kind never does.
    int giveWay()
    {
        const Waiting newest = waiting_.back();
        const Kind newestKind { newest.channel, newest.message };
        if (const int gone = giveWayOfKind(newest))
            return gone;
        struct KindCount {
            Kind kind;
            std::size_t first = 0; // place in waiting_ of the oldest of the kind
            int count = 0;
        };
        std::vector<KindCount> kinds;
        QHash<Kind, std::size_t> indexOfKind;
        for (std::size_t i = 0; i < waiting_.size(); ++i) {
            const Kind kind { waiting_[i].channel, waiting_[i].message };
            const auto found = indexOfKind.constFind(kind);
            if (found != indexOfKind.cend()) {
                ++kinds[*found].count;
                continue;
            }
            indexOfKind.insert(kind, kinds.size());
            kinds.push_back({ kind, i, 1 });
        }
        std::stable_sort(kinds.begin(), kinds.end(),
            [](const KindCount& a, const KindCount& b) { return a.count > b.count; });
        for (const KindCount& other : kinds) {
            if (other.count < 2)
                break;
            if (other.kind == newestKind)
                continue;
            if (const int gone = giveWayOfKind(Waiting(waiting_[other.first])))
                return gone;
        }
        // Nothing of a kind can give way (hundreds of different messages, each waiting once): the
        // oldest that tells no button's state does, else the oldest of all.
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
            if (!it->button) {
                waiting_.erase(it);
                return 1;
            }
        }
        waiting_.pop_front();
        return 1;
    }

    // The oldest message of the kind that may give way does: 1, or 2 for a press and its
    // release; 0 when none may. See setButtonMessage for the messages that tell a button's state.
    // `sample` is a copy of one message of the kind, so that it outlives what gives way.
    int giveWayOfKind(const Waiting& sample)
    {
        // Searched from both ends, as a flood needs: its newest message is the last of its kind,
        // and what may give way lies among the oldest.
        std::size_t last = waiting_.size();
        for (std::size_t i = waiting_.size(); i-- > 0;) {
            if (isOfKind(waiting_[i], sample)) {
                last = i;
                break;
            }
        }
        const auto sameButton = [this, &sample](std::size_t i, qint64 button) {
            const Waiting& waiting = waiting_[i];
            return isOfKind(waiting, sample) && waiting.button && waiting.button->button == button;
        };
        for (std::size_t k = 0; k < last; ++k) {
            const Waiting& candidate = waiting_[k];
            if (!isOfKind(candidate, sample))
                continue;
            if (!candidate.button) {
                waiting_.erase(waiting_.begin() + std::ptrdiff_t(k));
                return 1;
            }
            // A release here has had its press delivered: it must arrive.
            if (!candidate.button->isDown)
                continue;
            std::size_t next = k + 1;
            while (next <= last && !sameButton(next, candidate.button->button))
                ++next;
            // A press whose release has not come stays, for the release to end what it starts.
            if (next > last)
                continue;
            if (waiting_[next].button->isDown) {
                waiting_.erase(waiting_.begin() + std::ptrdiff_t(k));
                return 1;
            }
            if (next == last)
                continue;
            waiting_.erase(waiting_.begin() + std::ptrdiff_t(next));
            waiting_.erase(waiting_.begin() + std::ptrdiff_t(k));
            return 2;
        }
        return 0;
    }

    // A signal of one of the two names, in its shape (the watch checked it), from another process.
    void onBusSignal(const QString& member, const QString& signature, const QVariantList& arguments)
    {
        const std::optional<MessageChannel::BusMessage> message = MessageChannel::fromBusSignal(
            QLatin1String(BusPath), QLatin1String(BusInterface), member, signature, arguments);
        if (!message)
            return;
        deliverLocal(message->channel, message->message, message->data, true);
    }

    QMultiHash<QString, MessageChannel*> listeners_;
    bool busTried_ = false;
    bool busConnected_ = false;
    std::vector<int> holdLevels_; // the event loop level of each hold that lives, innermost last
    bool flushPosted_ = false;
    std::deque<Waiting> waiting_;
    qint64 gaveWay_ = 0; // since the last flush
    QHash<Kind, MessageChannel::ButtonReading> buttonReadings_;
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

void MessageChannel::deliver(const QString& message, const QByteArray& data, const QVariantList& args)
{
    emit received(message, data);
    emit receivedArgs(message, args);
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

void MessageChannel::sendLocal(const QString& channel, const QString& message, const QVariantList& args)
{
    MessageChannelHub::instance().deliverLocal(channel, message, encode(args));
}

void MessageChannel::setButtonMessage(const QString& channel, const QString& message, ButtonReading reading)
{
    MessageChannelHub::instance().setButtonReading(channel, message, std::move(reading));
}

bool MessageChannel::isRegistered(const QString& channel)
{
    return MessageChannelHub::instance().has(channel);
}

MessageChannel::DeliveryHold::DeliveryHold()
{
    MessageChannelHub::instance().beginHold();
}

MessageChannel::DeliveryHold::~DeliveryHold()
{
    MessageChannelHub::instance().endHold();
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

std::optional<MessageChannel::BusMessage> MessageChannel::fromBusSignal(const QString& path,
    const QString& interface, const QString& member, const QString& signature, const QVariantList& arguments)
{
    if (path != QLatin1String(BusPath) || interface != QLatin1String(BusInterface))
        return std::nullopt;
    const bool binary = member == QLatin1String(BusMember) && signature == QLatin1String(BusSignature);
    const bool text = member == QLatin1String(BusTextMember) && signature == QLatin1String(BusTextSignature);
    if (!binary && !text)
        return std::nullopt;
    // The signature promises these types; the values are checked all the same, as the one thing
    // read from them.
    const QMetaType last = binary ? QMetaType::fromType<QByteArray>() : QMetaType::fromType<QStringList>();
    if (arguments.size() != 3 || arguments.at(0).metaType() != QMetaType::fromType<QString>()
        || arguments.at(1).metaType() != QMetaType::fromType<QString>() || arguments.at(2).metaType() != last)
        return std::nullopt;
    BusMessage message { arguments.at(0).toString(), arguments.at(1).toString(), QByteArray() };
    message.data = binary ? arguments.at(2).toByteArray()
                          : textArgumentsToData(message.message, arguments.at(2).toStringList());
    return message;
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

std::optional<QVariantList> MessageChannel::decodeBytes(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        return std::nullopt;
    return decode(QString::fromUtf8(bytes.constData(), end), bytes.mid(end + 1));
}

std::optional<QVariantList> MessageChannel::decode(const QString& message, const QByteArray& data)
{
    QVariantList args;
    MessageReader reader(data);
    for (const QString& type : parameterTypes(message)) {
        QVariant value;
        if (type == QLatin1String("int") || type == QLatin1String("bool")) {
            quint32 number = 0;
            if (!reader.readBe(number))
                return std::nullopt;
            value = type == QLatin1String("bool") ? QVariant(number != 0) : QVariant(int(qint32(number)));
        } else if (type == QLatin1String("uint")) {
            quint32 number = 0;
            if (!reader.readBe(number))
                return std::nullopt;
            value = QVariant(uint(number));
        } else if (type == QLatin1String("long long") || type == QLatin1String("qint64")) {
            quint64 number = 0;
            if (!reader.readBe(number))
                return std::nullopt;
            value = QVariant(qlonglong(qint64(number)));
        } else if (type == QLatin1String("double")) {
            quint64 bits = 0;
            if (!reader.readBe(bits))
                return std::nullopt;
            double number = 0;
            static_assert(sizeof(number) == sizeof(bits), "double is IEEE 754 binary64");
            std::memcpy(&number, &bits, sizeof(number));
            value = QVariant(number);
        } else if (type == QLatin1String("QString")) {
            QString text;
            if (!reader.readString(text))
                return std::nullopt;
            value = QVariant(text);
        } else if (type == QLatin1String("QCString") || type == QLatin1String("QByteArray")) {
            QByteArray bytes;
            if (!reader.readCounted(bytes))
                return std::nullopt;
            value = QVariant(bytes);
        } else if (type == QLatin1String("QStringList")) {
            QStringList list;
            if (!reader.readStringList(list))
                return std::nullopt;
            value = QVariant(list);
        } else {
            return std::nullopt;
        }
        args << value;
    }
    if (reader.remaining() != 0)
        return std::nullopt;
    return args;
}

} // namespace platform

#include "MessageChannel.moc"
