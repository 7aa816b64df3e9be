// The walk of a folder tree for music files, shared by the library scan and by adding a folder
// to a playlist: each folder is listed by name ignoring case (folders and files mixed), and a
// sub-folder is walked at its place in that order, before the entries after it.
//
// Left out: names beginning with "." (hidden files and folders); anything that is not a regular
// file or a folder (a FIFO or a device would block the decoder); files whose extension no loaded
// decoder supports. A music file whose path holds a TAB, CR or LF (in its own name or a folder's)
// is not handed on as one: the library and playlist files are line- and TAB-separated, so such a
// path could never be stored. It goes to a second visitor, so that a caller can name it. A folder
// reached again through a symbolic link (a link to a folder above it, or a second link to one
// already walked) is not walked again, so a link loop ends; nor is a folder whose path is longer
// than the system's path limit. Qt thread only.
#pragma once

#include "platform/LocalFiles.h"

#include <QString>

#include <functional>

class PluginManager;

// Called with the file's path (the folder's path, "/", the name) and what its listing told of it.
// Names are taken as bytes (platform::decodeFileName's form): a name that is not UTF-8, as a card
// written on the handheld holds in Shift_JIS, is walked like any other.
using MusicFileVisitor = std::function<void(const QString& path, const platform::FileStatus& file)>;

// Calls `onMusicFile` for each music file below `folder`, in walk order, and `onUnstorableFile`
// (when given) for each music file whose path holds a TAB, CR or LF. False, calling nothing,
// when the folder is empty text, does not exist or cannot be listed.
bool walkMusicFolder(const QString& folder, const PluginManager* plugins, const MusicFileVisitor& onMusicFile,
    const MusicFileVisitor& onUnstorableFile = {});
