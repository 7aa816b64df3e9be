// The engine may wait on the user from inside one of its steps: a message box about a text that
// cannot be read while a book opens or a page is laid out, a dialog, or events pumped while it
// works. The step still has the book on its stack then (a parse, a page in the making), so
// nothing may close the book, open another or end the program until the step has returned. The
// front end's bridge marks each such wait; what is asked for during one is carried out once the
// step is back in the event loop. GUI thread only.
#pragma once

#include <functional>

class QObject;

// Marks one wait of the engine on the user, for its lifetime.
class EngineWait {
public:
    EngineWait();
    ~EngineWait();
    EngineWait(const EngineWait&) = delete;
    EngineWait& operator=(const EngineWait&) = delete;
};

// True while the engine waits on the user inside one of its steps.
bool engineWaiting();
// Runs `action` now when the engine is not waiting; else once the waiting step has returned to
// the event loop (a later step that waits in its turn defers it again). Dropped when `context`
// is destroyed first.
void whenEngineIdle(QObject* context, std::function<void()> action);
// For a close asked for during a wait: the box or dialog shown closes, and the engine's later
// boxes and dialogs are not shown (their texts go to the log) until the deferred work has run,
// so that the step returns at once.
void endEngineWaits();
bool engineWaitsEnding();
