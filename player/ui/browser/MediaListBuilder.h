// How the media browser lists a location: the storage roots, a folder of tunes, a library view or
// a playlist file; how it brings a handed-over file into view; how the in-memory library is
// loaded on first need and rebuilt on request. The browser owns one builder over its list and
// mirrors `comboEntries`/`comboIndex` in its combo box; switching list modes and showing a
// location both come here, so the file list, the library views and the combo entries are built
// by one piece of code. Qt thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class GlobalObj;
class MediaListView;
class PluginManager;
class QWidget;

struct LocationComboEntry {
    QString text;
    QString pictureName; // the project picture shown beside the text; empty for none
};

class MediaListBuilder {
public:
    // `global` is the player's state; it must outlive the builder.
    MediaListBuilder(GlobalObj& global, MediaListView* list);

    // What the browser does for the builder: drop its parked items of a list mode; switch to a
    // list mode; ask a numbered question of the message table (true for yes).
    std::function<void(int listMode)> clearViewCache;
    std::function<void(int listMode)> setListMode;
    std::function<bool(int question)> askQuestion;
    // The window whose visibility decides whether the busy dialog is shown (null: never).
    QWidget* waitOwner = nullptr;

    // The list mode the browser is built for.
    int listMode = 0;
    QList<LocationComboEntry> comboEntries;
    QStringList rootPaths; // parallel to the combo entries of the file list: "." first
    int storageEntryCount = 0; // combo entries before the first folder level
    QStringList shownPaths;
    QString shownLocation;
    int comboIndex = 0;
    int rootIndex = 0;
    int deepestIndex = 0;
    bool isFolderUpEnabled = false;
    bool isComboEnabled = true;

    // Loads the attribute file and the library file while the library is empty. True when it
    // loaded.
    bool loadLibraryOnFirstNeed();

    // The combo entries of the file list without folder levels: "My Tavrin", each available
    // storage, the synchronisation folder when it exists. All indexes become 0.
    void buildStorageCombo();
    // Adds the folder levels of `folder` below its storage entry and makes the deepest current.
    // Returns the folder to show: "." for a missing or not mounted folder, else the deepest
    // existing level; an empty text when the folder lies under no storage root.
    QString addFolderLevels(const QString& folder);
    // The combo entries of the library views, with the open value under its view.
    void buildLibraryCombo();
    // The playlists of the playlist folder (files whose extension is "m3u" in any case) by base
    // name; `rootPaths` holds each one's real file path, so "B.M3U" opens as itself.
    void buildPlaylistCombo();

    // Switches to a list mode: its sort indicator and list colour, its combo entries and, unless
    // the browser brings back the items it parked for that mode, its list.
    void showListMode(int mode, bool itemsParked);

    // Lists a location: ".", a folder, a library value (empty for none) or a playlist file.
    // False when the location matched no kind (the list is then unchanged).
    bool reloadLibraryView(const QString& location);
    // Shows the folder of the file and selects the file.
    void showDocument(const QString& path);
    // Rebuilds the library from its sources (library mode only; asks question 20 first). True
    // when it was rebuilt.
    bool updateLibrary(bool force);

    // A folder's entries as the file list shows them: sorted by name ignoring case, no names
    // beginning with ".", every folder, files only of an extension a decoder reads. `listed` is
    // false when the folder cannot be listed. Without a plug-in manager no file is listed.
    static QStringList folderEntries(
        const PluginManager* plugins, const QString& folder, bool* listed = nullptr);
    // The entry of `folder` on the way to `lastFocus`: the sub-folder that holds it, or the file
    // itself; empty when it lies elsewhere.
    static QString focusInFolder(const QString& folder, const QString& lastFocus);
    // The library view a view-list row names, -1 for none.
    static int libraryViewOfName(const QString& name);
    // The list column of Track, putting it into the first free layout position when none holds
    // it; -1 when the layout is full.
    int ensureTrackColumn();

private:
    void showStorageRoots();
    bool showFolder(const QString& folder);
    void showLibraryValue(const QString& value);
    void showLibraryTopLevel();
    void finishShow();

    GlobalObj* const global_;
    MediaListView* list_;
};
