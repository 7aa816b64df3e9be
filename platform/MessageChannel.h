// Named message channels between the parts of one program and between programs: a sender names
// a channel ("QPE/System"), a message signature ("setBlankLCD(int)") and its arguments; every
// MessageChannel object listening on that channel receives it.
// Delivery: in-process listeners run synchronously inside send(); when a D-Bus session bus is
// present, the message is also broadcast there as a signal and delivered to the listeners of
// other processes (never twice to the sending process). Without a session bus it still works
// in-process. Use from the Qt (GUI) thread only.
// Messages from other processes wait, and are delivered from the event loop's next pass in the
// order they came; one equal to the last message waiting (channel, signature and data) is folded
// into it, so that a burst of one message sent faster than the program handles it is handled
// once. At most MaxWaitingMessages wait. When one more arrives (a flood), the oldest waiting
// message of its kind (channel and signature) gives way to it, or, when none of its kind can
// (it waits alone), the oldest of the kind that has most waiting: the last message of each kind
// always arrives (the last document handed over, the last display or card state), in the order
// of all, and the rest keep their order. Messages that tell a button's state (setButtonMessage)
// give way in pairs, so that no press arrives without its release, nor a release without its
// press. Only a flood of hundreds of different messages, each waiting once, makes the oldest
// give way whatever it is. What gave way is counted in one log line.
// On the bus: path "/lumen/MessageChannel", interface "org.lumensuite.MessageChannel", signal
// "message" (s channel, s message, ay data as encode() makes it). A shell may also send the
// signal "messageText" (s channel, s message, as arguments as text), e.g.
//   dbus-send --session --type=signal /lumen/MessageChannel
//     org.lumensuite.MessageChannel.messageText string:QPE/System string:'setBlankLCD(int)'
//     array:string:1
// Any program on the session bus may send these signals with any arguments: each arrives whole
// through a BusSignalWatch, which refuses it (logged under "lumen.platform.message", never
// delivered) unless its signature is exactly "ssay" or "ssas" as above, before anything reads
// its arguments; fromBusSignal() then reads them.
// A step that lets the event loop run while it works (a busy dialog drawing itself) holds the
// deliveries with a DeliveryHold: whatever arrives meanwhile waits as above and is delivered after
// the step, so that a burst of messages never enters the work that the first of them started.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace platform {

class MessageChannel : public QObject {
    Q_OBJECT
public:
    MessageChannel(const QString& channel, QObject* parent = nullptr);
    ~MessageChannel() override;

    QString channel() const { return channel_; }

    // Sends a message whose arguments are given as values (int, bool, QString, QByteArray...).
    static void send(const QString& channel, const QString& message, const QVariantList& args = {});
    // Sends a message whose arguments are already serialised as encode() does.
    static void sendRaw(const QString& channel, const QString& message, const QByteArray& data);
    // Delivers a message to the listeners of this process only: for what each process learns
    // for itself (its own window's activation, the display and sleep state it watches), which
    // other processes must not hear twice or about the wrong program.
    static void sendLocal(const QString& channel, const QString& message, const QVariantList& args = {});

    // True when a listener exists for the channel in this process.
    static bool isRegistered(const QString& channel);

    // Arguments are serialised one after the other in QDataStream's Qt 6.0 form, big-endian: int
    // and bool as 32-bit integers, unsigned as 32-bit unsigned, long long ("qint64") as 64 bits,
    // double as IEEE 754 binary64, QString (u32 byte count, 0xffffffff for null, then UTF-16),
    // QByteArray ("QCString" in signatures: u32 count, 0xffffffff for null, then the bytes) and
    // QStringList (u32 count, then the strings).
    // decode() reads them back by the parameter types of the message signature. Message data is
    // outside data (any program on the session bus may send it): every count and length is
    // checked against the bytes present before anything is allocated, and a message whose data
    // does not match its signature exactly (a type not listed above, data that runs out, a count
    // larger than the bytes present, an odd UTF-16 byte count, bytes left over) is malformed:
    // decode() gives nothing, and listeners never see the message: it is logged under the
    // category "lumen.platform.message" and dropped.
    static QByteArray encode(const QVariantList& args);
    static std::optional<QVariantList> decode(const QString& message, const QByteArray& data);
    // decode() on one run of bytes, as a fuzz target or a recorded message gives them: the
    // signature in UTF-8 up to the first zero byte, then the argument data. Without a zero byte
    // the bytes are malformed.
    static std::optional<QVariantList> decodeBytes(const QByteArray& bytes);
    // Parameter type names of a signature: "f(int,QString)" gives {"int", "QString"}.
    static QStringList parameterTypes(const QString& message);

    // A message as it travels on the session bus: the channel, the message signature and the
    // argument data as encode() makes it.
    struct BusMessage {
        QString channel;
        QString message;
        QByteArray data;
    };
    // The checked reading of a signal from the session bus: its path, interface, member name,
    // D-Bus signature and arguments as the bus library gives them. Only "message" with the
    // signature "ssay" and "messageText" with "ssas" on the path and interface above are
    // accepted, and only when each argument has the type its signature promises; the text
    // arguments of "messageText" are turned into data by the message's parameter types (a number
    // that does not read as one is 0, "true" is a true bool, a text past the parameters is
    // dropped). Anything else gives nothing. The data is not decoded here: decode() does that for
    // the listeners.
    static std::optional<BusMessage> fromBusSignal(const QString& path, const QString& interface,
        const QString& member, const QString& signature, const QVariantList& arguments);

    // Whether cross-process delivery over the session bus is active in this process.
    static bool isBusConnected();

    // While one of these lives, no message is delivered in this process: each one arriving (from
    // another process, a watcher of this one, or a send()) waits as a message from another process
    // does, and those waiting are delivered from the event loop once the last hold has ended. A
    // step that runs the event loop in the middle of its work holds the messages around that: a
    // message arriving then cannot start new work inside it, nor the next message inside that,
    // without end. A dialog that the step's events open (a question from a timer) runs an event
    // loop of its own, which is not held: messages are delivered there as anywhere a dialog is
    // open, and their receivers see it open (one that ignores what comes under a box does so).
    class DeliveryHold {
    public:
        DeliveryHold();
        ~DeliveryHold();
        DeliveryHold(const DeliveryHold&) = delete;
        DeliveryHold& operator=(const DeliveryHold&) = delete;
    };
    static constexpr int MaxWaitingMessages = 256;

    // What a message says of a button (or key) of its sender: which one, and whether it is down
    // (pressed, or held) or up (let go).
    struct ButtonState {
        qint64 button = 0;
        bool isDown = false;
    };
    // Reads a message's arguments; nothing for a message that tells no button's state.
    using ButtonReading = std::function<std::optional<ButtonState>(const QVariantList& args)>;
    // Declares that the messages `message` on `channel` tell a button's state as `reading` reads
    // them (an empty function takes the declaration back), for the whole process. When a flood
    // makes such messages give way, a press gives way only together with the release of its
    // button that follows it, or to a later press of that button; a release whose press was
    // delivered or still waits never gives way, nor a press whose release has not come: a
    // receiver that holds something down while the button is (a seek) always sees it let go.
    static void setButtonMessage(const QString& channel, const QString& message, ButtonReading reading);

signals:
    // Both signals carry every well-formed message of the channel; use whichever form suits.
    void received(const QString& message, const QByteArray& data);
    void receivedArgs(const QString& message, const QVariantList& args);

private:
    friend class MessageChannelHub;
    void deliver(const QString& message, const QByteArray& data, const QVariantList& args);

    QString channel_;
};

} // namespace platform
