// Answering a modal window from a test: the call that opens it (an exec()) blocks the test, so
// the answer is queued on the event loop and looks for the window until it is up. Every watch has
// a deadline: a window that never comes, or that stays open after it was answered, fails the test
// with the name of the window it waited for, and every modal window still open is closed, so that
// the blocked call returns and the test ends instead of waiting for the suite's time limit.
// A watch ends with the test that started it.
#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace modaltest {

// Long enough for a loaded machine running a sanitizer build; a window that comes at all comes
// well within it.
constexpr int kModalDeadlineMs = 30000;

// "QFileDialog "Select Image"", for failure messages.
inline QString describeWindow(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("none");
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"")
        + widget->windowTitle() + QLatin1Char('"');
}

// Closes the popup menus and modal windows that are open, the top one first, and names them. A
// dialog is rejected (its exec() returns), any other window is closed.
inline QStringList closeModalWindows()
{
    QStringList closed;
    for (int left = 16; left > 0; --left) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        closed << describeWindow(popup);
        popup->close();
    }
    for (int left = 16; left > 0; --left) {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        closed << describeWindow(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
            dialog->reject();
        if (modal && modal->isVisible())
            modal->close();
        if (modal && modal->isVisible())
            modal->hide();
    }
    return closed;
}

// What the caller may ask of a watch.
struct WatchState {
    bool answered = false; // the window came and was handed to the answer
    bool cancelled = false; // set by the caller: the watch stops at its next look
};

// Looks every `intervalMs` for the window `find` returns (null while it is not up) and hands it to
// `answer` once. `what` names the window in failure messages ("picture chooser").
inline std::shared_ptr<WatchState> watchModal(const QString& what, std::function<QWidget*()> find,
    std::function<void(QWidget&)> answer, int intervalMs = 10, int deadlineMs = kModalDeadlineMs)
{
    auto state = std::make_shared<WatchState>();
    const ::testing::TestInfo* owner = ::testing::UnitTest::GetInstance()->current_test_info();
    auto* poll = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(deadlineMs);
    auto answeredWindow = std::make_shared<QPointer<QWidget>>();
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        const auto finish = [poll] {
            poll->stop();
            poll->deleteLater();
        };
        if (state->cancelled || ::testing::UnitTest::GetInstance()->current_test_info() != owner) {
            finish();
            return;
        }
        if (!state->answered) {
            if (QWidget* window = find()) {
                state->answered = true;
                *answeredWindow = window;
                // The answer may wait on the event loop itself; it has all the time it takes.
                *deadline = QDeadlineTimer(QDeadlineTimer::Forever);
                answer(*window);
                // From here on the watch only sees that the answer closed the window.
                *deadline = QDeadlineTimer(deadlineMs);
            } else if (deadline->hasExpired()) {
                finish();
                const QString open = describeWindow(QApplication::activeModalWidget());
                ADD_FAILURE() << what.toStdString() << ": none came within " << deadlineMs / 1000
                              << " s (modal window open: " << open.toStdString() << "); closed: "
                              << closeModalWindows().join(QStringLiteral(", ")).toStdString();
            }
            return;
        }
        QWidget* window = answeredWindow->data();
        if (!window || !window->isVisible()) {
            finish();
        } else if (deadline->hasExpired()) {
            finish();
            ADD_FAILURE() << what.toStdString() << ": answered, but still open after " << deadlineMs / 1000
                          << " s; closed: " << closeModalWindows().join(QStringLiteral(", ")).toStdString();
        }
    });
    poll->start(intervalMs);
    return state;
}

// The modal window on top when it is shown and a W, or null.
template <class W> W* shownModal()
{
    auto* window = qobject_cast<W*>(QApplication::activeModalWidget());
    return window && window->isVisible() ? window : nullptr;
}

// Hands the next modal W that is shown to `answer`, within the deadline.
template <class W>
std::shared_ptr<WatchState> whenShown(const QString& what, std::function<void(W&)> answer,
    int intervalMs = 10, int deadlineMs = kModalDeadlineMs)
{
    return watchModal(
        what, [] { return static_cast<QWidget*>(shownModal<W>()); },
        [answer](QWidget& window) { answer(static_cast<W&>(window)); }, intervalMs, deadlineMs);
}

// Answers a file chooser of the toolkit's own kind as a person does: the path typed into its
// file-name field, in place of whatever the chooser had selected, then its accepting button. An
// empty path cancels; a chooser that refuses the path fails the test and is cancelled.
// (The chooser's own ways of choosing depend on where the keyboard focus is, which the chooser
// takes when its window becomes active, sooner or later: selecting a file through its interface
// fills the field only while the field has no focus, and typing lets go of the file selected
// before only while it has. So the selection is let go first, and the path is typed.)
inline void answerFileChooser(QFileDialog& chooser, const QString& path)
{
    if (path.isEmpty()) {
        chooser.reject();
        return;
    }
    auto* field = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = chooser.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!field || !list || !list->selectionModel()) {
        ADD_FAILURE() << "the file chooser has no file-name field or list (not the toolkit's own chooser?)";
        chooser.reject();
        return;
    }
    list->selectionModel()->clear();
    field->setText(path);
    static_cast<QDialog&>(chooser).accept(); // as its accepting button does
    if (chooser.isVisible()) {
        ADD_FAILURE() << "the file chooser did not take " << path.toStdString();
        chooser.reject();
    }
}

} // namespace modaltest
