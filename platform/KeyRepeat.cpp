// Auto-repeat pairs told from a key let go and pressed again.
#include "platform/KeyRepeat.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace platform {

namespace {

// A release and a press of one key with one time stamp: the server's repeat of a held key. A
// time stamp of 0 tells nothing (an event made by the program itself).
bool isPair(const QKeyEvent& release, const QKeyEvent& press)
{
    return release.timestamp() != 0 && release.timestamp() == press.timestamp()
        && release.key() == press.key() && release.nativeScanCode() == press.nativeScanCode();
}

std::unique_ptr<QKeyEvent> copyOf(const QKeyEvent& event, bool autoRepeat)
{
    auto copy = std::make_unique<QKeyEvent>(event.type(), event.key(), event.modifiers(),
        event.nativeScanCode(), event.nativeVirtualKey(), event.nativeModifiers(), event.text(), autoRepeat,
        event.count(), event.device());
    // The constructor takes no time stamp, and without it a held copy could never match its press.
    copy->setTimestamp(event.timestamp());
    return copy;
}

} // namespace

KeyRepeatFilter::KeyRepeatFilter(QObject* parent)
    : QObject(parent)
{
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(ReleaseWaitMs);
    connect(&releaseTimer_, &QTimer::timeout, this, &KeyRepeatFilter::releaseHeld);
    if (parent)
        parent->installEventFilter(this);
}

KeyRepeatFilter::~KeyRepeatFilter() = default;

void KeyRepeatFilter::deliver(QObject* receiver, const QKeyEvent& event, bool autoRepeat)
{
    const std::unique_ptr<QKeyEvent> copy = copyOf(event, autoRepeat);
    // Handling a key can lead to another delivery inside this one; the outer copy's address is put
    // back afterwards, so that it is still recognised.
    const QEvent* outer = delivering_;
    delivering_ = copy.get();
    QCoreApplication::sendEvent(receiver, copy.get());
    delivering_ = outer;
}

void KeyRepeatFilter::releaseHeld()
{
    releaseTimer_.stop();
    if (!held_)
        return;
    // Moved out before it is sent: its handler may bring in further key events, which must find
    // nothing held and be free to hold a release of their own.
    const std::unique_ptr<QKeyEvent> release = std::move(held_);
    const QPointer<QObject> window = heldWindow_;
    heldWindow_ = nullptr;
    // Remembered for a press that comes after the wait: a release stamped 5000 goes on after 100
    // ms, and a press stamped 5000 that follows is then flagged as repeat.
    hasLastRelease_ = true;
    lastKey_ = release->key();
    lastScanCode_ = release->nativeScanCode();
    lastTimestamp_ = release->timestamp();
    if (window)
        deliver(window, *release, false);
}

bool KeyRepeatFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The filter's own copies come through here too and must pass, or they would be held and sent
    // again without end.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || event == delivering_ || !watched
        || !watched->isWindowType())
        return QObject::eventFilter(watched, event);
    const auto& key = *static_cast<QKeyEvent*>(event);
    const QPointer<QObject> window = watched;

    if (held_ && type == QEvent::KeyPress && isPair(*held_, key)) {
        releaseTimer_.stop();
        const std::unique_ptr<QKeyEvent> release = std::move(held_);
        const QPointer<QObject> releaseWindow = heldWindow_;
        heldWindow_ = nullptr;
        // The release goes first, as it came; its handler may destroy the window, hence the
        // guarded pointer checked before the press. The original press is swallowed, since its
        // flagged copy has replaced it.
        if (releaseWindow)
            deliver(releaseWindow, *release, true);
        if (window)
            deliver(window, key, true);
        return true;
    }
    // Whatever else comes next: the held release was no repeat, and goes on before it.
    releaseHeld();
    // Sending the held release may have destroyed this event's window, so the event stops here.
    if (!window)
        return true;

    const bool pairsWithLast = hasLastRelease_ && type == QEvent::KeyPress && !key.isAutoRepeat()
        && key.timestamp() != 0 && key.timestamp() == lastTimestamp_ && key.key() == lastKey_
        && key.nativeScanCode() == lastScanCode_;
    // Only the next key event can pair with a release let go; after that the record is void.
    forgetLastRelease();
    if (pairsWithLast) {
        deliver(window, key, true);
        return true;
    }
    // A release without a time stamp could never be paired, so waiting would only delay it.
    if (type == QEvent::KeyRelease && !key.isAutoRepeat() && key.timestamp() != 0) {
        held_ = copyOf(key, false);
        heldWindow_ = window;
        releaseTimer_.start();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
