/*
 * Builds each path on request from environment variables and a few fallbacks; results are not
 * cached, so a variable changed at run time takes effect at the next call. The install folder is
 * the base of the plug-in, picture and help folders and of the default font folder, and homeDir()
 * is the base for paths stored by the handheld.
 */
#include "platform/PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <climits>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

QString fromEnv(const char* name)
{
    // Unset and set-but-empty both give an empty string, so callers need only isEmpty() to choose
    // their fallback.
    return qEnvironmentVariable(name);
}

// The folder of the running executable, without needing a QCoreApplication.
QString executableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // readlink cuts a longer text to the room it is given, silently: the buffer grows until the
    // text leaves room to spare, so that a cut path never names another folder.
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        // When the link cannot be read, the working directory stands in for the executable's
        // folder.
        if (n <= 0)
            return QDir::currentPath();
        // A result that fills the buffer exactly may have been cut, so it counts as too long: 4096
        // bytes in a 4096-byte buffer lead to another read with 8192.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return QFileInfo(QString::fromLocal8Bit(buffer.data(), static_cast<qsizetype>(buffer.size())))
        .absolutePath();
}

} // namespace

QString homeDir()
{
    const QString home = fromEnv("HOME");
    if (!home.isEmpty())
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return QString::fromLocal8Bit(entry->pw_dir);
    return QString();
}

QString documentsDir(const QString& root)
{
    return root + QStringLiteral("/Documents");
}

QString bookFilesDir(const QString& root)
{
    return documentsDir(root) + QStringLiteral("/Book_Files");
}

QString musicFilesDir(const QString& root)
{
    return documentsDir(root) + QStringLiteral("/Music_Files");
}

QString handheldToLocalPath(const QString& path)
{
    static const QString userFolders[] = { QStringLiteral("/home/tavrin"), QStringLiteral("/home/root") };
    for (const QString& folder : userFolders) {
        // The slash keeps a longer folder name from matching: with HOME=/tmp/t, "/home/root/a"
        // becomes "/tmp/t/a", while "/home/rooted/a" stays as it is.
        if (path == folder || path.startsWith(folder + QLatin1Char('/')))
            return homeDir() + path.mid(folder.size());
    }
    return path;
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

QString helpDir()
{
    return installDir() + QStringLiteral("/help");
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
