// The player's configuration file as outside data: any text as "TuneDeck.conf" must read into
// values inside their ranges, and must write back. fuzz/player_config.dict holds its group and key
// names. Nothing is kept from one input to the next but the home folder.
// An input whose first byte is 0xFF is not the file's text but a list of settings to write into a
// well-formed file: byte pairs pick a group and one of its keys, the bytes up to the next newline
// are the value (0xFE then four bytes: a number). Raw text rarely gets a key into the right group
// with a number in it, and the reading is mostly about those numbers' ranges.
#include "support/FuzzCheck.h"
#include "player/core/GlobalObj.h"
#include "player/core/PlayerConfigKeys.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

struct GroupKeys {
    QString group;
    QStringList keys;
};

const std::vector<GroupKeys>& groupKeys()
{
    using namespace playerconfig;
    static const std::vector<GroupKeys> table = [] {
        QStringList columns;
        for (int i = 0; i < GlobalObj::ColumnSlots; ++i)
            columns << key::columnId(i) << key::columnWidth(i);
        columns << key::SortColumn << key::Ascending;
        QStringList library = { key::LibraryFirst, key::LibraryMode, key::CurrentLibrary,
            key::LastFocusLibrary, key::LastFocusLibrary2, key::InternalDir, key::WmpDir, key::CF, key::SD,
            key::Other, key::CFDir, key::SDDir, key::OtherDir, key::EffectOn, key::MusicNameOn,
            key::NextTitleOn, key::NeedUpdateLibrary, key::LimitEnabled, key::LimitAndOr };
        for (int n = 0; n <= 3; ++n)
            library << key::limitItem(n) << key::limitStr(n) << key::limitMatchType(n);
        QStringList search;
        for (int n = 0; n <= GlobalObj::MaxSearchStrings; ++n)
            search << key::searchStr(n);
        return std::vector<GroupKeys> {
            { group::ColumnView, columns },
            { group::Parameters,
                { key::CurrentDir, key::LastFocus, key::ListMode, key::RepeatRandom, key::Repeat,
                    key::DisplayColumn, key::NumOfPlaylist, key::ListOverPlayback, key::ChangeScreenWhenStop,
                    key::PlaylistSort, key::ChangePlaybackScreen, key::LastPlaylistFocus,
                    key::CurrentPlaylist, key::BufferSize } },
            { group::Key, { key::ListCancel, key::ListLR, key::PlayShuttle } },
            { group::Library, library },
            { group::Search, search },
            { group::Random2,
                { key::Random2Type, key::Random2Num, key::Random2LastFile, key::Random2LastFileTitle,
                    key::Random2LastFileTime } },
        };
    }();
    return table;
}

// The well-formed file a settings list (the input after its 0xFF) stands for.
QByteArray settingsFile(const uint8_t* data, size_t size)
{
    const auto& table = groupKeys();
    QMap<QString, QByteArray> groups;
    size_t i = 0;
    while (i + 2 <= size) {
        const GroupKeys& entry = table[data[i] % table.size()];
        const QString& key = entry.keys[data[i + 1] % entry.keys.size()];
        i += 2;
        QByteArray value;
        if (i < size && data[i] == 0xFE && i + 5 <= size) {
            const qint32 number = qint32(quint32(data[i + 1]) << 24 | quint32(data[i + 2]) << 16
                | quint32(data[i + 3]) << 8 | quint32(data[i + 4]));
            value = QByteArray::number(number);
            i += 5;
        } else {
            while (i < size && data[i] != '\n')
                value += char(data[i++]);
        }
        if (i < size && data[i] == '\n')
            ++i;
        groups[entry.group] += key.toUtf8() + '=' + value + '\n';
    }
    QByteArray text;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        text += '[' + it.key().toUtf8() + "]\n" + it.value();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString configPath = home().path() + QStringLiteral("/.config/TuneDeck.conf");
    {
        QFile file(configPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        if (size > 0 && data[0] == 0xFF)
            file.write(settingsFile(data + 1, size - 1));
        else
            file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    GlobalObj global;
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
    return 0;
}
