// Playlist files as outside data: any bytes must read into paths that are not empty and hold no
// LF, and the writer's text of those paths must read back as exactly the paths it kept (all of
// them unless a line cannot hold one), in their order.
#include "player/library/PlaylistFiles.h"

#include "support/FuzzCheck.h"

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>
#include <QStringList>

#include <cstdint>

namespace {

QStringList readBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    CHECK(buffer.open(QIODevice::ReadOnly));
    QStringList list;
    readPlaylist(buffer, list);
    return list;
}

// Whether `part` is `whole` with some entries left out.
bool isSubsequence(const QStringList& part, const QStringList& whole)
{
    qsizetype next = 0;
    for (const QString& path : part) {
        while (next < whole.size() && whole[next] != path)
            ++next;
        if (next == whole.size())
            return false;
        ++next;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The writers warn about each record they leave out; the fuzzer needs no such lines.
    static const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    (void)previous;
    const QStringList read = readBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QString& path : read) {
        CHECK(!path.isEmpty());
        CHECK(!path.contains(QLatin1Char('\n')));
        CHECK(!path.startsWith(QLatin1Char('#')));
    }
    const QByteArray written = playlistText(read);
    CHECK(written.startsWith("#EXTM3U\n"));
    const QStringList back = readBytes(written);
    CHECK(isSubsequence(back, read));
    CHECK(playlistText(back) == written);
    CHECK(readBytes(playlistText(back)) == back);
    return 0;
}
