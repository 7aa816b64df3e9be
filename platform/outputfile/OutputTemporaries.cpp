// A slot holds a name and a state: free, being filled, or listed. Only the handler reads a listed
// name; a writer lists a slot after filling it and frees it after the file is gone, so the handler
// never reads a name being written. The signals are blocked while a temporary is created and
// listed, so no signal falls between the two.
#include "platform/outputfile/OutputTemporaries.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace platform {
namespace {

// The signals that end a process by default and that a user, a terminal or the system sends to a
// tool: hang-up, interrupt, quit, terminate, a reader gone from its pipe, timers, user signals and
// the processor-time limit.
constexpr std::array<int, 9> kTerminationSignals
    = { SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU };

// Outputs written at the same time in one process: a tool writes one, a program a few.
constexpr std::size_t kSlots = 32;

enum SlotState : int { kFree = 0, kFilling = 1, kListed = 2 };

struct Slot {
    std::atomic<int> state { kFree };
    char path[PATH_MAX];
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots' states");

std::array<Slot, kSlots> slots;
std::atomic<bool> isHandlerInstalled { false };

extern "C" void removeTemporariesAndEnd(int signal)
{
    const int savedErrno = errno;
    for (Slot& slot : slots)
        if (slot.state.load(std::memory_order_acquire) == kListed)
            ::unlink(slot.path);
    // The action was reset to the default on entry (SA_RESETHAND) and the signal is blocked until
    // the handler returns: raised again, it ends the process as it would have without us.
    ::raise(signal);
    errno = savedErrno;
}

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kTerminationSignals)
        sigaddset(&set, signal);
    return set;
}

int takeSlot(const char* path)
{
    const std::size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            std::memcpy(slots[i].path, path, length + 1);
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

int HeldTemporary::create(const char* path, unsigned mode)
{
    release();
    const bool isGuarded = isHandlerInstalled.load(std::memory_order_acquire);
    sigset_t blocked = terminationSet();
    sigset_t previous;
    if (isGuarded)
        pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    const int openErrno = errno;
    if (fd >= 0) {
        slot_ = takeSlot(path);
        if (slot_ >= 0)
            slots[static_cast<std::size_t>(slot_)].state.store(kListed, std::memory_order_release);
    }
    if (isGuarded)
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = openErrno;
    return fd;
}

void HeldTemporary::release()
{
    if (slot_ < 0)
        return;
    slots[static_cast<std::size_t>(slot_)].state.store(kFree, std::memory_order_release);
    slot_ = -1;
}

void removeTemporariesOnTermination()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = removeTemporariesAndEnd;
        action.sa_mask = terminationSet();
        action.sa_flags = SA_RESETHAND;
        for (const int signal : kTerminationSignals) {
            struct sigaction current = {};
            if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL
                && !(current.sa_flags & SA_SIGINFO))
                ::sigaction(signal, &action, nullptr);
        }
        isHandlerInstalled.store(true, std::memory_order_release);
    });
}

} // namespace platform
