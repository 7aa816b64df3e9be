// The termination signals through a self-pipe into the GUI thread's event loop.
#include "platform/widgets/TerminationSignals.h"

#include "platform/widgets/MessageBoxes.h"

#include <QAbstractEventDispatcher>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <array>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

Q_LOGGING_CATEGORY(lcTermination, "lumen.platform.signals", QtWarningMsg)

namespace {

constexpr std::array<int, 3> kHandledSignals = { SIGTERM, SIGINT, SIGHUP };

// [0] read by the GUI thread, [1] written by the handler; both ends non-blocking, so that a
// burst of signals never blocks the handler on a full pipe (one byte is enough to wake the
// reader).
int signalPipe[2] = { -1, -1 };
// What each signal did before, given back at the end; whether it is handled here.
std::array<struct sigaction, kHandledSignals.size()> previousActions {};
std::array<bool, kHandledSignals.size()> isHandled {};

extern "C" void onTerminationSignal(int number)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    if (signalPipe[1] >= 0)
        (void)!::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Closes the topmost popup or modal window; false when there is none. A window that does not
// close when asked (a dialog whose reject is refused) is hidden, which ends its event loop too.
bool closeTopmostBox()
{
    QWidget* box = QApplication::activePopupWidget();
    if (!box)
        box = QApplication::activeModalWidget();
    if (!box)
        return false;
    qCInfo(lcTermination, "closing %s before the program ends", box->metaObject()->className());
    // What a message box told (a save that failed) is kept in the log, since no one may read it.
    if (auto* message = qobject_cast<QMessageBox*>(box)) {
        const QString text = Qt::mightBeRichText(message->text())
            ? QTextDocumentFragment::fromHtml(message->text()).toPlainText()
            : message->text();
        qCWarning(lcTermination, "closed unanswered, the program is ending on a signal: %s",
            qUtf8Printable(text.simplified()));
    }
    if (auto* dialog = qobject_cast<QDialog*>(box))
        dialog->reject();
    else
        box->close();
    if (box->isVisible())
        box->hide();
    return true;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (signalPipe[0] >= 0) {
        qCWarning(lcTermination, "the termination signals are handled already");
        return;
    }
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcTermination, "no pipe for the termination signals: %s", strerror(errno));
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    // Every turn of an event loop that may wait for events passes here: a loop's own turn,
    // never a slot that pumps events, which asks for no waiting.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TerminationSignals::windDown);
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        // A signal the program was started with ignored (SIGHUP under nohup, SIGINT for a
        // shell's background job) stays ignored.
        isHandled[i] = ::sigaction(kHandledSignals[i], nullptr, &previousActions[i]) == 0
            && previousActions[i].sa_handler != SIG_IGN
            && ::sigaction(kHandledSignals[i], &action, nullptr) == 0;
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        if (isHandled[i])
            ::sigaction(kHandledSignals[i], &previousActions[i], nullptr);
        isHandled[i] = false;
    }
    delete notifier_;
    notifier_ = nullptr;
    if (requested_)
        setBoxesUnattended(false);
    for (int& fd : signalPipe) {
        ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::readSignals()
{
    std::array<char, 64> bytes {};
    ssize_t count = 0;
    bool arrived = false;
    while ((count = ::read(signalPipe[0], bytes.data(), bytes.size())) > 0) {
        if (!arrived && !pending_)
            qCInfo(lcTermination, "signal %d: the program ends as if its window were closed", int(bytes[0]));
        arrived = true;
    }
    if (!arrived)
        return;
    // Whatever the program would tell from now on, while it ends, no one may be there to read.
    setBoxesUnattended(true);
    requested_ = true;
    pending_ = true;
    // The winding down follows at the event loop's next turn.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        dispatcher->wakeUp();
}

void TerminationSignals::windDown()
{
    if (!pending_)
        return;
    // Boxes close topmost first; each one's event loop ends once this turn is over, and the code
    // that opened it goes on before the next.
    bool closedAny = false;
    for (int i = 0; i < 32 && closeTopmostBox(); ++i)
        closedAny = true;
    if (closedAny) {
        // A box shown without a loop of its own leaves nothing to wake the loop for the next step.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
            dispatcher->wakeUp();
        return;
    }
    if (emitting_ || QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return;
    pending_ = false;
    emitting_ = true;
    emit closeRequested();
    emitting_ = false;
    // A signal read while the receiver ran (pumping events, or under a box of its own) is answered
    // at the next turn, for which the loop must not sleep.
    if (pending_)
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
            dispatcher->wakeUp();
}

} // namespace platform
