// The media browser: a bar with a combo box, a folder-up button and a column button above the
// one media list. It shows one of three list modes (the file list of storage roots and folders,
// the current playlist, the music library's views), parks a mode's items while another is shown,
// opens or plays an activated row and goes up a level. Every list it shows is built by its
// MediaListBuilder; the browser only mirrors the builder's combo entries and keeps the caches.
// Qt thread only.
#pragma once

#include "player/core/MediaSelectorInterface.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class GlobalObj;
class MediaListBuilder;
class MediaListItem;
class MediaListView;
class QComboBox;
class QKeyEvent;
class QPushButton;
class QTreeWidgetItem;

class MediaSelector : public QWidget, public MediaSelectorInterface {
    Q_OBJECT
public:
    // `global` is the player's state; it must outlive the browser.
    explicit MediaSelector(GlobalObj& global, QWidget* parent = nullptr);
    ~MediaSelector() override;

    // MediaSelectorInterface
    int currentPlayableIndex() override;
    bool collectFilePaths(QStringList& files) override;
    void setLoading(bool loading) override;
    bool isLoading() const override;
    void resetFocus() override;
    void setColumnButtonsVisible(bool visible) override;
    void clearViewCaches() override;
    void reselectCurrentItem() override;
    // False in the playing view, when no attribute column (play count, last play date, comment,
    // rating) is shown, or when the path has no row.
    bool refreshItem(const QString& path) override;

    // The current row (null when none) and its path (empty when none, or when it is a folder).
    MediaListItem* currentItem() const;
    QString currentFilePath() const;
    // Moves the cursor to the row below the current one, when there is one.
    void selectNextItem();
    // Editing the shown playlist; outside playlist mode they do nothing. None of them marks the
    // playlist modified or drops the parked playlist: the callers do both.
    // Deletes the current row; the row that becomes current is selected.
    void removeCurrentItem();
    // The current row changes places with the row above (below) it and stays current; nothing
    // at the top (bottom).
    void moveItemUp();
    void moveItemDown();
    void clearPlaylistView();
    // Drops the parked items of the file list (0) or the playlist (1); the library (2) parks
    // nothing.
    void clearViewCache(int listMode);
    // Appends every library tune of the artist, album or genre value of the current library view.
    void libraryCategoryValues(const QString& value, QStringList& out) const;

    // Switches to a list mode (nothing when it is shown already).
    void setListMode(int mode);
    void setSortIndicator(bool on);
    // The list mode now built, -1 for none.
    int shownMode() const;

    // Goes one level up: a folder's parent, the storage roots, a library view's view list.
    void goUp();
    // Chooses a combo entry: a storage root or folder level, a playlist, a library view.
    void comboSelected(int index);
    // Lists the storage root or folder level chosen in the file list's combo box.
    void showStorageRoot();

    // Adds the column of a ListColumn id at the end of the list, or removes it when it is shown;
    // the only column shown is kept (message 2). True when the columns changed.
    bool toggleColumn(int id);

    // Writes the current playlist (in playlist mode: the rows as shown) into its file when it was
    // edited; false when the file could not be written (the user has been told, and the edits are
    // kept).
    bool saveCurrentPlaylist();
    // Playlist files. Each returns false and changes nothing when its file operation fails.
    // Creates the playlist, makes it current and appends the paths to it (the edited playlist
    // is saved first).
    bool createPlaylist(const QString& name, const QStringList& paths);
    // Deletes the current playlist's file and opens the first one left. The edits of a playlist
    // that cannot be deleted are kept.
    bool removePlaylist();
    // Writes the shown entries into the current playlist, then gives its file the new name.
    bool renamePlaylist(const QString& newName);

    // What the main window asks of the browser.
    int itemCount() const;
    // A tune (not a folder, not a storage root) is the current row.
    bool isCurrentTune() const;
    int comboItemCount() const;
    bool columnButtonsVisible() const;
    // Shows the file's folder in the file list and selects the file.
    void showDocument(const QString& path);
    // Rebuilds the library from its sources (library mode only); true when it was rebuilt.
    bool updateLibrary(bool force);
    // Lists the location again (a library category in library mode, a folder or playlist file
    // otherwise; empty: the library's top level), after loading the library when it is not yet
    // in memory. False when the location is nothing that can be listed.
    bool reloadLibraryView(const QString& location);

    // Carries out one key action of the list view's column of the key table.
    void doAction(int action);
    // Moves the keyboard focus to the next (or previous) widget of the cycle: list, combo box,
    // folder-up button, column button. Disabled widgets are passed over; with all three of the
    // others disabled the focus comes back to where it was after a full turn.
    void focusCycle(bool forward);
    // The position in the focus cycle: 0 list, 1 combo box, 2 folder-up button, 3 column button.
    int focusIndex() const;

    // Where the browser's play commands go: the player's PlayControl unless replaced (a test
    // records them).
    void setPlayCommand(std::function<void(int command, int argument)> playCommand);

    MediaListView* list() const;
    QComboBox* comboBox() const;
    QPushButton* folderUpButton() const;
    QPushButton* columnButton() const;

signals:
    void rightPressed(QTreeWidgetItem* item, const QPoint& position, int column);

public slots:
    void slotEventMsg(int id, int value, int flag);
    void slotFileClicked();
    void slotFileClicked(QTreeWidgetItem* item);
    void slotSelectionChanged(QTreeWidgetItem* item);
    void slotBtnParentClicked();
    void slotComboBoxChanged(int index);
    // The menu of the column button: one checkable entry per list column.
    void slotBtnColumnClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    void handleKey(QKeyEvent* event, bool pressed);
    // The open key: the row under the cursor now is opened (or played) from the event loop, before
    // any later key or tap reaches the list.
    void requestOpen();
    void runPendingOpen();
    // The stop key: stops a tune that plays or is paused, else closes the program.
    void stopOrClose();
    // File list, library, playlist, file list.
    void switchList();
    // Writes the column layout and widths into the global state in the header's visual order.
    void saveColumnLayout();
    void playCommand(int command, int argument);
    // Mirrors the builder's combo entries, combo index and button states in the widgets.
    void syncBar();
    // Rebuilds the file list for the current folder, dropping its parked items.
    void relistFiles();
    // Makes the playlist file current, reads it and, in playlist mode, shows it with the combo
    // entries refilled.
    void openPlaylist(const QString& path);
    GlobalObj* const global_;
    std::unique_ptr<Private> d;
};
