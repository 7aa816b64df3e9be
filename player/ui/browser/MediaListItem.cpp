// Column texts, sort keys, pictures and colours of a list row, and the list's shared pictures.
#include "player/ui/browser/MediaListItem.h"

#include "platform/LocalFiles.h"
#include "platform/PlatformPaths.h"
#include "platform/Storage.h"
#include "player/core/GlobalObj.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/SystemHelpers.h"
#include "player/library/MediaLookup.h"
#include "player/library/TuneAttributes.h"

#include <QBrush>
#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>

// Indexed by column id, so the order must follow the column constants. The texts are only marked
// for translation here; whoever shows one must translate it in the context "MediaListView".
const char* const columnTitles[ColumnCount] = { QT_TRANSLATE_NOOP("MediaListView", "Path"),
    QT_TRANSLATE_NOOP("MediaListView", "Name"), QT_TRANSLATE_NOOP("MediaListView", "Size"),
    QT_TRANSLATE_NOOP("MediaListView", "Date"), QT_TRANSLATE_NOOP("MediaListView", "Title"),
    QT_TRANSLATE_NOOP("MediaListView", "Artist"), QT_TRANSLATE_NOOP("MediaListView", "Album"),
    QT_TRANSLATE_NOOP("MediaListView", "Genre"), QT_TRANSLATE_NOOP("MediaListView", "Play Time"),
    QT_TRANSLATE_NOOP("MediaListView", "Track"), QT_TRANSLATE_NOOP("MediaListView", "Play Count"),
    QT_TRANSLATE_NOOP("MediaListView", "Last Play Date"), QT_TRANSLATE_NOOP("MediaListView", "Comment"),
    QT_TRANSLATE_NOOP("MediaListView", "User Rate") };

// Parallel to the titles: numbers stand on the right, texts and dates on the left. Only the
// horizontal part is given, as data() adds the vertical centring.
const Qt::Alignment columnAlignments[ColumnCount] = { Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight,
    Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight,
    Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight };

namespace {

// The Date key counts seconds from 1970-01-01 00:00:00 local time; the offset keeps the key
// non-negative for any date, so that text order is time order before and after 1970 alike.
constexpr qint64 kDateKeyOffsetSec = Q_INT64_C(1) << 62;

// Built as local time, so the Date key counts from local midnight.
QDateTime epochLocal()
{
    static const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0, 0, 0));
    return epoch;
}

QString number16(qint64 value)
{
    // Twenty digits hold any non-negative qint64, whose largest value has 19, so comparing the
    // texts compares the numbers. 42 gives eighteen zeros and "42" and sorts before 100. A
    // negative value would break the order, hence the offset in the Date key.
    return QStringLiteral("%1").arg(value, 20, 10, QLatin1Char('0'));
}

std::array<QPixmap, ListPixmapCount>& pixmapTable()
{
    // Created on first use and not at program start, because a QPixmap needs the application
    // object to exist.
    static std::array<QPixmap, ListPixmapCount> table;
    return table;
}
int& pixmapUsers()
{
    // Counts the acquire calls that have not been released yet; the pictures live as long as it is
    // above 0.
    static int users = 0;
    return users;
}

bool isLibraryCategoryBlank(const GlobalObj* global, int libraryView)
{
    // True while the list shows a whole category with no value opened. In the Artist view the
    // Artist column is then blank, and it fills again once one artist is open. The Album and Genre
    // columns are not affected by the Artist view.
    return global && global->listMode == ListModeLibrary && global->libraryMode == libraryView
        && global->currentLibrary.isEmpty();
}

// The pictures drawn here stand in when the installation has no picture of that name: a folder,
// a storage box with a coloured band, or a note.
QPixmap drawnPicture(const QString& name, int sizePx)
{
    QPixmap pixmap(sizePx, sizePx);
    // A new QPixmap has undefined contents, so it must be cleared before anything is drawn on part
    // of it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates are fractions of the side length, so the picture keeps its shape at any
    // resolution scale.
    const qreal s = sizePx;
    if (name == QLatin1String("TuneDeck")) {
        // The note: an ellipse for the head, a thin rectangle for the stem and a curved flag at
        // its upper end.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 70, 160));
        painter.drawEllipse(QRectF(s * 0.12, s * 0.62, s * 0.36, s * 0.3));
        painter.drawRect(QRectF(s * 0.4, s * 0.1, s * 0.1, s * 0.68));
        QPainterPath flag;
        flag.moveTo(s * 0.5, s * 0.1);
        flag.cubicTo(s * 0.7, s * 0.2, s * 0.9, s * 0.3, s * 0.78, s * 0.52);
        flag.lineTo(s * 0.5, s * 0.3);
        painter.drawPath(flag);
    } else if (name == QLatin1String("vxfolder")) {
        painter.setPen(QPen(QColor(150, 110, 20), 1));
        painter.setBrush(QColor(240, 200, 80));
        painter.drawRect(QRectF(s * 0.08, s * 0.28, s * 0.84, s * 0.6));
        painter.drawRect(QRectF(s * 0.08, s * 0.16, s * 0.36, s * 0.14));
    } else {
        // Grey stays for a name without its own colour, such as "MediaDeviceS".
        QColor band(90, 90, 90);
        if (name == QLatin1String("MainDeviceS"))
            band = QColor(60, 140, 60);
        else if (name == QLatin1String("SDDeviceS"))
            band = QColor(40, 90, 200);
        else if (name == QLatin1String("CFDeviceS"))
            band = QColor(200, 90, 40);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(220, 220, 220));
        painter.drawRect(QRectF(s * 0.1, s * 0.2, s * 0.8, s * 0.62));
        // The outline pen is dropped so that the band is a plain fill over the lower part of the
        // box; both end at 0.82 of the height.
        painter.setPen(Qt::NoPen);
        painter.setBrush(band);
        painter.drawRect(QRectF(s * 0.1, s * 0.62, s * 0.8, s * 0.2));
    }
    return pixmap;
}

// Size and modification time of the item's file. QFileInfo cannot look at a name that is not
// UTF-8 (Shift_JIS from a card): such a name is looked at by its bytes.
qint64 fileSizeOf(const MediaInfo& info)
{
    // Only names with undecoded bytes take the second way; for the others the QFileInfo kept in
    // the item answers.
    const QString path = info.fileInfo.filePath();
    return platform::hasUndecodedBytes(path) ? platform::fileStatus(path).sizeBytes : info.fileInfo.size();
}

QDateTime modifiedOf(const MediaInfo& info)
{
    const QString path = info.fileInfo.filePath();
    if (!platform::hasUndecodedBytes(path))
        return info.fileInfo.lastModified();
    const platform::FileStatus status = platform::fileStatus(path);
    // A missing file gives an invalid time and not 1970, so that its Date column stays empty.
    return status.kind == platform::FileKind::Missing ? QDateTime()
                                                      : QDateTime::fromSecsSinceEpoch(status.modifiedSecs);
}

} // namespace

int columnIdAtPosition(const GlobalObj* global, int position)
{
    // Without the player's state there is no stored layout, and the position is taken as the
    // column id itself.
    if (!global)
        return position >= 0 && position < ColumnCount ? position : ColumnNone;
    // List column n shows the n-th used position: a gap in a stored layout shifts no texts.
    int remaining = ((position % ColumnCount) + ColumnCount) % ColumnCount;
    for (const int id : global->columnLayout) {
        if (id < 0 || id >= ColumnCount)
            continue;
        // Counts down over used positions only. With Name, a gap and Size, position 1 passes Name,
        // skips the gap and returns Size. When the layout has fewer used positions than asked for,
        // the loop ends and ColumnNone is returned.
        if (remaining-- == 0)
            return id;
    }
    return ColumnNone;
}

QString storageDisplayName(int storageId)
{
    if (storageId == StorageMusicFolder)
        return QCoreApplication::translate("MediaListView", "WMP Synchronous folder");
    return platform::storageName(storageId);
}

// Makes plain text order follow the numbers inside names. "Track 2" and "track 10" are case-folded
// and their digits padded to 20 places, so 2 comes before 10, where the bare texts would sort the
// other way round.
QString fileSortKey(const QString& name)
{
    const QString folded = name.toCaseFolded();
    QString key;
    key.reserve(folded.size() + 20);
    for (int i = 0; i < folded.size();) {
        if (!folded.at(i).isDigit()) {
            key += folded.at(i++);
            continue;
        }
        int end = i;
        while (end < folded.size() && folded.at(end).isDigit())
            ++end;
        const int length = end - i;
        // A run of 20 or more digits is taken over whole; nothing is cut off.
        if (length < 20)
            key += QString(20 - length, QLatin1Char('0'));
        key += folded.mid(i, length);
        i = end;
    }
    return key;
}

QPixmap loadListPicture(const QString& name, int resolutionScale)
{
    // The side is 14 pixels at scale 1 and 28 at scale 2; a scale of 0 or less counts as 1.
    const int sizePx = 14 * qMax(1, resolutionScale);
    QImage image(platform::picsDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (image.isNull())
        return drawnPicture(name, sizePx);
    // Only this picture is brought to the list's size; a picture file of another name keeps the
    // size it was made in.
    if (name == QLatin1String("TuneDeck"))
        image = image.scaled(sizePx, sizePx, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(image);
}

void acquireListPixmaps(int resolutionScale)
{
    // The count goes up on this early way out too, so each acquire needs exactly one release.
    // Entry 0 stands for the whole table, which is filled and emptied as one. A later caller's
    // scale has no effect while the pictures are loaded.
    if (pixmapUsers()++ > 0 && !pixmapTable()[0].isNull())
        return;
    auto& table = pixmapTable();
    table[PixmapFolder] = loadListPicture(QStringLiteral("vxfolder"), resolutionScale);
    table[PixmapInternal] = loadListPicture(QStringLiteral("MainDeviceS"), resolutionScale);
    table[PixmapCf] = loadListPicture(QStringLiteral("CFDeviceS"), resolutionScale);
    table[PixmapSd] = loadListPicture(QStringLiteral("SDDeviceS"), resolutionScale);
    table[PixmapTune] = loadListPicture(QStringLiteral("TuneDeck"), resolutionScale);
    table[PixmapMedium] = loadListPicture(QStringLiteral("MediaDeviceS"), resolutionScale);
    table[PixmapMusicFolder] = loadListPicture(QStringLiteral("vxfolder"), resolutionScale);
}

void releaseListPixmaps()
{
    // The first test keeps a surplus release from taking the count below 0. The last release
    // empties the table, so that no pixmap is left in the static table when the application object
    // goes away.
    if (pixmapUsers() > 0 && --pixmapUsers() == 0) {
        for (QPixmap& pixmap : pixmapTable())
            pixmap = QPixmap();
    }
}

bool areListPixmapsLoaded()
{
    return !pixmapTable()[0].isNull();
}

QPixmap listPixmap(int entry)
{
    // An index out of range and a table that is not loaded look the same to the caller: a null
    // pixmap.
    return entry >= 0 && entry < ListPixmapCount ? pixmapTable()[entry] : QPixmap();
}

QPixmap storageKindPixmap(int storageId)
{
    switch (storageKindOf(storageId)) {
    case 0:
        return listPixmap(PixmapInternal);
    case 0x10000:
        return listPixmap(PixmapSd);
    case 0x20000:
        return listPixmap(PixmapCf);
    case 0x30000:
        return listPixmap(PixmapMedium);
    case 0x990000:
        return listPixmap(PixmapMusicFolder);
    // A storage kind without a picture of its own is shown as a plain folder.
    default:
        return listPixmap(PixmapFolder);
    }
}

// The type given to the base class is what operator< tests before it casts another item to this
// class.
MediaListItem::MediaListItem(GlobalObj* global)
    : QTreeWidgetItem(ItemType)
    , global_(global)
{
}

QString MediaListItem::text(int column) const
{
    // Qt hands over a list column, which the user's layout maps to a column id; the texts and keys
    // are written in terms of ids.
    return columnText(columnIdAtPosition(global_, column));
}

QString MediaListItem::columnText(int id) const
{
    const QString path = filePath();
    switch (id) {
    // storageId is 0 for an ordinary file or folder row. Other rows, the storage roots and library
    // items, leave this column empty.
    case ColumnPath: {
        if (storageId != 0)
            return QString();
        // The root is replaced as a literal prefix: roots may hold "(" or "." and the like.
        const int rootId = storageIdOfPath(path);
        QString root = storageRootPath(rootId);
        // The final slash goes, so that the rest of the path keeps its own. For the root
        // "/mnt/card/", "/mnt/card/a.mid" becomes the storage's name followed by "/a.mid".
        if (root.endsWith(QLatin1Char('/')) && root.size() > 1)
            root.chop(1);
        // A path that belongs to no known storage is shown in full.
        if (rootId == 0 || root.isEmpty() || !path.startsWith(root))
            return platform::displayFileName(path);
        return storageDisplayName(rootId) + platform::displayFileName(path.mid(root.size()));
    }
    case ColumnName:
        return displayName.isEmpty() ? platform::displayFileName(info.fileInfo.fileName()) : displayName;
    case ColumnSize:
        if (info.isFolder)
            return QStringLiteral(" ");
        // Whole kilobytes, rounded down: 1023 bytes show as 0 KB and 2047 as 1 KB.
        return QStringLiteral("%1 KB ").arg(fileSizeOf(info) / 1024);
    case ColumnDate:
        if (storageId != 0)
            return QStringLiteral(" ");
        return modifiedOf(info).toString(QStringLiteral("yyyy/MM/dd"));
    case ColumnTitle:
        // Files and library items have a title of their own; a storage root shows the name of the
        // storage instead.
        if (storageId == 0 || storageId == LibraryItemId)
            return info.title;
        return storageDisplayName(storageIdOfPath(path));
    case ColumnArtist:
        return isLibraryCategoryBlank(global_, LibraryViewArtist) ? QString() : info.artist;
    case ColumnAlbum:
        return isLibraryCategoryBlank(global_, LibraryViewAlbum) ? QString() : info.album;
    case ColumnGenre:
        return isLibraryCategoryBlank(global_, LibraryViewGenre) ? QString() : info.genre;
    case ColumnPlayTime:
        // A negative time stands for an unknown one. Otherwise minutes and seconds are padded to
        // two digits and there is no hour part: 125 gives "02:05" and 3725 gives "62:05".
        if (info.playTime < 0)
            return QStringLiteral(" ");
        return QStringLiteral("%1:%2")
            .arg(info.playTime / 60, 2, 10, QLatin1Char('0'))
            .arg(info.playTime % 60, 2, 10, QLatin1Char('0'));
    case ColumnTrack:
        if (info.track < 0)
            return QStringLiteral(" ");
        return QStringLiteral("%1 ").arg(info.track, 2, 10, QLatin1Char('0'));
    case ColumnPlayCount:
    case ColumnLastPlayDate:
    case ColumnComment:
    case ColumnUserRating: {
        const MusicInfo* record = global_ ? global_->attrStore().get(path) : nullptr;
        if (!record) {
            // Without a stored record a tune in the library list shows 0 for play count and
            // rating. The last play date and the comment stay empty, as do all four for a file
            // outside the library.
            const bool zeroWhenInLibrary = id == ColumnPlayCount || id == ColumnUserRating;
            return zeroWhenInLibrary && global_ && findInLibraryList(*global_, path) ? QStringLiteral("0")
                                                                                     : QString();
        }
        if (id == ColumnPlayCount)
            return QString::number(record->playCount);
        if (id == ColumnLastPlayDate)
            return dateText(*record);
        if (id == ColumnComment)
            return record->comment;
        return QString::number(record->rate);
    }
    default:
        // Reached only for an id that is none of the known columns.
        return path;
    }
}

QString MediaListItem::nameKey(const QString& name) const
{
    // Must come before the next test, since this id is not 0 either, and library items are to be
    // sorted by name.
    if (storageId == LibraryItemId)
        return fileSortKey(name);
    // One constant key for all storage roots: they compare as equal, so sorting by name or title
    // does not rank them against each other.
    if (storageId != 0)
        return QStringLiteral("1");
    // The control character sorts below any ordinary character, so in ascending order folders come
    // before files, whatever their names.
    if (info.isFolder)
        return QChar(0x0001) + fileSortKey(name);
    return fileSortKey(name);
}

QString MediaListItem::keyOfId(int id) const
{
    switch (id) {
    case ColumnName:
        // Taken from the file name even when displayName puts another text in the column.
        return nameKey(platform::displayFileName(info.fileInfo.fileName()));
    case ColumnTitle:
        return nameKey(info.title);
    case ColumnSize:
        // 64 bits: files of 2 GiB and more keep their place.
        return number16(fileSizeOf(info));
    case ColumnDate:
        // For an invalid time secsTo gives 0, so a missing file sorts as if dated 1970-01-01. One
        // second before that date gives the offset less 1, which is still positive and sorts just
        // below it.
        return number16(epochLocal().secsTo(modifiedOf(info)) + kDateKeyOffsetSec);
    case ColumnPlayCount: {
        const MusicInfo* record = global_ ? global_->attrStore().get(filePath()) : nullptr;
        // A tune without a record sorts together with those played 0 times.
        return number16(record ? record->playCount : 0);
    }
    default:
        // The remaining columns sort on the text they show. This is where the padding in
        // columnText counts: track "02" comes before "10".
        return columnText(id);
    }
}

QString MediaListItem::key(int column) const
{
    return keyOfId(columnIdAtPosition(global_, column));
}

QPixmap MediaListItem::pixmap(int column) const
{
    switch (columnIdAtPosition(global_, column)) {
    case ColumnPath:
        // The Path column shows which storage the file lies on, not what the row is.
        return storageId == 0 ? storageKindPixmap(storageIdOfPath(filePath())) : QPixmap();
    case ColumnName:
    case ColumnTitle:
        // Tested first: a row not marked as a folder gets the tune picture whatever its storageId.
        // Only folder rows are then told apart into plain folders and storages.
        if (!info.isFolder)
            return listPixmap(PixmapTune);
        return storageId == 0 ? listPixmap(PixmapFolder) : storageKindPixmap(storageId);
    default:
        return QPixmap();
    }
}

bool MediaListItem::fileExists() const
{
    const qint64 nowSec = QDateTime::currentSecsSinceEpoch();
    // The view asks for the colour each time it paints a row, so the disk is looked at no more
    // than once per clock second for each item. A file that vanishes can therefore still count as
    // present until the second changes.
    if (existsCheckedAtSec_ != nowSec) {
        existsCheckedAtSec_ = nowSec;
        // By its bytes, as a name that is not UTF-8 must be.
        const platform::FileKind kind = platform::fileStatus(filePath()).kind;
        // A path that cannot be reached counts as gone, just like a missing one.
        exists_ = kind != platform::FileKind::Missing && kind != platform::FileKind::Inaccessible;
    }
    return exists_;
}

QVariant MediaListItem::data(int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return text(column);
    case Qt::DecorationRole: {
        const QPixmap picture = pixmap(column);
        // An invalid value makes the view leave out the picture altogether; a null pixmap wrapped
        // in a valid value would still count as a decoration.
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case Qt::TextAlignmentRole: {
        const int id = columnIdAtPosition(global_, column);
        // ColumnNone must not be used as an index into the alignment table.
        const Qt::Alignment alignment = id == ColumnNone ? Qt::AlignLeft : columnAlignments[id];
        return QVariant::fromValue(int(alignment | Qt::AlignVCenter));
    }
    case Qt::ForegroundRole:
        // Folders are settled before the disk is asked, and so are rows with a storageId other
        // than 0. Only ordinary file rows go on to the check for a missing file.
        if (info.isFolder)
            return QBrush(Qt::blue);
        if (storageId != 0 || fileExists())
            return QVariant();
        // A library tune whose file went away: the library needs an update.
        if (global_ && global_->listMode == ListModeLibrary && !global_->libraryNeedsUpdate) {
            // Painting a row changes shared state here. Testing the flag first means the main
            // window is told once and not again for each missing tune or each repaint.
            global_->libraryNeedsUpdate = true;
            if (global_->mainWindow)
                global_->mainWindow->updateLibraryIcon();
        }
        return QBrush(Qt::red);
    default:
        return QTreeWidgetItem::data(column, role);
    }
}

bool MediaListItem::operator<(const QTreeWidgetItem& other) const
{
    // An item that is in no tree has no sort column and is compared by column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    // The cast below is only valid for rows of this class; an item of another type is left to Qt's
    // own comparison.
    if (other.type() != ItemType)
        return QTreeWidgetItem::operator<(other);
    // Both keys are built anew for each comparison. For a name that is not UTF-8, sorting by Size
    // or Date looks at the file each time.
    return key(column) < static_cast<const MediaListItem&>(other).key(column);
}
