// One row of the media browser's list: a tune file, a folder, a storage root or an entry of the
// library's own lists (a view name, or an artist, album or genre value). The columns shown, and
// their order, come from the owner's column layout; the item answers the text, sort key, icon,
// colour and alignment of each column through QTreeWidgetItem::data(). Qt thread only.
#pragma once

#include "player/core/PlayerTypes.h"
#include "plugins/api/MediaInfo.h"

#include <QPixmap>
#include <QString>
#include <QTreeWidgetItem>

class GlobalObj;

// Column titles (untranslated source texts) and alignments, by ListColumn id.
extern const char* const columnTitles[ColumnCount];
extern const Qt::Alignment columnAlignments[ColumnCount];

// The ListColumn id of a list column (taken modulo 14): the id of the column-th used position of
// the owner's column layout, ColumnNone past the used ones. Without an owner the columns keep
// their own order.
int columnIdAtPosition(const GlobalObj* global, int position);

// The storage kind of a storage id: the id with its low 16 bits cleared.
constexpr int storageKindOf(int storageId)
{
    return storageId & ~0xFFFF;
}
// The name the lists show for a storage root: "WMP Synchronous folder" for the music folder,
// else the platform's storage name.
QString storageDisplayName(int storageId);

// The sort key of a file name: case-folded, with every run of digits padded to 20 digits so that
// "track2" sorts before "track10".
QString fileSortKey(const QString& name);

// The seven pictures shared by every list: 0 folder (and fallback), 1 internal storage, 2 CF
// card, 3 SD card, 4 tune, 5 other medium, 6 the synchronisation folder. Loaded when the first
// list view is made (at that view's screen scale), released when the last one goes.
enum ListPixmap {
    PixmapFolder = 0,
    PixmapInternal = 1,
    PixmapCf = 2,
    PixmapSd = 3,
    PixmapTune = 4,
    PixmapMedium = 5,
    PixmapMusicFolder = 6,
    ListPixmapCount = 7,
};
void acquireListPixmaps(int resolutionScale);
void releaseListPixmaps();
bool areListPixmapsLoaded();
QPixmap listPixmap(int entry);
// The picture of a storage kind (a null pixmap while none are loaded).
QPixmap storageKindPixmap(int storageId);
// A project picture from the installation's "pics" folder ("<name>.png"), else one drawn here;
// the tune picture is 14 pixels square at scale 1.
QPixmap loadListPicture(const QString& name, int resolutionScale);

class MediaListItem : public QTreeWidgetItem {
public:
    static constexpr int ItemType = QTreeWidgetItem::UserType + 1;

    // Not inserted anywhere: the view inserts items in bulk. `global` (null: a list without a
    // player) gives the columns, the library and the tune attributes; it must outlive the item.
    explicit MediaListItem(GlobalObj* global);

    MediaInfo info;
    int storageId = 0; // 0 file or folder; LibraryItemId library list row; else a storage root
    QString displayName; // shown as Name when not empty (storage roots)

    QString filePath() const { return info.fileInfo.filePath(); }
    bool isFolder() const { return info.isFolder; }

    // The text of the item's column at a display position, and of a ListColumn id.
    QString text(int column) const;
    QString columnText(int id) const;
    // The sort key of the column at a display position; keys compare as plain text.
    QString key(int column) const;
    QPixmap pixmap(int column) const;

    QVariant data(int column, int role) const override;
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QString keyOfId(int id) const;
    QString nameKey(const QString& name) const;
    // Whether the file is there; asked at most once a second, since every repaint asks.
    bool fileExists() const;

    GlobalObj* const global_;
    mutable qint64 existsCheckedAtSec_ = -1;
    mutable bool exists_ = true;
};
