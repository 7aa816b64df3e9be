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

// The user's attributes of one tune, passed to the skin by pointer (possibly null).
struct MusicInfo {
    int playCount = 0;
    unsigned int lastPlayDate = 0;
    unsigned char rating = 0; // 0 to 5
    QString comment;
};
