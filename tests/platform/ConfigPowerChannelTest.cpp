// Platform services: Config files, the power state and the message channels.
#include "platform/Config.h"
#include "platform/LocalFiles.h"
#include "platform/MessageChannel.h"
#include "platform/Power.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests Config, the power state and MessageChannel through their public calls, using real files
// and, for the save limit, a real child process. The Config tests share a fixture that points
// XDG_CONFIG_HOME at a temporary folder, so they can plant files by hand, open them by name and
// look at the bytes left behind. The power test redirects its folder through an environment
// variable too. These variables belong to the whole process, so each test has to undo its change
// and the tests cannot share a process in parallel. The channel tests cover delivery, encoding and
// the refusal of malformed input.
class ConfigTest : public ::testing::Test {
protected:
    // Must happen before a test creates its first Config, which looks for its file under this
    // folder.
    void SetUp() override { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
    // Runs even when a fatal assertion ended the test early, so the next test does not inherit the
    // folder.
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
    // Reads the stored bytes past Config, so a test can judge the file format itself. A missing
    // file gives empty text, which makes the searches for expected lines fail.
    QByteArray fileText(const QString& name) const
    {
        QFile file(dir.path() + QLatin1Char('/') + name + QStringLiteral(".conf"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // GoogleTest builds a new fixture for each test, so each starts with an empty folder that is
    // removed with its contents afterwards.
    QTemporaryDir dir;
};

// Writes with one Config and reads with a second one, so that the values have to pass through the
// file and cannot come from memory.
TEST_F(ConfigTest, KeysAndGroupsRoundTripExactly)
{
    // A folder named in Shift_JIS (テスト, then bytes before hex digits): its bytes are kept.
    const QString shiftJisFolder = platform::decodeFileName("/mnt/card/\x83\x65\x83\x58\x83\x67/\x83"
                                                            "a1");
    {
        platform::Config config(QStringLiteral("Sample"));
        EXPECT_EQ(config.filePath(), dir.path() + QStringLiteral("/Sample.conf"));
        config.setGroup(QStringLiteral("ColumnView"));
        config.writeEntry(QStringLiteral("0"), 4);
        // Keys may start with a digit, and "0" and "0w" have to stay two separate entries.
        config.writeEntry(QStringLiteral("0w"), 160);
        config.writeEntry(QStringLiteral("13"), -1);
        config.setGroup(QStringLiteral("Library"));
        config.writeEntry(QStringLiteral("LimitItem0"), 2);
        // The value contains the characters a config format is likely to treat specially: comma,
        // semicolon, equals sign, quotes and blanks, with a non-ASCII letter at the end. It has to
        // come back as one unchanged string.
        config.writeEntry(QStringLiteral("LimitStr0"), QStringLiteral("a, b; c=d \"e\" 曲"));
        // A null string is stored here and read back below as empty but not null, which tells a
        // stored empty value from a missing key.
        config.writeEntry(QStringLiteral("Empty"), QString());
        config.writeEntry(QStringLiteral("Flag"), true);
        config.writeEntry(QStringLiteral("Folder"), shiftJisFolder);
        config.setGroup(QStringLiteral("Key"));
        config.writeEntry(QStringLiteral("List-Cancel"), 2);
        EXPECT_TRUE(config.write());
    }
    const QByteArray text = fileText(QStringLiteral("Sample"));
    // The line break on both sides pins a whole line: "\n0=4\n" is not satisfied by "10=4". Group
    // headers go without the leading break because one of them may open the file.
    for (const char* needle : { "[ColumnView]\n", "\n0=4\n", "\n0w=160\n", "\n13=-1\n", "[Library]\n",
             "\nLimitItem0=2\n", "\nFlag=true\n", "[Key]\n", "\nList-Cancel=2\n" })
        EXPECT_TRUE(text.contains(needle)) << needle << "\n" << text.constData();

    platform::Config config(QStringLiteral("Sample"));
    config.setGroup(QStringLiteral("ColumnView"));
    EXPECT_EQ(config.readNumEntry(QStringLiteral("0"), -1), 4);
    EXPECT_EQ(config.readNumEntry(QStringLiteral("0w"), 0), 160);
    EXPECT_EQ(config.readNumEntry(QStringLiteral("13"), 7), -1);
    EXPECT_EQ(config.readNumEntry(QStringLiteral("1"), -1), -1); // missing
    config.setGroup(QStringLiteral("Library"));
    EXPECT_EQ(config.readNumEntry(QStringLiteral("LimitItem0"), 9), 2);
    EXPECT_EQ(config.readEntry(QStringLiteral("LimitStr0")), QStringLiteral("a, b; c=d \"e\" 曲"));
    EXPECT_TRUE(config.readBoolEntry(QStringLiteral("Flag"), false));
    // Compared as encoded file names, since the original bytes are what is needed to find the
    // folder again.
    EXPECT_EQ(platform::encodeFileName(config.readEntry(QStringLiteral("Folder"))),
        platform::encodeFileName(shiftJisFolder));
    const QString empty = config.readEntry(QStringLiteral("Empty"));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(config.readEntry(QStringLiteral("Missing")).isNull());
    EXPECT_EQ(config.readEntry(QStringLiteral("Missing"), QStringLiteral("d")), QStringLiteral("d"));
    // The current group is Library here, while "0" was written under ColumnView.
    EXPECT_FALSE(config.hasKey(QStringLiteral("0"))); // keys belong to their group
}

TEST_F(ConfigTest, HandWrittenValuesReadWithTheirDefaults)
{
    QFile file(dir.path() + QStringLiteral("/Hand.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Covers what a person might type: blanks around a number, a number with a letter behind it,
    // and truth values written as digits or in capitals.
    file.write("[G]\nnum= 12 \nbad=12x\nyes=1\nno=0\nword=TRUE\njunk=maybe\nlist=a,b,c\n");
    file.close();
    platform::Config config(QStringLiteral("Hand"));
    config.setGroup(QStringLiteral("G"));
    EXPECT_EQ(config.readNumEntry(QStringLiteral("num"), 0), 12);
    // 12x is rejected as a whole and gives the default 5; reading only its leading digits would
    // give 12.
    EXPECT_EQ(config.readNumEntry(QStringLiteral("bad"), 5), 5);
    EXPECT_TRUE(config.readBoolEntry(QStringLiteral("yes"), false));
    EXPECT_FALSE(config.readBoolEntry(QStringLiteral("no"), true));
    EXPECT_TRUE(config.readBoolEntry(QStringLiteral("word"), false));
    // Asked with both defaults, because a single call could not tell the default from a fixed
    // answer for unknown words.
    EXPECT_TRUE(config.readBoolEntry(QStringLiteral("junk"), true));
    EXPECT_FALSE(config.readBoolEntry(QStringLiteral("junk"), false));
    // The commas stay part of the text; readEntry does not split it.
    EXPECT_EQ(config.readEntry(QStringLiteral("list")), QStringLiteral("a,b,c"));
}

TEST_F(ConfigTest, DamagedFileIsSetAsideAndWritingStillWorks)
{
    QFile file(dir.path() + QStringLiteral("/Damaged.conf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The last line has no equals sign, which makes the file damaged while the entry before it is
    // still readable.
    file.write("[G]\nkept=7\nno equals sign here\n");
    file.close();
    {
        platform::Config config(QStringLiteral("Damaged"));
        config.setGroup(QStringLiteral("G"));
        // The readable part is kept, so one bad line does not cost the other settings.
        EXPECT_EQ(config.readNumEntry(QStringLiteral("kept"), 0), 7);
        config.writeEntry(QStringLiteral("new"), 8);
        EXPECT_TRUE(config.write());
    }
    // The .broken file is expected beside the newly written one.
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/Damaged.conf.broken")));
    // A fresh object shows that the save holds both the old entry and the new one.
    platform::Config again(QStringLiteral("Damaged"));
    again.setGroup(QStringLiteral("G"));
    EXPECT_EQ(again.readNumEntry(QStringLiteral("kept"), 0), 7);
    EXPECT_EQ(again.readNumEntry(QStringLiteral("new"), 0), 8);
}

TEST_F(ConfigTest, FolderFollowsHomeWithoutXdg)
{
    qunsetenv("XDG_CONFIG_HOME");
    // HOME is kept so that it can be put back at the end. The checks in between are non-fatal, so
    // a failing one still reaches that line.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());
    EXPECT_EQ(platform::configDir(), dir.path() + QStringLiteral("/.config"));
    {
        platform::Config config(QStringLiteral("Fresh"));
        config.setGroup(QStringLiteral("A"));
        config.writeEntry(QStringLiteral("k"), 1);
        // Nothing has made .config inside the temporary folder, so write has to create it.
        EXPECT_TRUE(config.write());
    }
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/.config/Fresh.conf")));
    qputenv("HOME", oldHome);
}

QByteArray readAll(const QString& path)
{
    // The marker text separates a file that cannot be opened from an empty one, so a comparison
    // with the expected bytes fails visibly.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Runs `body` in a forked child whose files may not grow past `limit` bytes; gives the child's
// exit status (-1 when it did not exit by itself, killed by SIGXFSZ say).
template <typename Body> int underFileSizeLimit(rlim_t limit, Body body)
{
    // The limit applies to a whole process and a lowered hard limit cannot normally be raised
    // again, so it is set in a child and the test process keeps its own.
    const pid_t child = ::fork();
    if (child == 0) {
        struct rlimit small = { limit, limit };
        // 90 is kept apart from the results of body, so a limit that could not be set is not
        // mistaken for a failed save.
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    // -2 means that the fork or the wait failed, so body's result is unknown.
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -2;
    // Only the low 8 bits of an exit status survive, so body should return small non-negative
    // numbers.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A full disk or a file-size limit cut the save short: the old file stays byte for byte, the
// failure is told, and no part-written file is left beside it.
TEST_F(ConfigTest, SaveCutShortByTheFileSizeLimitKeepsTheOldFile)
{
    const QString path = dir.path() + QStringLiteral("/Limited.conf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray old = "[Parameters]\nBufferSize=100\nCurrentPlaylist=/m/a.m3u\n";
    file.write(old);
    file.close();
    // The limit is the size of the old file, 53 bytes. The new playlist value alone has 200
    // characters, so the save must run into the limit.
    const int status = underFileSizeLimit(rlim_t(old.size()), [] {
        platform::Config config(QStringLiteral("Limited"));
        config.setGroup(QStringLiteral("Parameters"));
        config.writeEntry(QStringLiteral("CurrentPlaylist"), QString(200, QLatin1Char('x')));
        if (config.write())
            return 1; // "write=ok" over a cut file
        // 0 is the wanted outcome: write failed and its message names the file. 2 means the
        // message did not name it.
        return config.errorString().contains(QStringLiteral("Limited.conf")) ? 0 : 2;
    });
    // This also shows that the child was not killed by SIGXFSZ, which would have given -1.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readAll(path), old);
    // Hidden files are listed too, so a leftover whose name starts with a dot would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("Limited.conf") });
}

TEST_F(ConfigTest, LeftoversOfAnInterruptedSaveAreRemovedAtStart)
{
    // The settings file itself is whole: a damaged one would gain a copy beside it.
    const auto make = [&](const char* name) {
        QFile file(dir.path() + QLatin1Char('/') + QLatin1String(name));
        // Only the settings file needs valid text; the others are judged by their names alone.
        const QByteArray text = QLatin1String(name) == QLatin1String("TuneDeck.conf") ? "[G]\nk=1\n" : "x";
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    // The removable names are the settings file's name plus a dot and six random characters.
    // broken and backup also have six letters but must stay, a8Zq0 has only five, Other.conf
    // belongs to another file, and TuneDeckXconf shows that the dot is matched as a dot.
    for (const char* name :
        { "TuneDeck.conf", "TuneDeck.conf.a8Zq0F", "TuneDeck.conf.XY12ab", "TuneDeck.conf.broken",
            "TuneDeck.conf.backup", "TuneDeck.conf.a8Zq0", "Other.conf.a8Zq0F", "TuneDeckXconf.a8Zq0F" })
        ASSERT_TRUE(make(name)) << name;
    {
        // Creating the object is enough to trigger the removal; nothing is read or written through
        // it.
        platform::Config config(QStringLiteral("TuneDeck"));
    }
    // The complete listing is compared, so both a missed leftover and a file removed by mistake
    // make the test fail.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left,
        (QStringList { QStringLiteral("Other.conf.a8Zq0F"), QStringLiteral("TuneDeck.conf"),
            QStringLiteral("TuneDeck.conf.a8Zq0"), QStringLiteral("TuneDeck.conf.backup"),
            QStringLiteral("TuneDeck.conf.broken"), QStringLiteral("TuneDeckXconf.a8Zq0F") }));
}

// A settings file that is there but cannot be read is never replaced by the defaults.
TEST_F(ConfigTest, UnreadableFileIsNotWrittenOver)
{
    // A folder in the file's place cannot be read even by the superuser; mode 000 can, there.
    QDir().mkpath(dir.path() + QStringLiteral("/Folder.conf"));
    const QString path = dir.path() + QStringLiteral("/Locked.conf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[G]\nk=1\n");
    file.close();
    // An empty permission set is mode 000.
    ASSERT_TRUE(file.setPermissions(QFileDevice::Permissions()));
    // Tries the open instead of asking for the user id: where the superuser runs the tests it
    // succeeds, and the Locked case is then skipped.
    const bool lockedIsUnreadable = !QFile(path).open(QIODevice::ReadOnly);
    for (const char* name : { "Folder", "Locked" }) {
        if (!lockedIsUnreadable && QLatin1String(name) == QLatin1String("Locked"))
            continue;
        SCOPED_TRACE(name);
        platform::Config config(QString::fromLatin1(name));
        EXPECT_TRUE(config.isUnreadable());
        config.setGroup(QStringLiteral("G"));
        // Reading still works and gives the default, although the file holds k=1.
        EXPECT_EQ(config.readNumEntry(QStringLiteral("k"), 5), 5);
        config.writeEntry(QStringLiteral("k"), 2);
        // The refusal matters most for Locked: the object knows nothing of the stored k=1, so a
        // save would lose it.
        EXPECT_FALSE(config.write());
    }
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/Folder.conf")).isDir());
    // The permissions have to come back before readAll can look at the content.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(readAll(path), QByteArray("[G]\nk=1\n"));
}

// --- Power -------------------------------------------------------------------------------

void writeAttribute(const QString& supply, const char* name, const char* value)
{
    QDir().mkpath(supply);
    QFile file(supply + QLatin1Char('/') + QLatin1String(name));
    // A fatal assertion in a helper leaves only the helper; the test that called it goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(value);
    // Files under the kernel's power supply folder end in a line break, so the reader has to cope
    // with it in words and in numbers.
    file.write("\n");
}

TEST(PowerTest, StateFromThePowerSupplyFolders)
{
    QTemporaryDir dir;
    // A folder that does not exist gives an unknown state.
    qputenv("PLATFORM_POWER_SUPPLY_DIR", (dir.path() + QStringLiteral("/none")).toUtf8());
    EXPECT_FALSE(platform::readPowerState().isKnown);

    qputenv("PLATFORM_POWER_SUPPLY_DIR", dir.path().toUtf8());
    writeAttribute(dir.path() + QStringLiteral("/AC"), "type", "Mains");
    writeAttribute(dir.path() + QStringLiteral("/AC"), "online", "0");
    writeAttribute(dir.path() + QStringLiteral("/BAT0"), "type", "Battery");
    writeAttribute(dir.path() + QStringLiteral("/BAT0"), "capacity", "8");
    writeAttribute(dir.path() + QStringLiteral("/BAT0"), "status", "Discharging");
    // The mains adapter is offline and the battery is discharging at 8 percent, so each field has
    // its own source file.
    platform::PowerState state = platform::readPowerState();
    EXPECT_TRUE(state.isKnown);
    EXPECT_FALSE(state.isOnLinePower);
    EXPECT_TRUE(state.hasBattery);
    EXPECT_FALSE(state.isCharging);
    EXPECT_EQ(state.batteryPercent, 8);

    // Opening for writing empties the file first, so the new value replaces the old one.
    writeAttribute(dir.path() + QStringLiteral("/AC"), "online", "1");
    writeAttribute(dir.path() + QStringLiteral("/BAT0"), "status", "Charging");
    // The second call has to see the changed files, so a state remembered from the first call
    // would fail here.
    state = platform::readPowerState();
    EXPECT_TRUE(state.isOnLinePower);
    EXPECT_TRUE(state.isCharging);
    qunsetenv("PLATFORM_POWER_SUPPLY_DIR");
}

// --- Message channels ----------------------------------------------------------------------

TEST(MessageChannelTest, DeliversToEveryListenerOfTheChannelOnly)
{
    // Two listeners share one name and the third has another, so one message shows both that it is
    // shared out and that it is kept apart.
    platform::MessageChannel a(QStringLiteral("QPE/Test"));
    platform::MessageChannel b(QStringLiteral("QPE/Test"));
    platform::MessageChannel other(QStringLiteral("QPE/Other"));
    QStringList log;
    for (platform::MessageChannel* channel : { &a, &b, &other }) {
        QObject::connect(channel, &platform::MessageChannel::receivedArgs,
            [&log, channel](const QString& message, const QVariantList& args) {
                // value gives an invalid QVariant for a missing argument, so a short list leaves
                // an empty field in the log and does not stop the test.
                log << channel->channel() + QLatin1Char(':') + message + QLatin1Char(':')
                        + args.value(0).toString() + QLatin1Char(':') + args.value(1).toString();
            });
    }
    EXPECT_TRUE(platform::MessageChannel::isRegistered(QStringLiteral("QPE/Test")));
    EXPECT_FALSE(platform::MessageChannel::isRegistered(QStringLiteral("QPE/None")));
    platform::MessageChannel::send(QStringLiteral("QPE/Test"), QStringLiteral("setDocument(QString,int)"),
        { QStringLiteral("/m/a.mp3"), 7 });
    // No event loop runs in between, so both deliveries must have happened inside send, and the
    // third channel has added nothing.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("QPE/Test:setDocument(QString,int):/m/a.mp3:7"));
    EXPECT_EQ(log[1], log[0]);
}

TEST(MessageChannelTest, ArgumentsEncodeAndDecodeBySignature)
{
    // One value for each carried type. The negative 64-bit number does not fit in 32 bits, and the
    // list holds a null string as well as an empty one.
    const QVariantList args { 5, true, QStringLiteral("曲"), QByteArray("raw"), uint(9), 2.5,
        -(qlonglong(1) << 40), QStringList { QStringLiteral("a"), QString(), QStringLiteral("") } };
    const QByteArray data = platform::MessageChannel::encode(args);
    // The data holds bare values without type names, so decode relies on the signature for their
    // types and order.
    const std::optional<QVariantList> back = platform::MessageChannel::decode(
        QStringLiteral("f(int,bool,QString,QCString,uint,double,qint64,QStringList)"), data);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 8);
    EXPECT_EQ(back->at(0).toInt(), 5);
    EXPECT_TRUE(back->at(1).toBool());
    EXPECT_EQ(back->at(2).toString(), QStringLiteral("曲"));
    EXPECT_EQ(back->at(3).toByteArray(), QByteArray("raw"));
    EXPECT_EQ(back->at(4).toUInt(), 9u);
    EXPECT_EQ(back->at(5).toDouble(), 2.5);
    EXPECT_EQ(back->at(6).toLongLong(), -(qlonglong(1) << 40));
    const QStringList list = back->at(7).toStringList();
    ASSERT_EQ(list.size(), 3);
    // Null and empty have to remain different after the round trip.
    EXPECT_TRUE(list[1].isNull());
    EXPECT_FALSE(list[2].isNull());
    // No parameters and no data is a valid message: the result is an empty list, not a refusal.
    EXPECT_EQ(
        platform::MessageChannel::decode(QStringLiteral("mtabChanged()"), QByteArray()), QVariantList {});
    // The blank after the first comma must not become part of the type name.
    EXPECT_EQ(platform::MessageChannel::parameterTypes(QStringLiteral("remoteControl(int, int,int)")),
        (QStringList { QStringLiteral("int"), QStringLiteral("int"), QStringLiteral("int") }));
    EXPECT_TRUE(platform::MessageChannel::parameterTypes(QStringLiteral("mtabChanged()")).isEmpty());
}

// Message data comes from any program on the session bus: counts and lengths larger than the
// data, data that runs out or runs on, and types this layer does not know make the message
// malformed, and nothing is allocated for what the data does not hold.
TEST(MessageChannelTest, DecodeRefusesDataThatDoesNotMatchItsSignature)
{
    // fromHex skips blanks, so the data below can be grouped into length and content.
    const auto hex = [](const char* text) { return QByteArray::fromHex(text); };
    const struct Case {
        const char* message;
        QByteArray data;
    } cases[] = {
        { "x(QStringList)", hex("7ffffff0") }, // two billion strings in 4 bytes
        { "x(QStringList)", hex("00000002 00000000") }, // the second string is missing
        { "x(QString)", hex("7ffffffe 0041") }, // 2 GB of text in 2 bytes
        { "x(QString)", hex("00000003 004100") }, // an odd UTF-16 byte count
        { "x(QCString)", hex("00000005 61626364") }, // 5 bytes announced, 4 present
        { "x(int,int)", hex("00000001") }, // data runs out
        { "x(int)", hex("00000001 00") }, // a byte left over
        { "x()", hex("00") }, { "x(double)", hex("4004") }, { "x(qint64)", hex("00000000 0000") },
        { "x(QPoint)", hex("00000001 00000002") }, // a type not carried on the channel
    };
    // Each case goes through both entries, decode with the message and data apart and decodeBytes
    // with the two joined by a zero byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + (" " + c.data.toHex(' ')).toStdString());
        EXPECT_FALSE(platform::MessageChannel::decode(QString::fromLatin1(c.message), c.data));
        // The same through the one-run-of-bytes entry the fuzz target uses.
        EXPECT_FALSE(platform::MessageChannel::decodeBytes(QByteArray(c.message) + '\0' + c.data));
    }
    // The text has no zero byte to end it, so it is refused although x() with empty data would be
    // valid.
    EXPECT_FALSE(platform::MessageChannel::decodeBytes(QByteArray("x()")));
    // The message, a zero byte and then the data: four ff bytes are the int -1.
    const std::optional<QVariantList> framed = platform::MessageChannel::decodeBytes(
        QByteArray("f(int)") + '\0' + QByteArray::fromHex("ffffffff"));
    ASSERT_TRUE(framed);
    EXPECT_EQ(*framed, QVariantList { -1 });
}

// A signal from the session bus is read only in its one shape: path, interface, name and D-Bus
// signature exact, and the argument values of the types the signature promises. The text form's
// texts become data by the message's parameter types.
TEST(MessageChannelTest, BusSignalsAreAcceptedOnlyInTheirOneShape)
{
    const QString path = QStringLiteral("/lumen/MessageChannel");
    const QString interface = QStringLiteral("org.lumensuite.MessageChannel");
    const QString channel = QStringLiteral("QPE/Card");
    const QString message = QStringLiteral("f(int,bool,QString)");
    const QByteArray data = platform::MessageChannel::encode({ 7, true, QStringLiteral("a b") });
    // The message has three parameters, so the fourth text is surplus. It must neither cause a
    // refusal nor change the data.
    const QStringList texts { QStringLiteral("7"), QStringLiteral("true"), QStringLiteral("a b"),
        QStringLiteral("past the parameters") };

    // Both forms carry the same message and must give the same result. In D-Bus notation ssay is
    // two strings and a byte array, ssas two strings and an array of strings.
    for (const auto& [member, signature, third] : { std::tuple { "message", "ssay", QVariant(data) },
             std::tuple { "messageText", "ssas", QVariant(texts) } }) {
        SCOPED_TRACE(member);
        const std::optional<platform::MessageChannel::BusMessage> read
            = platform::MessageChannel::fromBusSignal(path, interface, QLatin1String(member),
                QLatin1String(signature), { channel, message, third });
        ASSERT_TRUE(read);
        EXPECT_EQ(read->channel, channel);
        EXPECT_EQ(read->message, message);
        // For the text form this shows that "7" became an int and "true" a bool, since the bytes
        // equal those of encode.
        EXPECT_EQ(read->data, data);
    }

    const QVariant bytes(data);
    // A list of ints, ai in D-Bus notation, stands where bytes or texts belong.
    const QVariant numbers = QVariant::fromValue(QList<int> { 1, 2 });
    const struct Case {
        // Printed by the trace, so a failing case can be told from the others.
        const char* what;
        QString path;
        QString interface;
        const char* member;
        // Given separately from the arguments, so a case can pair a correct signature with values
        // that do not fit it.
        const char* signature;
        QVariantList arguments;
    } refused[] = {
        { "another path", QStringLiteral("/lumen"), interface, "message", "ssay",
            { channel, message, bytes } },
        { "another interface", path, QStringLiteral("org.x"), "message", "ssay",
            { channel, message, bytes } },
        { "another name", path, interface, "messages", "ssay", { channel, message, bytes } },
        { "numbers for bytes", path, interface, "message", "ssai", { channel, message, numbers } },
        { "numbers for texts", path, interface, "messageText", "ssai", { channel, message, numbers } },
        { "the text form's signature", path, interface, "message", "ssas", { channel, message, texts } },
        { "the binary form's signature", path, interface, "messageText", "ssay",
            { channel, message, bytes } },
        { "an argument missing", path, interface, "message", "ss", { channel, message } },
        { "an argument more", path, interface, "message", "ssays", { channel, message, bytes, channel } },
        { "values unlike the signature", path, interface, "message", "ssay", { channel, message, numbers } },
        { "too few values", path, interface, "message", "ssay", { channel, message } },
        { "a number for the channel", path, interface, "message", "ssay", { 1, message, bytes } },
    };
    // Each case departs from an accepted signal in its path, interface, name, signature or values,
    // so accepting any of them would mean that this part is not checked.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(platform::MessageChannel::fromBusSignal(
            c.path, c.interface, QLatin1String(c.member), QLatin1String(c.signature), c.arguments));
    }
}

// A Qt message handler is a plain function without user data, so the test hands over its list
// through this pointer. Null means that nothing is collected.
std::vector<QByteArray>* caughtCategories = nullptr;
void catchCategory(QtMsgType, const QMessageLogContext& context, const QString&)
{
    // The category pointer in the context can be null as well.
    if (caughtCategories && context.category)
        caughtCategories->push_back(QByteArray(context.category));
}

// The parameter is the channel name, so the same test runs once for each name in the list below.
class MalformedMessageTest : public ::testing::TestWithParam<const char*> { };

TEST_P(MalformedMessageTest, ReachesNoListenerAndIsLogged)
{
    const QString name = QString::fromLatin1(GetParam());
    platform::MessageChannel channel(name);
    int received = 0;
    // Both signals add to one counter, so 0 means that neither was emitted.
    QObject::connect(&channel, &platform::MessageChannel::received,
        [&](const QString&, const QByteArray&) { ++received; });
    QObject::connect(&channel, &platform::MessageChannel::receivedArgs,
        [&](const QString&, const QVariantList&) { ++received; });
    std::vector<QByteArray> categories;
    caughtCategories = &categories;
    // Installed only around the malformed send, so messages from other steps are not collected.
    const QtMessageHandler previous = qInstallMessageHandler(catchCategory);
    // sendRaw takes the bytes as they are, whereas send would encode a proper list and never
    // produce this mismatch.
    platform::MessageChannel::sendRaw(
        name, QStringLiteral("x(QStringList)"), QByteArray::fromHex("7ffffff0"));
    // The handler goes back before the checks and before categories goes out of scope; otherwise a
    // later message would write to a list that no longer exists.
    qInstallMessageHandler(previous);
    caughtCategories = nullptr;
    EXPECT_EQ(received, 0);
    // Looks for the category anywhere in the list, since other messages may have been logged as
    // well.
    EXPECT_NE(std::find(categories.begin(), categories.end(), QByteArray("lumen.platform.message")),
        categories.end());

    // A valid message afterwards shows that the channel still works. It counts 2 because received
    // and receivedArgs are each emitted once.
    platform::MessageChannel::send(
        name, QStringLiteral("x(QStringList)"), { QStringList { QStringLiteral("ok") } });
    EXPECT_EQ(received, 2);
}

// The reader's channel and the card watcher's, which other programs write to.
INSTANTIATE_TEST_SUITE_P(
    ListenedChannels, MalformedMessageTest, ::testing::Values("QPE/Application/lumenReader", "QPE/Card"));

TEST(MessageChannelTest, ListenerDestroyedDuringDeliveryIsSkipped)
{
    // Plain pointers, because each listener has to be able to delete the other in the middle of a
    // delivery.
    auto* first = new platform::MessageChannel(QStringLiteral("QPE/Drop"));
    platform::MessageChannel* second = new platform::MessageChannel(QStringLiteral("QPE/Drop"));
    int calls = 0;
    // Whichever listener is called first deletes the other and clears its pointer, so the test
    // does not depend on the order of delivery.
    QObject::connect(first, &platform::MessageChannel::received, [&](const QString&, const QByteArray&) {
        ++calls;
        delete second;
        second = nullptr;
    });
    QObject::connect(second, &platform::MessageChannel::received, [&](const QString&, const QByteArray&) {
        ++calls;
        delete first;
        first = nullptr;
    });
    platform::MessageChannel::send(QStringLiteral("QPE/Drop"), QStringLiteral("ping()"));
    // One call means that the deleted listener was passed over; reaching it would mean using freed
    // memory.
    EXPECT_EQ(calls, 1);
    // One of the two pointers is null by now, and deleting null does nothing.
    delete first;
    delete second;
}

} // namespace
