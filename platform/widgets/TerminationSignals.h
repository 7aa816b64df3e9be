// SIGTERM, SIGINT and SIGHUP end a program the way closing its main window does, so that its
// normal exit path saves what it keeps. The signal handler only writes a byte into a pipe; the GUI
// thread reads it through a socket notifier and then winds down in two steps, each taken only
// between two events of an event loop's own (never inside a slot that pumps events):
//   1. open popup menus, modal dialogs and message boxes are closed, topmost first (a dialog is
//      rejected: a question gets its "No"; what a message box said goes to the log), so that each
//      one's own event loop ends and the code that opened it goes on;
//   2. once no popup or modal window is left and only the program's main event loop runs,
//      closeRequested() is emitted: the program closes its main window there, and ends.
// Signals read together (a burst) make one request. From the first signal on, no one may be there
// to answer a box: those the program would show later (a save that failed, told while it closes)
// go to the log unshown (platform/widgets/MessageBoxes.h), so that a close started by a signal
// never waits for a person. A signal that arrives after a request was answered asks again, from
// step 1: a close that did not end the program (a window that refused it, or another window that
// kept the program running) never leaves the later signals unheeded; the receiver must bear a
// second request. A program whose start shows message boxes before its main event loop gets the
// request once that loop runs; one that runs an event loop of its own at the start without a
// modal window would get it there. A signal that was ignored when the object was made (SIGHUP
// under nohup, SIGINT for a shell script's background job) stays ignored. One object a process;
// it lives as long as the program should heed the signals, and its destructor gives them back the
// actions they had before (and lets boxes be shown again). GUI thread only.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are in place (a second object in the process, or a pipe that could not
    // be made, leaves the signals as they were).
    bool isActive() const { return notifier_ != nullptr; }
    // Whether one of the signals has arrived.
    bool isRequested() const { return requested_; }

signals:
    // The main window should close now, as if the user had closed it.
    void closeRequested();

private:
    void readSignals();
    void windDown();

    QSocketNotifier* notifier_ = nullptr;
    bool requested_ = false;
    // A signal not yet answered by closeRequested().
    bool pending_ = false;
    // closeRequested() has not returned yet (its receiver may pump events or show a box).
    bool emitting_ = false;
};

} // namespace platform
