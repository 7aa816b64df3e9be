// The player's small system helpers: storage ids and roots of paths, the messages to the system
// channel "QPE/System", the output volume, the power query and text helpers. Qt thread only.
#pragma once

#include <QString>

#include <functional>

// Storage ids.
constexpr int StorageInternal = 1;
constexpr int StorageSD = 0x10001;
constexpr int StorageCF = 0x20001;
constexpr int StorageMusicFolder = 0x80001; // the synchronisation (music) folder
constexpr int LibraryItemId = 0x40000; // rows of the library's own lists

// The internal storage root (the user's home folder), the documents folder (with its final
// slash) and the music folder (internal root + "/Music").
QString documentsDir();
QString musicFolder();
int storageIdOfPath(const QString& path);
QString rootPathOfStorage(int id);
QString storageRootPath(int id);

// "QPE/System" messages.
void setBlankLCD(int value);
void setScreenSaverMode(bool stopped);
void registRemoconMaster(const QString& name, int value);

// Left-channel output volume (0..100) from the source the audio output installs; 100 (the
// output's start value) while none is installed.
int currentAudioVolume();
void setAudioVolumeSource(std::function<int()> source);

// The power query of the playback engine: -1 when the power state is unknown, 0 on line power,
// 1 on battery, 2 on a battery at 10 % or less. The handheld's value 3 (display off when a tune
// starts) has no desktop counterpart and is never given.
int queryApmBios();

// Display cells: 2 for a character at or above U+0100, 1 otherwise. -1 when the whole text fits
// in `width` cells; else the number of leading characters to keep so that they and a tail of
// `tailWidth` cells fit (0 at least).
int cutPositionForWidth(const QString& text, int width, int tailWidth);
// The part between the last "/" and the last "." (the whole rest without "."), "" for "".
QString baseNameOf(const QString& path);
// A trace hook that prints nothing.
void debugTrace(const char* text);
