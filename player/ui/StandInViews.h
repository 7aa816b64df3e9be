// Stand-ins for the two views the main window stacks, until the media browser and the playing
// view are built: each implements what the player core asks of its view and shows little.
// MediaSelectorStandIn lists the tunes handed over in the file list, the current playlist in
// playlist mode and nothing in the library, so that a handed-over tune can be selected and
// played; PlayingViewStandIn draws the current tune's title, artist and play state. Qt thread
// only.
#pragma once

#include "player/core/AudioWidgetInterface.h"
#include "player/core/MediaSelectorInterface.h"

#include <QListWidget>
#include <QStringList>
#include <QWidget>

class MediaSelectorStandIn : public QListWidget, public MediaSelectorInterface {
    Q_OBJECT
public:
    explicit MediaSelectorStandIn(QWidget* parent = nullptr);

    // MediaSelectorInterface
    int currentPlayableIndex() override;
    bool collectFilePaths(QStringList& files) override;
    void setLoading(bool loading) override { loading_ = loading; }
    bool isLoading() const override { return loading_; }
    void resetFocus() override;
    void setColumnButtonsVisible(bool visible) override { columnButtons_ = visible; }
    void clearViewCaches() override { }
    void reselectCurrentItem() override { }
    void refreshItem(const QString&) override { }

    // What the main window asks of the browser.
    int itemCount() const { return count(); }
    // The playlists offered in playlist mode.
    int comboItemCount() const;
    // A tune (not a folder, not a storage root) is the current row.
    bool isCurrentTune() const { return currentRow() >= 0; }
    bool columnButtonsVisible() const { return columnButtons_; }
    // Shows the file (in the file list) and makes it the current row.
    void showDocument(const QString& path);
    void updateLibrary(bool) { }

public slots:
    void slotEventMsg(int id, int value, int flag);

private:
    void rebuild();

    QStringList documents_; // handed over in this run, in the file list
    QStringList shown_;
    bool loading_ = false;
    bool columnButtons_ = false;
};

class PlayingViewStandIn : public QWidget, public AudioWidgetInterface {
    Q_OBJECT
public:
    explicit PlayingViewStandIn(QWidget* parent = nullptr);

    void updateDisplay(bool, bool) override { update(); }

public slots:
    void slotEventMsg(int id, int value, int flag);

protected:
    void paintEvent(QPaintEvent* event) override;
};
