// Message channels across processes over the D-Bus session bus. Run under dbus-run-session; the
// test starts this same program again as the sending process (MessageBusChild, which does
// nothing in a normal run) and also sends the text form with dbus-send.
#include "platform/MessageChannel.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QEventLoop>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "platform_message_bus_test";
    static char* argv[] = { name, nullptr };
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Waits for the first message on the channel; the timer only keeps a broken run from hanging.
QString awaitMessage(platform::MessageChannel& channel, QVariantList& args, QProcess& sender)
{
    QString received;
    QEventLoop loop;
    QObject::connect(&channel, &platform::MessageChannel::receivedArgs, &loop,
        [&](const QString& message, const QVariantList& values) {
            received = message;
            args = values;
            loop.quit();
        });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    sender.waitForFinished();
    return received;
}

TEST(MessageBusChild, SendsWhenAskedTo)
{
    if (qEnvironmentVariable("LUMEN_BUS_CHILD") != QLatin1String("1"))
        GTEST_SKIP() << "only as the sending process";
    app();
    platform::MessageChannel::send(
        QStringLiteral("QPE/BusTest"), QStringLiteral("remoteControl(int,int,int)"), { 1, 2, 3 });
    // A blocking call behind the signal makes sure the signal has left before the process ends.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetId")));
}

// The channels other programs talk to: the reader's and the card watcher's.
const char* const ListenedChannels[] = { "QPE/Application/lumenReader", "QPE/Card" };

TEST(MessageBusChild, SendsMalformedThenWellFormed)
{
    if (qEnvironmentVariable("LUMEN_BUS_CHILD") != QLatin1String("malformed"))
        GTEST_SKIP() << "only as the sending process";
    app();
    for (const char* channel : ListenedChannels) {
        // Two billion strings announced in four bytes: a decoder that trusts the count reserves
        // tens of gigabytes and aborts.
        platform::MessageChannel::sendRaw(
            QString::fromLatin1(channel), QStringLiteral("x(QStringList)"), QByteArray::fromHex("7ffffff0"));
        platform::MessageChannel::send(QString::fromLatin1(channel), QStringLiteral("after(int)"), { 1 });
    }
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetId")));
}

TEST(MessageBusTest, MalformedMessageFromAnotherProcessIsRefused)
{
    app();
    if (!platform::MessageChannel::isBusConnected())
        GTEST_SKIP() << "no session bus";
    std::vector<std::unique_ptr<platform::MessageChannel>> channels;
    QStringList received;
    QEventLoop loop;
    for (const char* name : ListenedChannels) {
        channels.push_back(std::make_unique<platform::MessageChannel>(QString::fromLatin1(name)));
        QObject::connect(channels.back().get(), &platform::MessageChannel::receivedArgs, &loop,
            [&, name](const QString& message, const QVariantList&) {
                received << QString::fromLatin1(name) + QLatin1Char(' ') + message;
                if (received.size() == 2)
                    loop.quit();
            });
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMEN_BUS_CHILD"), QStringLiteral("malformed"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=MessageBusChild.SendsMalformedThenWellFormed") });
    // Only keeps a broken run from hanging; the assertions below are on what arrived.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    child.waitForFinished(-1);
    EXPECT_EQ(child.exitCode(), 0);
    // Alive, and only the well-formed messages arrived, in order, on each channel.
    EXPECT_EQ(received,
        (QStringList { QStringLiteral("QPE/Application/lumenReader after(int)"),
            QStringLiteral("QPE/Card after(int)") }));
}

TEST(MessageBusTest, AnotherProcessReachesTheChannel)
{
    app();
    if (!platform::MessageChannel::isBusConnected())
        GTEST_SKIP() << "no session bus";
    platform::MessageChannel channel(QStringLiteral("QPE/BusTest"));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LUMEN_BUS_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=MessageBusChild.*") });
    QVariantList args;
    EXPECT_EQ(awaitMessage(channel, args, child), QStringLiteral("remoteControl(int,int,int)"));
    EXPECT_EQ(args, (QVariantList { 1, 2, 3 }));
    EXPECT_EQ(child.exitCode(), 0);

    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (dbusSend.isEmpty())
        return;
    QProcess shell;
    shell.start(dbusSend,
        { QStringLiteral("--session"), QStringLiteral("--type=signal"),
            QStringLiteral("/lumen/MessageChannel"),
            QStringLiteral("org.lumensuite.MessageChannel.messageText"), QStringLiteral("string:QPE/BusTest"),
            QStringLiteral("string:setDocument(QString,int)"), QStringLiteral("array:string:/m/a b.mp3,7") });
    EXPECT_EQ(awaitMessage(channel, args, shell), QStringLiteral("setDocument(QString,int)"));
    EXPECT_EQ(args, (QVariantList { QStringLiteral("/m/a b.mp3"), 7 }));
}

TEST(MessageBusTest, OwnMessagesAreDeliveredOnce)
{
    app();
    platform::MessageChannel channel(QStringLiteral("QPE/Once"));
    int count = 0;
    QObject::connect(
        &channel, &platform::MessageChannel::received, [&](const QString&, const QByteArray&) { ++count; });
    platform::MessageChannel::send(QStringLiteral("QPE/Once"), QStringLiteral("ping()"));
    // Let the bus deliver our own broadcast back, if it would: a round trip to the bus daemon.
    if (platform::MessageChannel::isBusConnected()) {
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(count, 1);
}

// The messages of one channel as "name:arguments", in the order they arrive.
struct ChannelRecorder {
    platform::MessageChannel channel;
    QStringList seen;
    explicit ChannelRecorder(const QString& name)
        : channel(name)
    {
        QObject::connect(&channel, &platform::MessageChannel::receivedArgs,
            [this](const QString& message, const QVariantList& args) {
                QStringList values;
                for (const QVariant& value : args)
                    values << value.toString();
                seen << message + QLatin1Char(':') + values.join(QLatin1Char(','));
            });
    }
};

// Messages that arrive while a step holds them wait, a run of equal ones folded, and are
// delivered in order from the event loop after the last hold, not inside the step.
TEST(MessageHoldTest, HeldMessagesWaitFoldedAndInOrder)
{
    app();
    const QString name = QStringLiteral("QPE/Held");
    ChannelRecorder recorder(name);
    {
        const platform::MessageChannel::DeliveryHold hold;
        platform::MessageChannel::send(name, QStringLiteral("a(int)"), { 1 });
        platform::MessageChannel::send(name, QStringLiteral("a(int)"), { 1 });
        platform::MessageChannel::sendLocal(name, QStringLiteral("b()"));
        platform::MessageChannel::send(name, QStringLiteral("a(int)"), { 1 });
        platform::MessageChannel::send(name, QStringLiteral("a(int)"), { 2 });
        {
            const platform::MessageChannel::DeliveryHold inner;
            platform::MessageChannel::send(name, QStringLiteral("c()"));
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(recorder.seen.isEmpty()) << "delivered while a hold lives";
    }
    EXPECT_TRUE(recorder.seen.isEmpty()) << "delivered inside the step that held them";
    QCoreApplication::processEvents();
    EXPECT_EQ(recorder.seen, (QStringList { "a(int):1", "b():", "a(int):1", "a(int):2", "c():" }));
    platform::MessageChannel::send(name, QStringLiteral("d()"));
    EXPECT_EQ(recorder.seen.last(), QStringLiteral("d():"));
}

// A step's events may open a dialog (a question asked from a timer), whose own event loop runs
// inside the step. A message from another process arriving while that dialog is open is
// delivered there, after those that waited since before it, so that its receiver sees the dialog
// open: a receiver that ignores what comes under a box must not get it once the box is gone.
TEST(MessageHoldTest, ADialogOpenedInsideAHeldStepTakesMessages)
{
    app();
    const QString dbusSend = QStandardPaths::findExecutable(QStringLiteral("dbus-send"));
    if (!platform::MessageChannel::isBusConnected() || dbusSend.isEmpty())
        GTEST_SKIP() << "no session bus or no dbus-send";
    const QString name = QStringLiteral("QPE/HeldDialog");
    ChannelRecorder recorder(name);
    QStringList seenInDialog;
    bool dialogClosedByMessage = false;
    {
        const platform::MessageChannel::DeliveryHold hold;
        platform::MessageChannel::sendLocal(name, QStringLiteral("early()"));
        QTimer::singleShot(0, [&] {
            QEventLoop dialog;
            QObject::connect(&recorder.channel, &platform::MessageChannel::receivedArgs, &dialog,
                [&](const QString& message, const QVariantList&) {
                    if (message != QLatin1String("underTheBox(QString)"))
                        return;
                    seenInDialog = recorder.seen;
                    dialogClosedByMessage = true;
                    dialog.quit();
                });
            QProcess shell;
            shell.start(dbusSend,
                { QStringLiteral("--session"), QStringLiteral("--type=signal"),
                    QStringLiteral("/lumen/MessageChannel"),
                    QStringLiteral("org.lumensuite.MessageChannel.messageText"),
                    QStringLiteral("string:") + name, QStringLiteral("string:underTheBox(QString)"),
                    QStringLiteral("array:string:/m/a.mp3") });
            // Only keeps a broken run from hanging: the message never reaching the dialog.
            QTimer::singleShot(30000, &dialog, &QEventLoop::quit);
            dialog.exec();
            shell.waitForFinished();
        });
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents(); // whatever still waits, so that no later test gets it
    EXPECT_TRUE(dialogClosedByMessage) << "the message did not reach the open dialog";
    EXPECT_EQ(seenInDialog, (QStringList { "early():", "underTheBox(QString):/m/a.mp3" }));
}

// A flood of one message past the limit: the oldest give way, the rest arrive in order, the
// last one sent among them.
TEST(MessageHoldTest, AFloodWhileHeldIsBounded)
{
    app();
    const QString name = QStringLiteral("QPE/Flood");
    ChannelRecorder recorder(name);
    constexpr int Max = platform::MessageChannel::MaxWaitingMessages;
    {
        const platform::MessageChannel::DeliveryHold hold;
        for (int i = 0; i < Max + 100; ++i)
            platform::MessageChannel::send(name, QStringLiteral("n(int)"), { i });
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(recorder.seen.size(), Max);
    EXPECT_EQ(recorder.seen.first(), QStringLiteral("n(int):100"));
    EXPECT_EQ(recorder.seen.last(), QStringLiteral("n(int):%1").arg(Max + 99));
}

// One message of a flood: its signature and arguments, sent on the channel "QPE/Flood<case>".
struct FloodMessage {
    QString message;
    QVariantList args;
    QString text() const
    {
        QStringList values;
        for (const QVariant& value : args)
            values << value.toString();
        return message + QLatin1Char(':') + values.join(QLatin1Char(','));
    }
};

const QString RemoteMessage = QStringLiteral("remote(int,int,int)");
FloodMessage remote(int button, int pressed, int held)
{
    return { RemoteMessage, { button, pressed, held } };
}
// The hand-over of one of eight tunes in two folders, cycling: the 1,003rd is "sub/tune08.mp3",
// the 256th another.
FloodMessage document(int i)
{
    const int tune = (i + 5) % 8 + 1;
    return { QStringLiteral("setDocument(QString)"),
        { QStringLiteral("/m/%1tune0%2.mp3").arg(tune > 4 ? QStringLiteral("sub/") : QString()).arg(tune) } };
}

struct FloodCase {
    const char* name;
    std::vector<FloodMessage> before; // delivered before the flood (a press already taken)
    std::vector<FloodMessage> flood; // sent while a hold lives
    bool isEveryKindKept = true; // fewer kinds than the limit: the last of each arrives
};

std::vector<FloodMessage> repeated(int times, const std::vector<FloodMessage>& pattern)
{
    std::vector<FloodMessage> messages;
    for (int i = 0; i < times; ++i)
        messages.insert(messages.end(), pattern.begin(), pattern.end());
    return messages;
}

std::vector<FloodCase> floodCases()
{
    std::vector<FloodCase> cases;
    std::vector<FloodMessage> documents;
    for (int i = 0; i < 1003; ++i)
        documents.push_back(document(i));
    cases.push_back({ "documents", {}, documents });
    // Card and display states and documents interleaved: each kind keeps its last.
    std::vector<FloodMessage> mixed;
    for (int i = 0; i < 1000; ++i) {
        mixed.push_back(document(i));
        mixed.push_back({ QStringLiteral("blankChanged(int)"), { i % 3 == 0 ? 1 : 0 } });
        if (i % 7 == 0)
            mixed.push_back({ QStringLiteral("mtabChanged()"), {} });
    }
    cases.push_back({ "documents among display and card states", {}, mixed });
    // A held back button let go, 2,000 times over.
    cases.push_back({ "presses and releases", {}, repeated(2000, { remote(3, 1, 1), remote(3, 0, 0) }) });
    // The press of the first pair was delivered before the flood began.
    std::vector<FloodMessage> taken = { remote(3, 0, 0) };
    const std::vector<FloodMessage> pairs = repeated(1000, { remote(3, 1, 1), remote(3, 0, 0) });
    taken.insert(taken.end(), pairs.begin(), pairs.end());
    cases.push_back({ "presses and releases, the first press taken", { remote(3, 1, 1) }, taken });
    // A release whose press was taken, then a flood of another kind.
    std::vector<FloodMessage> lone = { remote(2, 0, 0) };
    lone.insert(lone.end(), documents.begin(), documents.end());
    cases.push_back({ "a release before a flood of documents", { remote(2, 1, 1) }, lone });
    // Presses of two buttons, each held and let go, among documents.
    std::vector<FloodMessage> buttons;
    for (int i = 0; i < 600; ++i) {
        const int button = i % 2 == 0 ? 2 : 3;
        buttons.push_back(remote(button, 1, 0));
        buttons.push_back(document(i));
        buttons.push_back(remote(button, 1, 1));
        buttons.push_back(remote(button, 0, 0));
    }
    cases.push_back({ "two buttons among documents", {}, buttons });
    // Hundreds of different messages, each once.
    std::vector<FloodMessage> distinct;
    for (int i = 0; i < 400; ++i)
        distinct.push_back({ QStringLiteral("m%1()").arg(i), {} });
    cases.push_back({ "different messages", {}, distinct, false });
    return cases;
}

// A flood past the limit, of each kind and mixed: at most the limit arrives, in the order sent;
// the last message of each kind arrives; a button's press never arrives without its release
// after it, nor a release without its press before it, and no button is left down.
TEST(MessageHoldTest, AFloodKeepsTheLastOfEachKindAndEveryRelease)
{
    app();
    constexpr int Max = platform::MessageChannel::MaxWaitingMessages;
    int n = 0;
    for (const FloodCase& test : floodCases()) {
        SCOPED_TRACE(test.name);
        const QString name = QStringLiteral("QPE/Flood%1").arg(++n);
        // Reading each waiting message again for every one that arrives made a flood of button
        // messages cost the limit times more than it should, and the player fell silent behind it.
        std::size_t reads = 0;
        platform::MessageChannel::setButtonMessage(name, RemoteMessage,
            [&reads](const QVariantList& args) -> std::optional<platform::MessageChannel::ButtonState> {
                ++reads;
                if (args.size() != 3)
                    return std::nullopt;
                return platform::MessageChannel::ButtonState { args.at(0).toInt(),
                    args.at(1).toInt() != 0 || args.at(2).toInt() != 0 };
            });
        ChannelRecorder recorder(name);
        for (const FloodMessage& message : test.before)
            platform::MessageChannel::send(name, message.message, message.args);
        const QStringList before = recorder.seen;
        recorder.seen.clear();
        {
            const platform::MessageChannel::DeliveryHold hold;
            for (const FloodMessage& message : test.flood)
                platform::MessageChannel::send(name, message.message, message.args);
        }
        QCoreApplication::processEvents();
        platform::MessageChannel::setButtonMessage(name, RemoteMessage, {});
        const QStringList& seen = recorder.seen;
        EXPECT_LE(seen.size(), Max);
        EXPECT_LE(reads, test.flood.size()) << "a waiting message's button state was read again";

        // In the order sent; the last of each kind there.
        QStringList sent;
        for (const FloodMessage& message : test.flood)
            sent << message.text();
        qsizetype at = 0;
        for (const QString& text : seen) {
            while (at < sent.size() && sent.at(at) != text)
                ++at;
            ASSERT_LT(at, sent.size()) << qPrintable(text) << " arrived out of order, or was never sent";
            ++at;
        }
        QHash<QString, QString> lastSent;
        QHash<QString, QString> lastSeen;
        for (const FloodMessage& message : test.flood)
            lastSent.insert(message.message, message.text());
        for (const QString& text : seen)
            lastSeen.insert(text.left(text.indexOf(QLatin1Char(':'))), text);
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last(), sent.last());
        if (test.isEveryKindKept) {
            EXPECT_EQ(lastSeen, lastSent);
        }

        // Each button's presses and releases alternate, from what was taken before the flood.
        QHash<int, bool> down;
        for (const QString& text : before + seen) {
            if (!text.startsWith(RemoteMessage))
                continue;
            const QStringList values = text.mid(RemoteMessage.size() + 1).split(QLatin1Char(','));
            const int button = values.at(0).toInt();
            const bool isDown = values.at(1) != QLatin1String("0") || values.at(2) != QLatin1String("0");
            if (!isDown) {
                EXPECT_TRUE(down.value(button)) << "a release without its press: " << qPrintable(text);
            }
            down.insert(button, isDown);
        }
        for (auto it = down.cbegin(); it != down.cend(); ++it)
            EXPECT_FALSE(it.value()) << "button " << it.key() << " left down";
    }
}

// The fault a burst caused: each message started work that showed a busy dialog, whose drawing
// ran the event loop, which delivered the next message into that work, and so on down the stack.
// Holding the messages while the dialog draws keeps the work one deep, and the equal messages
// that came meanwhile fold into one more run after it.
TEST(MessageHoldTest, ABurstDoesNotEnterTheWorkItStarted)
{
    app();
    const QString name = QStringLiteral("QPE/Burst");
    platform::MessageChannel channel(name);
    constexpr int Burst = 1000;
    constexpr int PerPump = 10; // arriving while each busy dialog draws
    int sent = 0;
    int depth = 0;
    int deepest = 0;
    int runs = 0;
    const auto arrive = [&] {
        // As the bus hands them over: each from the event loop.
        QMetaObject::invokeMethod(
            &channel, [name] { platform::MessageChannel::sendLocal(name, QStringLiteral("mtabChanged()")); },
            Qt::QueuedConnection);
        ++sent;
    };
    QObject::connect(&channel, &platform::MessageChannel::received, [&](const QString&, const QByteArray&) {
        ++runs;
        deepest = std::max(deepest, ++depth);
        for (int i = 0; i < PerPump && sent < Burst; ++i)
            arrive();
        {
            const platform::MessageChannel::DeliveryHold hold;
            QCoreApplication::processEvents();
        }
        --depth;
    });
    arrive();
    int before = -1;
    while (runs != before) {
        before = runs;
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(sent, Burst);
    EXPECT_EQ(runs, Burst / PerPump + 1);
}

} // namespace
