// MP3 sound entries for books made by the writers: a sox signal encoded by lame, both found on
// the PATH when the entry is made. A rate of 22050, 24000 or 16000 Hz gives MPEG-2 LSF frames.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct SoundEntryPlan {
    int rateHz = 22050;
    int channels = 1;
    double seconds = 1.0;
    QString synth = QStringLiteral("sine 440"); // sox synth arguments after the length
    int bitrateKbps = 64;
};

// The MP3 bytes; empty with *error set when sox or lame is missing or fails.
QByteArray makeMp3Sound(const SoundEntryPlan& plan, QString* error = nullptr);

// A plan from a manifest's "sound" object: { "rate", "channels", "seconds", "synth", "bitrate" }.
SoundEntryPlan soundEntryPlanFromJson(const QJsonObject& object);
