// The project's sample music (tools/music-samples/make-music.sh: short tunes made with sox and
// lame, Japanese tags, one untagged), made once per test program in a temporary folder. Empty
// when it could not be made (sox or lame missing): the caller skips.
#pragma once

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

inline QString sampleMusic()
{
    static QTemporaryDir dir;
    static const int status = [] {
        const QString script
            = qEnvironmentVariable("LUMEN_SOURCE_DIR") + QStringLiteral("/tools/music-samples/make-music.sh");
        QProcess make;
        make.start(QStringLiteral("/bin/sh"), { script, dir.path() + QStringLiteral("/Music_Files") });
        if (!make.waitForFinished(120000))
            return -1;
        return make.exitCode();
    }();
    return status == 0 ? dir.path() + QStringLiteral("/Music_Files") : QString();
}

// Copies the sample music into `home`'s Documents folder, as a user's card holds it: the path of
// its "Music_Files" folder there, or empty when the music could not be made or copied.
inline QString copySampleMusicInto(const QString& home)
{
    const QString samples = sampleMusic();
    const QString documents = home + QStringLiteral("/Documents");
    if (samples.isEmpty() || !QDir().mkpath(documents)
        || QProcess::execute(
               QStringLiteral("cp"), { QStringLiteral("-a"), samples, documents + QStringLiteral("/") })
            != 0)
        return QString();
    return documents + QStringLiteral("/Music_Files");
}
