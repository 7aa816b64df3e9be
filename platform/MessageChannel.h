// Named message channels between the parts of one program and between programs: a sender names
// a channel ("QPE/System"), a message signature ("setBlankLCD(int)") and its arguments; every
// MessageChannel object listening on that channel receives it.
// Delivery: in-process listeners run synchronously inside send(); when a D-Bus session bus is
// present, the message is also broadcast there as a signal and delivered to the listeners of
// other processes (never twice to the sending process). Without a session bus it still works
// in-process. Use from the Qt (GUI) thread only.
// On the bus: path "/lumen/MessageChannel", interface "org.lumensuite.MessageChannel", signal
// "message" (s channel, s message, ay data as encode() makes it). A shell may also send the
// signal "messageText" (s channel, s message, as arguments as text), e.g.
//   dbus-send --session --type=signal /lumen/MessageChannel
//     org.lumensuite.MessageChannel.messageText string:QPE/System string:'setBlankLCD(int)'
//     array:string:1
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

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

    // True when a listener exists for the channel in this process.
    static bool isRegistered(const QString& channel);

    // Arguments are serialised one after the other with QDataStream (Qt 6 format): int and bool
    // as 32-bit integers, unsigned as 32-bit unsigned, long long as 64 bits, double, QString,
    // QByteArray ("QCString" in signatures) and QStringList. decode() reads them back by the
    // parameter types of the message signature; it stops at the first type it does not know or
    // when the data runs out.
    static QByteArray encode(const QVariantList& args);
    static QVariantList decode(const QString& message, const QByteArray& data);
    // Parameter type names of a signature: "f(int,QString)" gives {"int", "QString"}.
    static QStringList parameterTypes(const QString& message);

    // Whether cross-process delivery over the session bus is active in this process.
    static bool isBusConnected();

signals:
    // Both signals carry every message of the channel; use whichever form suits.
    void received(const QString& message, const QByteArray& data);
    void receivedArgs(const QString& message, const QVariantList& args);

private:
    friend class MessageChannelHub;
    void deliver(const QString& message, const QByteArray& data);

    QString channel_;
};

} // namespace platform
