// The player's configuration file as outside data: any text as "TuneDeck.conf" must read into
// values inside their ranges, and must write back. fuzz/player_config.dict holds its group and key
// names. Nothing is kept from one input to the next but the home folder.
#include "player/core/GlobalObj.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// AddressSanitizer records the call stack of every allocation and keeps each distinct stack for
// good. Its frame-pointer walk through the system's Qt (built without frame pointers) reads
// whatever the stack holds past the first Qt frame, so nearly every input of this target, which
// allocates mostly inside QSettings, added new "distinct" stacks: about 15 KB per input, without
// end. Two frames (the allocation and its caller) are all that can be read reliably there; the
// stack of a crash itself is still walked in full.
extern "C" const char* __asan_default_options()
{
    return "malloc_context_size=2";
}

namespace {

// The home folder of the run. Every input writes the file three times (the input, then
// writeConfig, then the object's own write at its end), each synchronised to disk: a folder in
// memory (/dev/shm) makes the run several times faster where there is one.
QTemporaryDir& home()
{
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/player_config_fuzz.XXXXXX")
            : QDir::temp().filePath(QStringLiteral("player_config_fuzz.XXXXXX")));
    static const bool isSet = [] {
        qputenv("HOME", dir.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        QDir().mkpath(dir.path() + QStringLiteral("/.config"));
        return true;
    }();
    (void)isSet;
    return dir;
}

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "player_config: broken invariant: %s\n", what);
        std::abort();
    }
}

#define CHECK(condition) check((condition), #condition)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString configPath = home().path() + QStringLiteral("/.config/TuneDeck.conf");
    {
        QFile file(configPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    GlobalObj global;
    gGlobal = &global;
    global.screenWidth = 640;
    global.readConfig();
    for (int i = 0; i < GlobalObj::ColumnSlots; ++i) {
        CHECK(global.columnLayout[i] >= -1 && global.columnLayout[i] < ColumnCount);
        CHECK(global.columnWidths[i] >= 0);
    }
    CHECK(global.sortColumn >= 0 && global.sortColumn < ColumnCount);
    CHECK(global.bufferSize >= GlobalObj::MinBufferSize && global.bufferSize <= GlobalObj::MaxBufferSize);
    CHECK(global.numOfPlaylist >= 1 && global.numOfPlaylist <= GlobalObj::MaxPlaylists);
    CHECK(global.playOrderMode >= 0 && global.playOrderMode < PlayOrderCount);
    CHECK(global.listMode >= 0 && global.listMode < ListModeCount);
    CHECK(global.libraryMode >= 0 && global.libraryMode < LibraryViewCount);
    CHECK(global.cancelKeyMode >= 0 && global.cancelKeyMode <= 2);
    CHECK(global.cursorKeyMode >= 0 && global.cursorKeyMode <= 2);
    CHECK(global.shuttleKeyMode >= 0 && global.shuttleKeyMode <= 2);
    CHECK(global.changePlaybackScreen >= 0 && global.changePlaybackScreen <= 2);
    CHECK(global.smartPlay.limitType() >= 0 && global.smartPlay.limitType() < SmartplayLimitTypeCount);
    CHECK(global.smartPlay.limitNum() >= 0 && global.smartPlay.lastFileTime() >= 0);
    CHECK(global.searchStrings.size() <= GlobalObj::MaxSearchStrings);
    CHECK(!global.currentPlaylist.isEmpty());
    CHECK(global.writeConfig());
    gGlobal = nullptr;
    return 0;
}
