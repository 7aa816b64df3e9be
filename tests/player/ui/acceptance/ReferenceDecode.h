// The reference decode of a tune: mp3towav's PCM, which the player's WAV output is compared with.
#pragma once

#include "tests/support/player/CoreTestSupport.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

// The decoder's PCM of a tune, without the 44-byte header, as the reference player writes it;
// `work` is a folder for the decoded file. Empty when the decoder failed.
inline QByteArray decodedPcm(const QString& tune, const QString& work)
{
    const QString out = work + QStringLiteral("/reference.wav");
    QProcess decode;
    decode.start(QStringLiteral(LUMEN_MP3TOWAV), { tune, out });
    if (!decode.waitForFinished(60000) || decode.exitCode() != 0)
        return {};
    return readFileBytes(out).mid(44);
}
