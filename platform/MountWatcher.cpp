/*
 * Watches the mount table in one of two ways, chosen by its path: a socket notifier on an open
 * descriptor under /proc/, a file system watcher for an ordinary file. Both ways lead to
 * announce(), which sends the channel message and then emits changed().
 */
#include "platform/MountWatcher.h"

#include "platform/MessageChannel.h"
#include "platform/PlatformPaths.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

MountWatcher::MountWatcher(QObject* parent)
    : QObject(parent)
    , path_(mountTablePath())
{
    if (path_.startsWith(QLatin1String("/proc/"))) {
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0) {
            // The table stays readable all the time, so a Read notifier would fire without end.
            notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
            connect(notifier_, &QSocketNotifier::activated, this, &MountWatcher::announce);
        }
        return;
    }
    fileWatcher_ = new QFileSystemWatcher(this);
    connect(fileWatcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        rewatch();
        announce();
    });
    // A table replaced by rename drops the file watch; the folder's change brings it back.
    connect(fileWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        // The folder also reports its other entries; only an existing table that has lost its
        // watch is announced.
        if (!fileWatcher_->files().contains(path_) && QFileInfo::exists(path_)) {
            rewatch();
            announce();
        }
    });
    rewatch();
    const QString folder = QFileInfo(path_).absolutePath();
    if (QFileInfo(folder).isDir())
        fileWatcher_->addPath(folder);
}

MountWatcher::~MountWatcher()
{
    // Deleted here because QObject would delete this child only after the descriptor is closed.
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0)
        ::close(fd_);
}

bool MountWatcher::isWatching() const
{
    // The folder counts, not the file: a table that does not exist yet is noticed when it appears.
    return notifier_ != nullptr || (fileWatcher_ != nullptr && !fileWatcher_->directories().isEmpty());
}

void MountWatcher::rewatch()
{
    if (fileWatcher_ && QFileInfo::exists(path_) && !fileWatcher_->files().contains(path_))
        fileWatcher_->addPath(path_);
}

void MountWatcher::announce()
{
    MessageChannel::send(QLatin1String(kCardChannel), QLatin1String(kMountTableChangedMessage));
    emit changed();
}

} // namespace platform
