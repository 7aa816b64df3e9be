// Where a fuzz target that writes files for every input keeps them: in memory (/dev/shm) where
// the machine has it, so that each input's writes, the flushes of the atomic saves and the
// removals cost no disk work; else in the usual temporary folder.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The folder to make scratch folders in.
inline std::string scratchParent()
{
    struct stat info { };
    if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return QDir::tempPath().toStdString();
}

// A fresh folder NAME-XXXXXX there, removed with the returned object.
inline std::unique_ptr<QTemporaryDir> makeScratchFolder(const QString& name)
{
    return std::make_unique<QTemporaryDir>(
        QString::fromStdString(scratchParent()) + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"));
}
