#include "platform/PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace platform {
namespace {

QString fromEnv(const char* name)
{
    return qEnvironmentVariable(name);
}

// The folder of the running executable, without needing a QCoreApplication.
QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return QDir::currentPath();
    buffer[n] = '\0';
    return QFileInfo(QString::fromLocal8Bit(buffer)).absolutePath();
}

} // namespace

QString homeDir()
{
    return fromEnv("HOME");
}

QString installDir()
{
    const QString dir = fromEnv("PLATFORM_INSTALL_DIR");
    return dir.isEmpty() ? executableDir() : dir;
}

QString fontsDir()
{
    const QString dir = fromEnv("PLATFORM_FONT_DIR");
    return dir.isEmpty() ? installDir() + QStringLiteral("/lib/fonts") : dir;
}

QString pluginsDir()
{
    return installDir() + QStringLiteral("/plugins/music");
}

QString picsDir()
{
    return installDir() + QStringLiteral("/pics");
}

QString sdCardRoot()
{
    return fromEnv("PLATFORM_SD_CARD");
}

QString cfCardRoot()
{
    return fromEnv("PLATFORM_CF_CARD");
}

QString mountTablePath()
{
    const QString path = fromEnv("PLATFORM_MOUNT_TABLE");
    return path.isEmpty() ? QStringLiteral("/proc/self/mounts") : path;
}

} // namespace platform
