/*
 * Makes MP3 bytes from a sound plan by running two command line tools in turn: sox synthesises a
 * 16-bit WAV in a temporary folder, then lame encodes it and the result is read into memory. The
 * first step that fails ends the work with an empty array and, if the caller passed an error
 * string, a message. The plan can be filled from a JSON object, whose missing keys leave the
 * plan's defaults in place.
 */
#include "writers/container/SoundEntries.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves this declaration to the program; passing it on gives the child this process's
// environment.
extern char** environ;

namespace {

// Runs a tool found on the PATH and waits for it; its output goes to this process's streams.
// posix_spawn rather than QProcess: the writer also runs inside programs built with
// ThreadSanitizer, which cannot follow QProcess's way of starting a child.
bool run(const QString& tool, const QStringList& arguments, QString* error)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        if (error)
            *error = tool + QStringLiteral(" is not installed");
        return false;
    }
    // Owns the argument bytes that argv points into, so it must stay alive and unchanged until the
    // spawn call returns.
    std::vector<QByteArray> words { tool.toLocal8Bit() };
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    const bool ran = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0
        && waitpid(child, &status, 0) == child;
    // A child ended by a signal counts as failed too, not only a non-zero exit code.
    if (ran && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (error)
        *error = tool + QStringLiteral(" failed");
    return false;
}

} // namespace

QByteArray makeMp3Sound(const SoundEntryPlan& plan, QString* error)
{
    // Removed with both files on return, so the MP3 has to be read into memory first.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (error)
            *error = QStringLiteral("no temporary folder");
        return {};
    }
    const QString wav = dir.filePath(QStringLiteral("signal.wav"));
    const QString mp3 = dir.filePath(QStringLiteral("signal.mp3"));
    // -R: the same dither every run, so a book made twice is the same book.
    QStringList soxArguments = { QStringLiteral("-q"), QStringLiteral("-R"), QStringLiteral("-n"),
        QStringLiteral("-r"), QString::number(plan.rateHz), QStringLiteral("-c"),
        QString::number(plan.channels), QStringLiteral("-b"), QStringLiteral("16"), wav,
        QStringLiteral("synth"), QString::number(plan.seconds) };
    // No shell is involved, so each space-separated word becomes one argument: "sine 440" follows
    // the length as "sine" and "440", and quotes would not group words.
    soxArguments += plan.synth.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!run(QStringLiteral("sox"), soxArguments, error))
        return {};
    // One channel selects lame's mono mode; any other count selects plain stereo.
    const QString mode = plan.channels == 1 ? QStringLiteral("m") : QStringLiteral("s");
    if (!run(QStringLiteral("lame"),
            { QStringLiteral("--quiet"), QStringLiteral("-m"), mode, QStringLiteral("-b"),
                QString::number(plan.bitrateKbps), wav, mp3 },
            error))
        return {};
    QFile file(mp3);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return file.readAll();
}

// A value of the wrong type also keeps the default: "rate": "8000" is a string, so toInt returns
// the fallback. Ranges are not checked here.
SoundEntryPlan soundEntryPlanFromJson(const QJsonObject& object)
{
    SoundEntryPlan plan;
    plan.rateHz = object.value(QLatin1String("rate")).toInt(plan.rateHz);
    plan.channels = object.value(QLatin1String("channels")).toInt(plan.channels);
    plan.seconds = object.value(QLatin1String("seconds")).toDouble(plan.seconds);
    plan.synth = object.value(QLatin1String("synth")).toString(plan.synth);
    plan.bitrateKbps = object.value(QLatin1String("bitrate")).toInt(plan.bitrateKbps);
    return plan;
}
