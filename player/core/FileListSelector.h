// The media browser without a window: a list of tunes in browser order and a current row, for
// hosts that play without the player's windows (the command-line player, tests, benchmarks).
// Qt thread only.
#pragma once

#include "player/core/MediaSelectorInterface.h"

#include <QStringList>

#include <utility>

class FileListSelector : public MediaSelectorInterface {
public:
    QStringList files; // every row is a tune; none is a folder
    int current = 0; // the current row

    void select(QStringList tunes, int row)
    {
        files = std::move(tunes);
        current = row;
    }

    int currentPlayableIndex() override { return files.isEmpty() ? -1 : current; }
    bool collectFilePaths(QStringList& paths) override
    {
        paths = files;
        return !files.isEmpty();
    }
    void setLoading(bool loading) override { isLoading_ = loading; }
    bool isLoading() const override { return isLoading_; }
    void resetFocus() override { }
    void setColumnButtonsVisible(bool) override { }
    void clearViewCaches() override { }
    void reselectCurrentItem() override { }
    bool refreshItem(const QString&) override { return false; }

private:
    bool isLoading_ = false;
};
