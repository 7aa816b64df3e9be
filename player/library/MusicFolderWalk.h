// The walk of a folder tree for music files, shared by the library scan and by adding a folder
// to a playlist: each folder is listed by name ignoring case (folders and files mixed), and a
// sub-folder is walked at its place in that order, before the entries after it.
//
// Left out: names beginning with "." (hidden files and folders); names holding a TAB, CR or LF
// (the library and playlist files are line- and TAB-separated, so such a path could never be
// stored); anything that is not a regular file or a folder (a FIFO or a device would block the
// decoder); files whose extension no loaded decoder supports. A folder reached again through a
// symbolic link (a link to a folder above it, or a second link to one already walked) is not
// walked again, so a link loop ends; nor is a folder whose path is longer than the system's path
// limit. Qt thread only.
#pragma once

#include <QFileInfo>
#include <QString>

#include <functional>

class PluginManager;

// Called with the file's path (the folder's path, "/", the name) and what its listing told of it.
using MusicFileVisitor = std::function<void(const QString& path, const QFileInfo& file)>;

// Calls `onMusicFile` for each music file below `folder`, in walk order. False, calling nothing,
// when the folder is empty text, does not exist or cannot be listed.
bool walkMusicFolder(
    const QString& folder, const PluginManager* plugins, const MusicFileVisitor& onMusicFile);
