// Runs an outside tool (sox, lame) to its end, for fixtures made at test or benchmark time.
// Started by posix_spawnp rather than QProcess: the suites that use it also run under
// ThreadSanitizer, whose runtime cannot follow the way QProcess clones.
#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tunes {

inline bool toolsAvailable()
{
    return !QStandardPaths::findExecutable("sox").isEmpty()
        && !QStandardPaths::findExecutable("lame").isEmpty();
}

// Runs `words` (the program, found on PATH unless it holds a '/', then its arguments, all as
// bytes) to its end, its standard output and error to the files named when they are not empty.
// Gives the exit status, -1 when it did not exit by itself, -2 when it did not start.
inline int spawnAndWait(std::vector<QByteArray> words, const QByteArray& stdoutPath = QByteArray(),
    const QByteArray& stderrPath = QByteArray())
{
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutPath.isEmpty())
        posix_spawn_file_actions_addopen(
            &actions, 1, stdoutPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!stderrPath.isEmpty())
        posix_spawn_file_actions_addopen(
            &actions, 2, stderrPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -2;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// True when the tool ran and exited 0; its standard output goes to stdoutPath when one is given.
inline bool runTool(
    const QString& program, const QStringList& arguments, const QString& stdoutPath = QString())
{
    std::vector<QByteArray> words { program.toLocal8Bit() };
    for (const QString& a : arguments)
        words.push_back(a.toLocal8Bit());
    return spawnAndWait(std::move(words), stdoutPath.toLocal8Bit()) == 0;
}

} // namespace tunes
