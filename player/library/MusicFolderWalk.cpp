#include "player/library/MusicFolderWalk.h"

#include "player/core/PluginManager.h"

#include <QDir>
#include <QSet>

namespace {

// PATH_MAX of Linux, in bytes with its terminator; counted here in characters, which is never
// fewer.
constexpr int kMaxPathChars = 4095;

bool hasLineOrFieldBreak(const QString& name)
{
    for (QChar c : name) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    }
    return false;
}

bool isListable(const QFileInfo& info)
{
    return info.isDir() && info.isReadable() && info.isExecutable();
}

class FolderWalk {
public:
    FolderWalk(const PluginManager* plugins, const MusicFileVisitor& onMusicFile,
        const MusicFileVisitor& onUnstorableFile)
        : plugins_(plugins)
        , onMusicFile_(onMusicFile)
        , onUnstorableFile_(onUnstorableFile)
    {
    }

    // `isUnstorable`: the folder's own path holds a TAB or a line break, and so does every path
    // below it.
    void walk(const QString& folder, bool isUnstorable = false)
    {
        // Each real folder once: this is what ends a symbolic-link loop.
        const QString real = QFileInfo(folder).canonicalFilePath();
        if (real.isEmpty() || walked_.contains(real))
            return;
        walked_.insert(real);
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries) {
            const QString name = entry.fileName();
            if (name.startsWith(QLatin1Char('.')))
                continue;
            const bool isPathUnstorable = isUnstorable || hasLineOrFieldBreak(name);
            // Below such a folder there is nothing to store and nobody to tell of it.
            if (isPathUnstorable && !onUnstorableFile_)
                continue;
            const QString path = folder + QLatin1Char('/') + name;
            if (entry.isDir()) {
                if (path.size() <= kMaxPathChars)
                    walk(path, isPathUnstorable);
            } else if (entry.isFile() && plugins_ && plugins_->isSupportedExtension(entry.suffix())) {
                (isPathUnstorable ? onUnstorableFile_ : onMusicFile_)(path, entry);
            }
        }
    }

private:
    const PluginManager* plugins_;
    const MusicFileVisitor& onMusicFile_;
    const MusicFileVisitor& onUnstorableFile_;
    QSet<QString> walked_;
};

} // namespace

bool walkMusicFolder(const QString& folder, const PluginManager* plugins, const MusicFileVisitor& onMusicFile,
    const MusicFileVisitor& onUnstorableFile)
{
    if (folder.isEmpty() || !isListable(QFileInfo(folder)))
        return false;
    FolderWalk(plugins, onMusicFile, onUnstorableFile).walk(folder, hasLineOrFieldBreak(folder));
    return true;
}
