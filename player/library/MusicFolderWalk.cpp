#include "player/library/MusicFolderWalk.h"

#include "player/core/PluginManager.h"

#include <QSet>

#include <vector>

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

// The text after the last "." of a name; empty when it has none.
QString suffixOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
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
        const QString real = platform::canonicalFileName(folder);
        if (real.isEmpty() || walked_.contains(real))
            return;
        walked_.insert(real);
        // By the names' bytes: Qt's listing leaves out a name that is not UTF-8.
        std::vector<platform::NamedFolderEntry> entries;
        platform::listFolder(folder, entries);
        for (const platform::NamedFolderEntry& entry : entries) {
            if (entry.name.startsWith(QLatin1Char('.')))
                continue;
            const bool isFolder = entry.status.kind == platform::FileKind::Folder;
            // A FIFO, a device, a socket or a broken link is no tune.
            if (!isFolder && entry.status.kind != platform::FileKind::Regular)
                continue;
            const bool isPathUnstorable = isUnstorable || hasLineOrFieldBreak(entry.name);
            // Below such a folder there is nothing to store and nobody to tell of it.
            if (isPathUnstorable && !onUnstorableFile_)
                continue;
            const QString path = folder + QLatin1Char('/') + entry.name;
            if (isFolder) {
                if (path.size() <= kMaxPathChars)
                    walk(path, isPathUnstorable);
            } else if (plugins_ && plugins_->isSupportedExtension(suffixOf(entry.name))) {
                (isPathUnstorable ? onUnstorableFile_ : onMusicFile_)(path, entry.status);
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
    if (folder.isEmpty() || !platform::isListableFolder(folder))
        return false;
    FolderWalk(plugins, onMusicFile, onUnstorableFile).walk(folder, hasLineOrFieldBreak(folder));
    return true;
}
