// Watches the mount table and announces every change as the message "mtabChanged()" on the
// channel "QPE/Card", the way the handheld told its programs that a card came or went.
// The kernel's tables (/proc/self/mounts) signal a change by POLLPRI on an open descriptor; an
// ordinary file standing in for the table (PLATFORM_MOUNT_TABLE in tests) is watched through the
// file system instead, including its replacement by rename. GUI thread only.
#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;

namespace platform {

inline constexpr char kCardChannel[] = "QPE/Card";
inline constexpr char kMountTableChangedMessage[] = "mtabChanged()";

class MountWatcher : public QObject {
    Q_OBJECT
public:
    // Watches platform::mountTablePath().
    explicit MountWatcher(QObject* parent = nullptr);
    ~MountWatcher() override;

    QString path() const { return path_; }
    // Whether anything is being watched (false when the table could not be opened).
    bool isWatching() const;

signals:
    // Emitted after the message was sent on "QPE/Card".
    void changed();

private:
    void announce();
    void rewatch();

    QString path_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QFileSystemWatcher* fileWatcher_ = nullptr;
};

} // namespace platform
