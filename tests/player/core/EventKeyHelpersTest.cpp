// The event bus, the key-assignment table and the system helpers.
#include "player/core/EventMsg.h"
#include "player/core/KeyTable.h"
#include "player/core/PlayQueue.h"
#include "player/core/SystemHelpers.h"

#include "tests/support/player/CoreTestSupport.h"
#include "platform/MessageChannel.h"

#include <QVector>

#include <functional>

namespace {

// --- Event bus -----------------------------------------------------------------------------

struct Received {
    // The stored field is sampled inside the slot, so it shows the state as a receiver sees it,
    // not as it is after the setter returns.
    int id, value, flag, stored;
};

// One row per setter: set passes a value and the force flag, stored reads back the member that
// should have changed, and flag is the third signal argument to expect. The lambdas hide the
// differences between the setters, so one loop can drive them alike.
struct SetterCase {
    int id;
    std::function<void(EventMsg&, int, bool)> set;
    std::function<int(const GlobalObj&)> stored;
    int flag;
    const char* name;
};

// Each setter gets the same four calls: 1, 1 again, 1 forced, then 0. Three signals must come out,
// with the values 1, 1, 0, because the plain repeat changes nothing and stays silent. The last
// call also puts the member back to 0 before the next row.
TEST(EventMsgTest, SettersStoreFirstEmitOnlyOnChangeAndAgainWhenForced)
{
    TempHome home;
    GlobalScope scope;
    scope.global->setEventMsg(std::make_unique<EventMsg>(*scope.global));
    // The play time row reads elapsed through playQueue(), so the queue has to be in place before
    // the loop starts.
    scope.global->setPlayQueue(std::make_unique<PlayQueue>(*scope.global));
    EventMsg& bus = *scope.global->eventMsg();
    // Play time is the odd row: it expects flag 1, and its value lives in the play queue instead
    // of in the global object. Foreground is a bool, so its lambdas convert in both directions.
    const SetterCase cases[] = {
        { EvPlayMode, [](EventMsg& b, int v, bool f) { b.setPlayMode(v, f); },
            [](const GlobalObj& g) { return g.playOrderMode; }, 0, "play mode" },
        { EvListMode, [](EventMsg& b, int v, bool f) { b.setListMode(v, f); },
            [](const GlobalObj& g) { return g.listMode; }, 0, "list mode" },
        { EvView, [](EventMsg& b, int v, bool f) { b.setView(v, f); },
            [](const GlobalObj& g) { return g.currentView; }, 0, "view" },
        { EvDisplayOff, [](EventMsg& b, int v, bool f) { b.setDisplayOff(v, f); },
            [](const GlobalObj& g) { return g.displayOffFlag; }, 0, "display off" },
        { EvPlayState, [](EventMsg& b, int v, bool f) { b.setPlayState(v, f); },
            [](const GlobalObj& g) { return g.playState; }, 0, "play state" },
        { EvPlayTime, [](EventMsg& b, int v, bool f) { b.setPlayTime(v, f); },
            [](const GlobalObj& g) { return g.playQueue()->elapsed; }, 1, "play time" },
        { EvForeground, [](EventMsg& b, int v, bool f) { b.setForeground(v != 0, f); },
            [](const GlobalObj& g) { return int(g.isForeground); }, 0, "foreground" },
        { EvFullscreen, [](EventMsg& b, int v, bool f) { b.setFullscreen(v, f); },
            [](const GlobalObj& g) { return g.fullscreenFlag; }, 0, "full screen" },
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<Received> log;
        // The receiver reads the state inside the slot: it must already be the new value.
        const QMetaObject::Connection connection
            = QObject::connect(&bus, &EventMsg::sigEvent, [&](int id, int value, int flag) {
                  log.append(Received { id, value, flag, c.stored(*scope.global) });
              });
        c.set(bus, 1, false);
        c.set(bus, 1, false);
        c.set(bus, 1, true);
        c.set(bus, 0, false);
        // The lambda holds references to log and c, which end with this pass. Left connected, it
        // would run again for the next setter and write through dead references.
        QObject::disconnect(connection);
        // The checks below index three entries, so a wrong count has to end the test here instead
        // of reading past the end.
        ASSERT_EQ(log.size(), 3);
        EXPECT_EQ(log[0].id, c.id);
        EXPECT_EQ(log[0].value, 1);
        EXPECT_EQ(log[0].flag, c.flag);
        EXPECT_EQ(log[0].stored, 1);
        // Entry 1 comes from the forced call; the value is still 1, which shows that forcing
        // repeats the signal without altering the state.
        EXPECT_EQ(log[1].value, 1);
        EXPECT_EQ(log[2].value, 0);
        EXPECT_EQ(log[2].stored, 0);
    }
    QVector<Received> log;
    QObject::connect(&bus, &EventMsg::sigEvent, [&](int id, int value, int flag) {
        // These notifications are checked by id and value alone, so the stored field is just
        // filled with 0.
        log.append(Received { id, value, flag, 0 });
    });
    bus.notifyMediaChanged();
    bus.notifyTuneChanged();
    bus.notifyVolume(73);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].id, EvMediaChanged);
    EXPECT_EQ(log[1].id, EvTuneChanged);
    EXPECT_EQ(log[2].id, EvVolume);
    EXPECT_EQ(log[2].value, 73);
}

// --- Keys ----------------------------------------------------------------------------------

struct KeyStep {
    // The view is taken modulo 4, so 5 behaves as view 1 and 4 as view 0.
    int view;
    int key;
    bool pressed;
    bool autoRepeat;
    int state;
    // In the rows below, 0 means the key is known but this event triggers nothing, while -1 means
    // the key has no action in that view.
    int action;
};

// The steps of one sequence depend on each other: a release can give a different action when
// auto-repeats came before it.
struct KeySequence {
    const char* name;
    std::function<void()> setUp;
    QVector<KeyStep> steps;
};

// Holding right in view 1 shows the remembered state: the press gives 0, each auto-repeat gives 11
// and the final release gives 14. Without a repeat in between, the release gives 8 instead. A
// release marked as auto-repeat gives 0 and does not end the hold, so the repeat after it gives 11
// again.
TEST(KeyTableTest, SequencesGiveTheirActions)
{
    // Several rows send the same key under different modes. Left in view 0 gives 9 by default, 17
    // with cursor mode 2, and with mode 1 it gives 0 on the press and 7 on the release. Mode 3 is
    // out of range, so left still gives 9.
    const KeySequence sequences[] = {
        { "hold right in the playing view", [] {},
            { { 1, KeyRight, true, false, 0, 0 }, { 1, KeyRight, true, true, 0, 11 },
                { 1, KeyRight, false, true, 0, 0 }, { 1, KeyRight, true, true, 0, 11 },
                { 1, KeyRight, false, false, 0, 14 } } },
        { "short press of right acts on release", [] {},
            { { 1, KeyRight, true, false, 0, 0 }, { 1, KeyRight, false, false, 0, 8 } } },
        { "hold left rewinds", [] {},
            { { 1, KeyLeft, true, true, 0, 12 }, { 1, KeyLeft, false, false, 0, 14 },
                { 1, KeyLeft, true, false, 0, 0 }, { 1, KeyLeft, false, false, 0, 7 } } },
        { "open and volume act on every press", [] {},
            { { 0, KeyReturn, true, true, 0, 1 }, { 0, KeyReturn, false, false, 0, 0 },
                { 1, KeyUp, true, true, 0, 5 }, { 2, KeyDown, true, false, 0, 6 },
                { 0, KeyLeft, true, true, 0, 9 } } },
        { "other actions only on a first press", [] {},
            { { 1, KeyReturn, true, false, 0, 2 }, { 1, KeyReturn, true, true, 0, 0 },
                { 0, KeyEscape, true, false, 0, 10 }, { 3, KeyEscape, true, false, 0, 20 },
                { 0, KeyDelete, false, false, 0, 0 } } },
        { "tab changes focus, backwards with shift", [] {},
            { { 0, KeyTab, true, false, 0, 16 }, { 0, KeyTab, true, false, KeyStateShift, 15 },
                { 0, KeyTab, false, false, 0, 0 }, { 1, KeyTab, true, false, 0, -1 } } },
        { "unknown key and unmapped cells", [] {},
            { { 0, 0x41, true, false, 0, -1 }, { 1, 0x41, false, false, 0, -1 },
                { 3, 0x1234, true, false, 0, -1 }, { 0, KeyUp, true, false, 0, -1 },
                { 0, KeyUp, false, false, 0, -1 } } },
        { "view taken modulo 4", [] {},
            { { 5, KeyReturn, true, false, 0, 2 }, { 4, KeyReturn, true, false, 0, 1 } } },
        { "shuttle keys disabled", [] { setShuttleKeyMode(2); },
            { { 1, KeyShuttleUp, true, false, 0, 0 }, { 3, KeyShuttleDown, true, false, 0, 0 },
                { 0, KeyShuttleUp, true, false, 0, -1 } } },
        { "shuttle keys as volume", [] { setShuttleKeyMode(1); },
            { { 2, KeyShuttleUp, true, false, 0, 5 }, { 2, KeyShuttleDown, true, false, 0, 6 } } },
        { "up from the shuttle device", [] { setKeyDevice(1); },
            { { 1, KeyUp, true, false, 0, 0 }, { 1, KeyUp, false, false, 0, 7 },
                { 0, KeyDown, true, false, 0, -1 } } },
        { "cancel key modes", [] { setCancelKeyMode(1); },
            { { 0, KeyEscape, true, false, 0, 9 }, { 1, KeyEscape, true, false, 0, 4 } } },
        { "cancel key focus", [] { setCancelKeyMode(2); }, { { 0, KeyEscape, true, false, 0, 16 } } },
        { "cursor keys as tracks", [] { setCursorKeyMode(1); },
            { { 0, KeyLeft, true, false, 0, 0 }, { 0, KeyLeft, false, false, 0, 7 },
                { 0, KeyRight, false, false, 0, 8 } } },
        { "cursor keys switch lists", [] { setCursorKeyMode(2); },
            { { 0, KeyLeft, true, false, 0, 17 }, { 0, KeyRight, true, false, 0, 17 } } },
        { "out-of-range mode changes nothing", [] { setCursorKeyMode(3); },
            { { 0, KeyLeft, true, false, 0, 9 } } },
    };
    for (const KeySequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // The modes and the key device are set through free functions and outlast a sequence, so
        // they are reset before each one. The reset must come before setUp, or it would wipe out
        // the mode just chosen.
        resetKeyTable();
        sequence.setUp();
        for (int i = 0; i < sequence.steps.size(); ++i) {
            const KeyStep& s = sequence.steps[i];
            // A failed step does not stop the sequence, so the first reported step is the one to
            // look at; later ones may fail only because of it.
            EXPECT_EQ(keyToAction(s.view, s.key, s.pressed, s.autoRepeat, s.state), s.action) << "step " << i;
        }
    }
    // Puts the table back to its defaults for the tests that run later in the same process.
    resetKeyTable();
}

TEST(KeyTableTest, QtKeysTranslateToThePlayersCodes)
{
    EXPECT_EQ(fromQtKey(Qt::Key_Escape), KeyEscape);
    EXPECT_EQ(fromQtKey(Qt::Key_Return), KeyReturn);
    EXPECT_EQ(fromQtKey(Qt::Key_Down), KeyDown);
    EXPECT_EQ(fromQtKey(Qt::Key_Delete), KeyDelete);
    EXPECT_EQ(fromQtKey(Qt::Key_Space), KeySpace);
    // Qt::Key_A is itself 0x41, so the letter comes through with its value unchanged.
    EXPECT_EQ(fromQtKey(Qt::Key_A), 0x41);
    EXPECT_EQ(fromQtModifiers(Qt::ShiftModifier), KeyStateShift);
    EXPECT_EQ(fromQtModifiers(Qt::NoModifier), 0);
}

// --- System helpers ------------------------------------------------------------------------

TEST(SystemHelpersTest, CutPositionAndBaseName)
{
    // The width is the room in cells and the tail is the part of it kept free for a mark after the
    // cut. The result is the number of characters to keep, or -1 when the whole text fits.
    struct CutCase {
        const char* text;
        int width;
        int tail;
        int expected;
    };
    // Ten letters in 6 cells with a tail of 3 keep 6 - 3 = 3. Three wide characters need 6 cells:
    // in 5 cells two of them fit, and with a tail of 3 the 2 cells left hold one. The tail counts
    // only when a cut is needed, so "abcdef" in 6 cells gives -1 in spite of its tail.
    const CutCase cuts[] = {
        { "abcdef", 6, 3, -1 }, // fits
        { "", 0, 0, -1 }, { "abcdefghij", 6, 3, 3 }, { "abcdefghij", 6, 0, 6 },
        { "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86", 5, 0, 2 }, // three wide characters, 6 cells
        { "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86", 5, 3, 1 },
        { "\xe3\x81\x82"
          "bc",
            1, 0, 0 }, // not even the first character fits
        { "abc", 2, 5, 0 }, // the tail alone is wider than the room
    };
    for (const CutCase& c : cuts)
        EXPECT_EQ(cutPositionForWidth(QString::fromUtf8(c.text), c.width, c.tail), c.expected) << c.text;

    // Only the last dot of the last path part starts the suffix, so "a.b.c" gives "a.b" and the
    // dot in the folder b.c is ignored. A path ending in a slash and a name with just a leading
    // dot both give an empty base name.
    const char* const names[][2] = {
        { "/a/b/song.mp3", "song" },
        { "/a/b.c/noext", "noext" },
        { "a.b.c", "a.b" },
        { "/music/", "" },
        { "", "" },
        { ".hidden", "" },
    };
    for (const auto& n : names)
        EXPECT_EQ(baseNameOf(QString::fromUtf8(n[0])), QString::fromUtf8(n[1])) << n[0];
}

TEST(SystemHelpersTest, ScreenSaverMessagesOnTheSystemChannel)
{
    platform::MessageChannel system(QStringLiteral("QPE/System"));
    QStringList log;
    // The channel is connected before the first helper call, and the log is read without running
    // an event loop, so the messages have to arrive during the calls themselves.
    QObject::connect(&system, &platform::MessageChannel::receivedArgs,
        [&](const QString& message, const QVariantList& args) {
            QStringList texts;
            for (const QVariant& arg : args)
                texts << arg.toString();
            // Each entry becomes the message, a space and its arguments joined by commas, as in
            // "registRemoconMaster(QString,int) tunedeck,1".
            log << message + QLatin1Char(' ') + texts.join(QLatin1Char(','));
        });
    setScreenSaverMode(false);
    setScreenSaverMode(true);
    setBlankLCD(1);
    registRemoconMaster(QStringLiteral("tunedeck"), 1);
    // The whole list is compared, so an extra or missing message fails the test, and so does a
    // changed order.
    EXPECT_EQ(log,
        (QStringList { QStringLiteral("setScreenSaverMode(int) 300"),
            QStringLiteral("setScreenSaverMode(int) 2"),
            QStringLiteral("setEnableSuspendCoverClose(bool) false"),
            QStringLiteral("setScreenSaverMode(int) 200"),
            QStringLiteral("setEnableSuspendCoverClose(bool) true"), QStringLiteral("setBlankLCD(int) 1"),
            QStringLiteral("registRemoconMaster(QString,int) tunedeck,1") }));

    // The bool travels as a 32-bit integer.
    QByteArray raw;
    // Each message overwrites raw, so after the call it holds the last one sent: the bool true, as
    // four bytes with the highest first.
    QObject::connect(&system, &platform::MessageChannel::received,
        [&](const QString&, const QByteArray& data) { raw = data; });
    setScreenSaverMode(true);
    EXPECT_EQ(raw, QByteArray("\x00\x00\x00\x01", 4));
}

TEST(SystemHelpersTest, StorageOfPaths)
{
    TempHome home;
    // The card folder lies inside the home folder, so a path on it has to be recognised as the
    // card before the home folder can claim it as internal storage.
    const QString sd = home.path() + QStringLiteral("/sdcard");
    qputenv("PLATFORM_SD_CARD", sd.toUtf8());
    qunsetenv("PLATFORM_CF_CARD");
    const QString h = home.path();
    EXPECT_EQ(musicFolder(), h + QStringLiteral("/Music"));
    EXPECT_EQ(storageIdOfPath(h + QStringLiteral("/Music/a.mp3")), StorageMusicFolder);
    EXPECT_EQ(storageIdOfPath(h + QStringLiteral("/Music")), StorageMusicFolder);
    // "/Music2" begins with the same letters as "/Music" but is another folder, so the comparison
    // has to respect the end of a path part.
    EXPECT_EQ(storageIdOfPath(h + QStringLiteral("/Music2/a.mp3")), StorageInternal);
    EXPECT_EQ(storageIdOfPath(h + QStringLiteral("/Documents/a.mp3")), StorageInternal);
    EXPECT_EQ(storageIdOfPath(sd + QStringLiteral("/x.mp3")), StorageSD);
    EXPECT_EQ(storageIdOfPath(QStringLiteral("/elsewhere/x.mp3")), 0);
    EXPECT_EQ(rootPathOfStorage(StorageMusicFolder), h + QStringLiteral("/Music"));
    EXPECT_EQ(rootPathOfStorage(StorageSD), sd);
    EXPECT_EQ(rootPathOfStorage(StorageCF), QString());
    // The internal root is the Documents folder, although paths elsewhere under the home folder,
    // such as Music2, count as internal too.
    EXPECT_EQ(storageRootPath(StorageInternal), h + QStringLiteral("/Documents"));
    // Environment variables belong to the whole process, so the card has to be taken away again
    // for later tests.
    qunsetenv("PLATFORM_SD_CARD");
}

// The answers form a scale: -1 when the folder is missing, 1 for a battery at 55, 2 for one at 9,
// and 0 with mains power online. The limit between 1 and 2 is fixed here only as lying somewhere
// from 9 to 55.
TEST(SystemHelpersTest, PowerQueryFromThePowerSupplyFolders)
{
    QTemporaryDir dir;
    qputenv("PLATFORM_POWER_SUPPLY_DIR", (dir.path() + QStringLiteral("/none")).toUtf8());
    EXPECT_EQ(queryApmBios(), -1);
    qputenv("PLATFORM_POWER_SUPPLY_DIR", dir.path().toUtf8());
    // Creates the supply's folder when needed. Opening with WriteOnly empties an existing file, so
    // writing "9" leaves nothing of the earlier "55".
    const auto write = [&](const char* supply, const char* name, const char* value) {
        QDir().mkpath(dir.path() + QLatin1Char('/') + QLatin1String(supply));
        QFile file(
            dir.path() + QLatin1Char('/') + QLatin1String(supply) + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(value);
    };
    write("BAT0", "type", "Battery");
    write("BAT0", "capacity", "55");
    EXPECT_EQ(queryApmBios(), 1);
    write("BAT0", "capacity", "9");
    EXPECT_EQ(queryApmBios(), 2);
    // The battery stays at 9 here, so the result 0 shows that mains power wins over a low battery.
    write("AC", "type", "Mains");
    write("AC", "online", "1");
    EXPECT_EQ(queryApmBios(), 0);
    qunsetenv("PLATFORM_POWER_SUPPLY_DIR");
}

TEST(SystemHelpersTest, VolumeComesFromTheInstalledSource)
{
    EXPECT_EQ(currentAudioVolume(), 100);
    setAudioVolumeSource([] { return 42; });
    EXPECT_EQ(currentAudioVolume(), 42);
    // An empty function removes the source, which brings back the 100 reported without one and
    // leaves nothing installed for later tests.
    setAudioVolumeSource({});
    EXPECT_EQ(currentAudioVolume(), 100);
}

} // namespace
