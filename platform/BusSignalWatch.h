// One D-Bus signal that the platform listens to, taken only in its one shape and from its one
// source. Any program on the bus may send any signal with any arguments, and on the system bus any
// local user may: so a signal arrives whole, its D-Bus signature must be exactly the one given
// (checked before anything converts an argument) and each argument must hold the type the
// signature promises; a signal of another shape is logged under "lumen.platform.message" and
// never delivered. When the watch names a service, only the current owner of that name is heard:
// the bus itself routes to this process only the owner's signals (the match rule names the
// sender), and the bus library checks the owner again, so a signal from anyone else never
// arrives. Signals this process sent itself are dropped. GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

namespace platform {

class BusSignalWatch : public QObject {
    Q_OBJECT
public:
    enum class Bus { Session, System };
    struct Shape {
        QString service; // empty: any sender; otherwise the well-known name whose owner sends it
        QString path;
        QString interface;
        QString member;
        QString signature; // the whole D-Bus signature, e.g. "b" or "ssay"
    };

    BusSignalWatch(Bus bus, const Shape& shape, QObject* parent = nullptr);
    ~BusSignalWatch() override;

    // Whether the bus was reached and the signal is listened to.
    bool isWatching() const { return isWatching_; }

    // Whether a signal's D-Bus signature is `expected` exactly and its arguments, as the bus
    // library read them, hold the types it promises. Only the types the platform's signals carry
    // are known: the basic types b, i, u, x, d and s, and the arrays ay and as; any other
    // expected signature fits nothing.
    static bool fits(const QString& expected, const QString& signature, const QVariantList& arguments);

signals:
    // A signal of the shape, from its source; the arguments have the types checked above.
    void received(const QVariantList& arguments);

private:
    class Receiver;
    Receiver* receiver_ = nullptr;
    bool isWatching_ = false;
};

} // namespace platform
