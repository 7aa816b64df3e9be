// The termination signals in one process: a signal raised while boxes are open closes them,
// topmost first, and the close request comes only after the code that opened them has gone on,
// from the loop the test runs as the program's main loop; a signal raised inside a slot that
// pumps events waits for that slot to return; signals read together make one request, and a
// signal after a request that did not end the program asks again; the boxes the program would
// show once a signal has come go to the log, unshown.
#include "platform/widgets/TerminationSignals.h"

#include "platform/widgets/MessageBoxes.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

namespace {

// Made once and never destroyed: the toolkit's objects outlive the test functions. The signals
// start at their default actions, whatever the test was started with (a shell script's
// background job has SIGINT ignored).
QApplication& app()
{
    static int argc = 1;
    static char name[] = "platform_termination_signals_test";
    static char* argv[] = { name, nullptr };
    static QApplication* instance = new QApplication(argc, argv);
    for (int number : { SIGTERM, SIGINT, SIGHUP })
        std::signal(number, SIG_DFL);
    return *instance;
}

void (*actionOf(int number))(int)
{
    struct sigaction action = {};
    ::sigaction(number, nullptr, &action);
    return action.sa_handler;
}

// Runs `start` from the loop that stands for the program's main loop, and that loop until the
// close request arrives, adding to `events` where the request came from.
void runUntilCloseRequested(
    platform::TerminationSignals& termination, QStringList& events, const std::function<void()>& start)
{
    QEventLoop mainLoop;
    QObject::connect(&termination, &platform::TerminationSignals::closeRequested, &mainLoop, [&] {
        events << QStringLiteral("close requested at loop level %1, modal %2")
                      .arg(QThread::currentThread()->loopLevel())
                      .arg(QApplication::activeModalWidget() != nullptr);
        mainLoop.quit();
    });
    QTimer::singleShot(0, &mainLoop, start);
    // Only keeps a broken run from hanging; the assertions are on the events.
    QTimer::singleShot(60000, &mainLoop, [&] {
        events << QStringLiteral("gave up");
        mainLoop.quit();
    });
    mainLoop.exec();
}

const QString closedFromTheMainLoop = QStringLiteral("close requested at loop level 1, modal 0");

TEST(TerminationSignalsTest, OpenBoxesCloseTopmostFirstAndTheRequestWaitsForTheirCallers)
{
    app();
    struct Case {
        int signal;
        bool withMenu; // a popup menu above the two boxes
    };
    for (const Case c : { Case { SIGTERM, false }, Case { SIGINT, true }, Case { SIGHUP, false } }) {
        SCOPED_TRACE(c.signal);
        platform::TerminationSignals termination;
        ASSERT_TRUE(termination.isActive());
        QStringList events;
        QMessageBox question(QMessageBox::Question, QStringLiteral("q"), QStringLiteral("Go on?"),
            QMessageBox::Yes | QMessageBox::No);
        QDialog dialog;
        dialog.setModal(true);
        QMenu menu;
        menu.addAction(QStringLiteral("entry"));
        const auto raiseTwice = [&] {
            std::raise(c.signal);
            std::raise(c.signal);
        };
        const auto openMenu = [&] {
            QTimer::singleShot(0, &menu, raiseTwice);
            events << QStringLiteral("menu chose %1").arg(menu.exec(QPoint(10, 10)) != nullptr);
        };
        const auto openDialog = [&] {
            QTimer::singleShot(0, &dialog, [&] { c.withMenu ? openMenu() : raiseTwice(); });
            events << QStringLiteral("dialog result %1").arg(dialog.exec());
        };
        runUntilCloseRequested(termination, events, [&] {
            QTimer::singleShot(0, &question, openDialog);
            const int answer = question.exec();
            events << QStringLiteral("question answered %1").arg(answer == QMessageBox::Yes ? "yes" : "no");
        });
        QStringList expected;
        if (c.withMenu)
            expected << QStringLiteral("menu chose 0");
        expected << QStringLiteral("dialog result 0") << QStringLiteral("question answered no")
                 << closedFromTheMainLoop;
        EXPECT_EQ(events.join(QStringLiteral(" | ")), expected.join(QStringLiteral(" | ")));
        EXPECT_TRUE(termination.isRequested());
    }
}

TEST(TerminationSignalsTest, ASignalInsideASlotThatPumpsEventsWaitsForTheSlotToReturn)
{
    app();
    platform::TerminationSignals termination;
    QStringList events;
    runUntilCloseRequested(termination, events, [&] {
        std::raise(SIGTERM);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        events << QStringLiteral("slot returned");
    });
    EXPECT_EQ(events.join(QStringLiteral(" | ")), QStringLiteral("slot returned | ") + closedFromTheMainLoop);
}

TEST(TerminationSignalsTest, ASignalAfterAnAnsweredRequestAsksAgainAndClosesTheBoxesShownSince)
{
    app();
    platform::TerminationSignals termination;
    QStringList events;
    QMessageBox failed(
        QMessageBox::Warning, QStringLiteral("w"), QStringLiteral("Not saved"), QMessageBox::Ok);
    QEventLoop mainLoop;
    int requests = 0;
    // The first request is not carried out: the receiver shows a box instead and the program
    // goes on. A second signal closes that box, then asks again.
    QObject::connect(&termination, &platform::TerminationSignals::closeRequested, &mainLoop, [&] {
        events << QStringLiteral("request %1 at loop level %2")
                      .arg(++requests)
                      .arg(QThread::currentThread()->loopLevel());
        if (requests > 1) {
            mainLoop.quit();
            return;
        }
        QTimer::singleShot(0, &failed, [] { std::raise(SIGHUP); });
        failed.exec();
        events << QStringLiteral("box closed");
    });
    // One burst of two signals: one request.
    QTimer::singleShot(0, &mainLoop, [] {
        std::raise(SIGTERM);
        std::raise(SIGINT);
    });
    // Only keeps a broken run from hanging; the assertions are on the events.
    QTimer::singleShot(60000, &mainLoop, [&] {
        events << QStringLiteral("gave up");
        failed.hide();
        mainLoop.quit();
    });
    mainLoop.exec();
    EXPECT_EQ(events.join(QStringLiteral(" | ")).toStdString(),
        "request 1 at loop level 1 | box closed | request 2 at loop level 1");
}

// The log lines of the boxes' category, while a test collects them.
QStringList* boxLog = nullptr;
void collectBoxLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (boxLog && context.category && qstrcmp(context.category, "lumen.platform.boxes") == 0
        && type == QtWarningMsg)
        boxLog->append(text);
}

TEST(TerminationSignalsTest, BoxesAfterASignalGoToTheLogUnshown)
{
    app();
    struct Case {
        platform::MessageKind kind;
        QString text;
        QString logged;
    };
    const std::vector<Case> cases = {
        { platform::MessageKind::Warning, QStringLiteral("設定ファイルの書きこみに失敗しました。"),
            QStringLiteral("not shown, the program is ending on a signal: Error: "
                           "設定ファイルの書きこみに失敗しました。") },
        // A rich text is logged as the words it shows, on one line.
        { platform::MessageKind::Question, QStringLiteral("<p>Is a library updated?<br>/m/a&amp;b<p>"),
            QStringLiteral("not shown, the program is ending on a signal: Error: Is a library updated? "
                           "/m/a&b (answered No)") },
    };
    QStringList log;
    boxLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(collectBoxLog);
    // A box that is shown anyway is answered Yes from its own loop, so that the test goes on.
    QStringList shown;
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            for (QAbstractButton* button : box->buttons()) {
                const QMessageBox::ButtonRole role = box->buttonRole(button);
                if (role == QMessageBox::YesRole || role == QMessageBox::AcceptRole) {
                    button->click();
                    break;
                }
            }
        }
    });
    answerer.start();
    {
        platform::TerminationSignals termination;
        QEventLoop mainLoop;
        // The boxes come from the close that the request starts, as a failed save's do.
        QObject::connect(&termination, &platform::TerminationSignals::closeRequested, &mainLoop, [&] {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.logged.toStdString());
                log.clear();
                shown.clear();
                bool answer = false;
                if (c.kind == platform::MessageKind::Question)
                    answer = platform::askYesNo(nullptr, QStringLiteral("Error"), c.text);
                else
                    platform::showWarningMessage(nullptr, QStringLiteral("Error"), c.text);
                EXPECT_FALSE(answer);
                EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral(" | ")).toStdString();
                EXPECT_EQ(log.join(QStringLiteral(" | ")).toStdString(), c.logged.toStdString());
            }
            mainLoop.quit();
        });
        QTimer::singleShot(0, &mainLoop, [] { std::raise(SIGTERM); });
        // Only keeps a broken run from hanging; the assertions are on the boxes.
        QTimer::singleShot(60000, &mainLoop, [&] {
            ADD_FAILURE() << "no close request";
            mainLoop.quit();
        });
        mainLoop.exec();
    }
    // The object's end gives the boxes back to a person.
    shown.clear();
    EXPECT_TRUE(platform::askYesNo(nullptr, QString(), QStringLiteral("again?")));
    EXPECT_EQ(shown.size(), 1);
    qInstallMessageHandler(previous);
    boxLog = nullptr;
}

TEST(TerminationSignalsTest, OneObjectHandlesTheSignalsNotIgnoredAndItsEndGivesBackTheirActions)
{
    app();
    std::signal(SIGHUP, SIG_IGN); // as under nohup
    {
        platform::TerminationSignals first;
        platform::TerminationSignals second;
        EXPECT_TRUE(first.isActive());
        EXPECT_FALSE(second.isActive());
        EXPECT_NE(actionOf(SIGTERM), SIG_DFL);
        EXPECT_NE(actionOf(SIGINT), SIG_DFL);
        EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
    }
    EXPECT_EQ(actionOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(actionOf(SIGINT), SIG_DFL);
    EXPECT_EQ(actionOf(SIGHUP), SIG_IGN);
    std::signal(SIGHUP, SIG_DFL);
    // A new object after the first has gone handles them again.
    platform::TerminationSignals again;
    EXPECT_TRUE(again.isActive());
    EXPECT_NE(actionOf(SIGHUP), SIG_DFL);
}

} // namespace
