// Flip-animation entries for test books: the header, a default delay, an optional sound and the
// frames, big-endian, each delay as a time record in milliseconds (seconds too when it has
// whole seconds, so both fields are exercised).
#pragma once

#include <QByteArray>
#include <QJsonObject>

#include <vector>

struct FlipFramePlan {
    QByteArray mimeType = "image/png";
    QByteArray entry;
    int delayMs = -1; // -1: the default delay
};

struct FlipAnimationPlan {
    int defaultDelayMs = 100;
    QByteArray soundMimeType; // empty: no sound
    QByteArray soundEntry;
    std::vector<FlipFramePlan> frames;
};

QByteArray makeTimeRecord(int milliseconds);
QByteArray makeFlipAnimation(const FlipAnimationPlan& plan);
// { "delay": 100, "sound": "a.mp3", "soundType": "audio/mp3",
//   "frames": [ { "entry": "f1.png", "type": "image/png", "delay": 100 } ] }
FlipAnimationPlan flipAnimationPlanFromJson(const QJsonObject& object);
