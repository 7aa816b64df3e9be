// Outside programs through posix_spawnp, waited for until they end.
#include "reader/codecs/kip/write/KipCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child process from a list of strings, with this process's environment, and blocks until
// it ends; a failed spawn, a death by signal and a nonzero exit all come back as false.
extern char** environ;

bool kp_runProgram(const std::vector<std::string>& arguments) noexcept
{
    if (arguments.empty())
        return false;
    std::vector<char*> argv;
    try {
        // The pointers borrow the strings' own storage, so the strings must stay unchanged until
        // the spawn.
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::fflush(stdout);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        std::fprintf(stderr, "Error: %s: %s\n", argv[0], std::strerror(spawned));
        return false;
    }
    int status = 0;
    // A signal handled during the wait interrupts waitpid with EINTR, which only means waiting
    // again.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
