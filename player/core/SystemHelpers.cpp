// Storage roots, system-channel messages, volume, power and text helpers.
#include "player/core/SystemHelpers.h"

#include "platform/MessageChannel.h"
#include "platform/PlatformPaths.h"
#include "platform/Power.h"

#include <utility>

namespace {

// Maps paths to storage ids and ids to root folders, sends messages to the system channel, and
// answers questions about volume, power and text. The one thing kept between calls is the volume
// function, which setAudioVolumeSource() installs and currentAudioVolume() calls. The two root
// lookups differ for StorageInternal: rootPathOfStorage() gives the home folder, storageRootPath()
// the documents folder.
const QString SystemChannel = QStringLiteral("QPE/System");

std::function<int()>& volumeSource()
{
    // Built at the first call, so it is ready even if another file's static initialisation asks
    // for it.
    static std::function<int()> source;
    return source;
}

bool isUnder(const QString& path, const QString& root)
{
    // Without this test an empty root would match every path that starts with "/".
    if (root.isEmpty())
        return false;
    // The slash is taken off and put back for the comparison, so roots work with or without it,
    // the root folder itself matches, and "/mnt/sd" does not claim "/mnt/sd2/a".
    const QString folder = root.endsWith(QLatin1Char('/')) ? root.chopped(1) : root;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QString documentsDir()
{
    return platform::documentsDir() + QLatin1Char('/');
}

QString musicFolder()
{
    return rootPathOfStorage(StorageInternal) + QStringLiteral("/Music");
}

// The music folder first (it lies inside the internal storage), then the documents folder, then
// the card slots, then the rest of the internal storage.
int storageIdOfPath(const QString& path)
{
    if (isUnder(path, musicFolder()))
        return StorageMusicFolder;
    if (isUnder(path, documentsDir()))
        return StorageInternal;
    const QString sd = platform::sdCardRoot();
    const QString cf = platform::cfCardRoot();
    // The longer root wins when one card is mounted inside the other's folder.
    if (isUnder(path, sd) && (!isUnder(path, cf) || sd.size() >= cf.size()))
        return StorageSD;
    if (isUnder(path, cf))
        return StorageCF;
    if (isUnder(path, platform::homeDir()))
        return StorageInternal;
    return 0;
}

QString rootPathOfStorage(int id)
{
    switch (id) {
    case StorageMusicFolder:
        return musicFolder();
    case StorageInternal:
        return platform::homeDir();
    case StorageSD:
        return platform::sdCardRoot();
    case StorageCF:
        return platform::cfCardRoot();
    default:
        return QString();
    }
}

QString storageRootPath(int id)
{
    // documentsDir() ends with a slash; it is removed so that this root has the same form as
    // musicFolder().
    if (id == StorageInternal)
        return documentsDir().chopped(1);
    return rootPathOfStorage(id);
}

void setBlankLCD(int value)
{
    platform::MessageChannel::send(SystemChannel, QStringLiteral("setBlankLCD(int)"), { value });
}

// The bool of "setEnableSuspendCoverClose(bool)" travels as a 32-bit integer.
void setScreenSaverMode(bool stopped)
{
    const QString saver = QStringLiteral("setScreenSaverMode(int)");
    const QString cover = QStringLiteral("setEnableSuspendCoverClose(bool)");
    if (!stopped) {
        platform::MessageChannel::send(SystemChannel, saver, { 300 });
        platform::MessageChannel::send(SystemChannel, saver, { 2 });
        platform::MessageChannel::send(SystemChannel, cover, { 0 });
    } else {
        platform::MessageChannel::send(SystemChannel, saver, { 200 });
        platform::MessageChannel::send(SystemChannel, cover, { 1 });
    }
}

void registRemoconMaster(const QString& name, int value)
{
    platform::MessageChannel::send(
        SystemChannel, QStringLiteral("registRemoconMaster(QString,int)"), { name, value });
}

int currentAudioVolume()
{
    const std::function<int()>& source = volumeSource();
    return source ? source() : 100;
}

void setAudioVolumeSource(std::function<int()> source)
{
    // An empty function removes the source, and currentAudioVolume() then gives 100 again.
    volumeSource() = std::move(source);
}

int queryApmBios()
{
    const platform::PowerState power = platform::readPowerState();
    if (!power.isKnown)
        return -1;
    // A machine without a battery counts as being on line power.
    if (power.isOnLinePower || !power.hasBattery)
        return 0;
    // A negative percentage does not count as low and gives 1.
    return (power.batteryPercent >= 0 && power.batteryPercent <= 10) ? 2 : 1;
}

int cutPositionForWidth(const QString& text, int width, int tailWidth)
{
    const auto cells = [](QChar c) { return c.unicode() >= 0x100 ? 2 : 1; };
    int total = 0;
    for (QChar c : text)
        total += cells(c);
    // Tested before room is set aside for the tail, so a text that just fits is not cut.
    if (total <= width)
        return -1;
    // Six one-cell letters in a width of 5 with a tail of 2 leave room for 3, so 3 are kept. A
    // tail wider than the width makes the room negative and nothing is kept.
    const int room = width - qMax(0, tailWidth);
    int kept = 0;
    int used = 0;
    while (kept < text.size() && used + cells(text.at(kept)) <= room) {
        used += cells(text.at(kept));
        ++kept;
    }
    return kept;
}

QString baseNameOf(const QString& path)
{
    if (path.isEmpty())
        return QLatin1String("");
    // Without a slash lastIndexOf() gives -1 and the name starts at 0. The dot is sought in the
    // name only, so "/a.b/tune" gives "tune" and "/a/b.tar.gz" gives "b.tar".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

void debugTrace(const char*) { }
