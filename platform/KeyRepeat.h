// A held key read as one held key. The X server repeats a held key as a release followed by a
// press with the same time stamp; the window system flags such a pair as auto-repeat only when it
// already holds the press as it reads the release, so under load half the pairs arrive unflagged
// and read as the key let go and pressed again (a held "next" key skipping tune after tune).
//
// Installed on the application, the filter holds back every release that comes unflagged until
// it is clear what follows: a press of the same key with the same time stamp makes the two an
// auto-repeat pair, and both go on flagged; any other key event, or ReleaseWaitMs without one,
// lets the release go on as it came. A press that comes later still, with the time stamp of a
// release already let go, is flagged too, so that the key still reads as held from then on.
// Flagged events and every event that is not a key press or release pass untouched.
//
// Key events are held at the window (QWindow) the window system sent them to, and sent to it
// again, so that it hands them to the widget that has the focus then, as it does any key.
// GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QEvent;
class QKeyEvent;

namespace platform {

class KeyRepeatFilter : public QObject {
    Q_OBJECT
public:
    // How long a release waits for the press of its pair: far beyond the moment that lies
    // between the two (they leave the server together), short enough not to be felt.
    static constexpr int ReleaseWaitMs = 100;

    // Installs itself on the application `parent`, which owns it.
    explicit KeyRepeatFilter(QObject* parent);
    ~KeyRepeatFilter() override;

    // Whether a release is held back.
    bool isHolding() const { return held_ != nullptr; }
    // Lets a held release go on now, as it came.
    void releaseHeld();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sends a copy of `event` to `receiver` with the auto-repeat flag given.
    void deliver(QObject* receiver, const QKeyEvent& event, bool autoRepeat);
    void forgetLastRelease() { hasLastRelease_ = false; }

    QPointer<QObject> heldWindow_;
    std::unique_ptr<QKeyEvent> held_;
    QTimer releaseTimer_;
    const QEvent* delivering_ = nullptr; // this filter's own copy on its way
    // The last release let go unpaired: a press with its key and time stamp still pairs with it.
    bool hasLastRelease_ = false;
    int lastKey_ = 0;
    quint32 lastScanCode_ = 0;
    quint64 lastTimestamp_ = 0;
};

} // namespace platform
