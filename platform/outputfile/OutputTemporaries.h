// The temporaries of the outputs being written in this process, in a fixed table that a signal
// handler can walk without allocating: a termination signal removes every one of them before the
// process ends, so that an interrupted tool leaves nothing beside its target. The handler is
// installed only on request (platform::guardToolOutputs, ToolOutputs.h); without it the table
// only lists names. Any thread; the handler runs on whichever thread takes the signal.
#pragma once

namespace platform {

// A temporary while it is held: created by `create`, which runs with the termination signals
// blocked, so that a signal finds either no file or a file in the table. -1 when none was made.
class HeldTemporary {
public:
    HeldTemporary() = default;
    ~HeldTemporary() { release(); }
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;

    // Creates `path` (O_CREAT | O_EXCL, write only, close-on-exec, `mode` less the umask) and
    // lists it; the descriptor, or -1 with errno set (EEXIST: the name is taken, try another).
    // A name longer than the table holds is created all the same, unlisted.
    int create(const char* path, unsigned mode);
    // Takes the name off the list (after it was renamed or removed).
    void release();

private:
    int slot_ = -1;
};

// Installs the handler on the termination signals whose action is still the default one (a
// signal the process ignores stays ignored, one it handles itself stays its own): it removes the
// listed temporaries and then ends the process by the same signal. Once per process.
void removeTemporariesOnTermination();

} // namespace platform
