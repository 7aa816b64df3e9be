/*
 * Counts the engine's nested waits on the user and holds back actions that must not run during
 * one. EngineWait objects raise and lower the depth; when it returns to zero, a zero-delay timer
 * is posted, and flushDeferred runs the queue in order from the event loop. endEngineWaits closes
 * the modal box on show and sets a flag that stays until the queue is run.
 */
#include "reader/ui/EngineWaits.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace {

struct Deferred {
    QPointer<QObject> context;
    std::function<void()> action;
};

int waitDepth = 0;
bool ending = false;
bool flushPosted = false;
std::vector<Deferred> deferred;

void flushDeferred();

// From the event loop's next pass: the step that waited has returned by then, unless it waits
// again (and then that wait posts the next flush).
void postFlush()
{
    if (flushPosted || deferred.empty())
        return;
    flushPosted = true;
    QTimer::singleShot(0, qApp, flushDeferred);
}

void flushDeferred()
{
    flushPosted = false;
    // Another wait began before the timer fired: the queue stays, and the end of that wait posts a
    // new flush.
    if (waitDepth > 0)
        return;
    std::vector<Deferred> due;
    // Emptied before the actions run, since one of them may call whenEngineIdle and add to the
    // queue.
    due.swap(deferred);
    ending = false;
    for (Deferred& item : due) {
        if (item.context)
            item.action();
    }
}

void closeShownWait()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        modal->close();
}

} // namespace

EngineWait::EngineWait()
{
    ++waitDepth;
}

EngineWait::~EngineWait()
{
    if (--waitDepth == 0)
        postFlush();
}

bool engineWaiting()
{
    return waitDepth > 0;
}

void whenEngineIdle(QObject* context, std::function<void()> action)
{
    // A queue still waiting for its flush also defers the action, so that it does not overtake
    // earlier ones.
    if (waitDepth == 0 && deferred.empty()) {
        action();
        return;
    }
    deferred.push_back(Deferred { context, std::move(action) });
    if (waitDepth == 0)
        postFlush();
}

void endEngineWaits()
{
    ending = true;
    if (waitDepth > 0)
        closeShownWait();
}

bool engineWaitsEnding()
{
    return ending;
}
