// Records the player lends to plug-in calls by reference. The player owns them; a plug-in only
// fills or reads them during the call.
#pragma once

#include <QFileInfo>
#include <QString>

// One tune as the lists and the playback screen show it.
struct MediaInfo {
    QFileInfo fileInfo; // the tune's file; a decoder opens fileInfo.filePath()
    QString title;
    QString artist;
    QString album;
    QString genre;
    int playTime = -1; // seconds; -1 unknown
    int track = -1; // track number; -1 unknown
    bool isFolder = false; // set by the library code; a decoder leaves it
};

// How a tune is coded.
struct CodecInfo {
    int channels = 0;
    int bitRate = 0; // kbit/s (the average for a variable bit rate)
    int frequency = 0; // sampling frequency in Hz
    int bitsPerSample = 0;
    QString format; // e.g. "MPEG-1 Layer 3"
    QString display; // several lines separated by "\n"
};

// The user's attributes of one tune, kept by the player's attribute store and passed to the skin
// by pointer (possibly null); the skin reads `rate`. The fields keep this order and these widths;
// the virtual destructor is the record's only virtual member, so a plug-in built against this
// header reads the same fields at the same places as the player.
struct MusicInfo {
    MusicInfo() = default;
    MusicInfo(const MusicInfo&) = default;
    MusicInfo& operator=(const MusicInfo&) = default;
    MusicInfo(MusicInfo&&) = default;
    MusicInfo& operator=(MusicInfo&&) = default;
    virtual ~MusicInfo() = default;

    int playCount = 0; // plays counted
    unsigned int lastPlayDate = 0; // seconds since 1970-01-01 00:00:00 UTC; 0 never played
    unsigned char rate = 0; // user rate, 0 (none) to 5
    QString comment;
};
