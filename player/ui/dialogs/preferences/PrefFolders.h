// The library-source folders of the preferences dialog: the short text a row shows for a folder,
// and the rules a newly chosen folder must pass. Folders are held with one trailing "/" (an empty
// folder stays empty: a source without a folder has no root). Qt thread only.
#pragma once

#include <QString>

// The rows of the dialog whose folder the user chooses.
enum class PrefFolderRow { CF, SD, Other };

// The folders of the three chosen rows as the dialog holds them.
struct PrefHeldFolders {
    QString cf;
    QString sd;
    QString other;
};

// The path with exactly one trailing "/"; an empty path stays empty.
QString withOneTrailingSlash(const QString& path);
// The path with one trailing "/" removed (when it has one).
QString withoutOneTrailingSlash(const QString& path);

// The folder as a row shows it: the part below its storage's root after "Internal:", "SD:" or
// "CF:" (the storages that have a prefix), without a trailing "/", cut to 26 display cells with
// "..." when it is longer.
QString prefFolderText(const QString& path);

// Whether `choice` (held form) may become the row's folder: a CF row takes only folders on the CF
// card, an SD row only folders on the SD card, and no row takes a folder that lies inside another
// source's folder or holds one (the internal music folder, the synchronisation folder and the
// other two rows' folders).
bool isFolderChoiceAllowed(PrefFolderRow row, const QString& choice, const PrefHeldFolders& held);
