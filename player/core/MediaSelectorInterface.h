// What the player core asks of the media browser. The browser widget (music library layer)
// implements it and registers itself in GlobalObj::mediaSelector; the core never includes the
// browser itself. Qt thread only.
#pragma once

#include <QStringList>

class MediaSelectorInterface {
public:
    // Index of the current row among the playable (non-folder) rows above and including it; -1
    // when there is no current row or it is a folder.
    virtual int currentPlayableIndex() = 0;
    // Clears `files` and appends the path of every non-folder row from the top; true when at
    // least one was added.
    virtual bool collectFilePaths(QStringList& files) = 0;
    virtual void setLoading(bool loading) = 0;
    virtual bool isLoading() const = 0;
    virtual void resetFocus() = 0;
    virtual void setColumnButtonsVisible(bool visible) = 0;
    virtual void clearViewCaches() = 0;
    virtual void reselectCurrentItem() = 0;
    // Repaints the list item of the path, when one is shown and an attribute column is visible;
    // true when an item was repainted.
    virtual bool refreshItem(const QString& path) = 0;

protected:
    ~MediaSelectorInterface() = default;
};
