// A tune record filled from its path, the one way the lists, the playing screen, the information
// dialog, the play queue and the library scan all use, whether the music library is installed or
// the core's stand-in serves: a folder shows its name with "<DIR>" as artist and album; a file is
// read by the decoder registered for its extension and, when that gives no title, shows its file
// name. The plug-in manager is the caller's (null: no decoder, so a file keeps its file name).
// Qt thread only.
#pragma once

class PluginManager;
struct MediaInfo;
struct CodecInfo;

inline constexpr char kFolderMarkerText[] = "<DIR>";

// The caller has set the record's file information and folder flag. A folder: title = its name,
// artist and album "<DIR>", play time and track -1 (genre untouched). A file: the decoder fills
// the record (and becomes the current decoder when `makeCurrent`); an empty title then becomes
// the file name with its extension. A file name is shown decoded (platform::displayFileName: a
// name that is not UTF-8 in Shift_JIS). Always true.
bool fillMediaInfoWith(PluginManager* plugins, MediaInfo& info, bool makeCurrent);
// Zeroes the codec record; a folder is filled as above; a file through the decoder, and when
// that fails its title becomes the file name. Always true.
bool fillCodecInfoWith(PluginManager* plugins, MediaInfo& info, CodecInfo& codec, bool makeCurrent);
