// Folder texts and the checks of a chosen library-source folder.
#include "player/ui/dialogs/preferences/PrefFolders.h"

#include "player/core/SystemHelpers.h"
#include "player/library/LibrarySources.h"

#include <QCoreApplication>

namespace {

// The display cells a row's folder text may take, and the cells kept free for "...".
constexpr int kFolderTextCells = 26;
constexpr int kEllipsisCells = 3;

QString storagePrefix(int id)
{
    switch (id) {
    case StorageInternal:
        return QCoreApplication::translate("DlgPref", "Internal:");
    case StorageSD:
        return QCoreApplication::translate("DlgPref", "SD:");
    case StorageCF:
        return QCoreApplication::translate("DlgPref", "CF:");
    default:
        return QString();
    }
}

// Whether the two folders (held form, with the trailing "/") share a path: one is the other or
// lies inside it.
bool overlaps(const QString& choice, const QString& source)
{
    const QString folder = withoutOneTrailingSlash(source);
    if (folder.isEmpty())
        return false;
    return choice.startsWith(folder + QLatin1Char('/')) || folder.startsWith(choice);
}

} // namespace

QString withOneTrailingSlash(const QString& path)
{
    if (path.isEmpty())
        return path;
    QString held = path;
    while (held.size() > 1 && held.endsWith(QLatin1Char('/')))
        held.chop(1);
    return held == QLatin1String("/") ? held : held + QLatin1Char('/');
}

QString withoutOneTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

QString prefFolderText(const QString& path)
{
    const int id = storageIdOfPath(path);
    const QString root = storageRootPath(id);
    QString text = path;
    // A folder on no known storage is shown whole: its leading "/" is not a storage root.
    if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
        text = storagePrefix(id) + path.mid(root.size() + 1);
    text = withoutOneTrailingSlash(text);
    const int cut = cutPositionForWidth(text, kFolderTextCells, kEllipsisCells);
    if (cut > 0)
        text = text.left(cut) + QStringLiteral("...");
    return text;
}

bool isFolderChoiceAllowed(PrefFolderRow row, const QString& choice, const PrefHeldFolders& held)
{
    if (choice.isEmpty())
        return false;
    const int id = storageIdOfPath(choice);
    if (row == PrefFolderRow::CF && id != StorageCF)
        return false;
    if (row == PrefFolderRow::SD && id != StorageSD)
        return false;
    const QString internal = fixedMusicRootPath(LibrarySourceInternal);
    const QString wmp = fixedMusicRootPath(LibrarySourceWmp);
    const QString others[] = {
        internal,
        row == PrefFolderRow::CF ? QString() : held.cf,
        row == PrefFolderRow::SD ? QString() : held.sd,
        wmp,
        row == PrefFolderRow::Other ? QString() : held.other,
    };
    for (const QString& source : others) {
        if (overlaps(choice, source))
            return false;
    }
    return true;
}
