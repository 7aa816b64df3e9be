// A headless player core for engine tests: the global state with its event bus, play queue,
// read-ahead reader and a plug-in manager on the test plug-in folder, a list-only browser, an
// event recorder and a PlayControl. Audio goes to WAV files (fast) unless a test says otherwise.
#pragma once

#include "platform/ByteOrder.h"
#include "player/core/DlgError.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/FileListSelector.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "player/core/FileReader.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/tdtone/TdtoneFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace enginetest {

// One emission of EventMsg::sigEvent, with its three arguments in order.
struct Event {
    int id, value, flag;
};

// Takes everything after a 44-byte header as 16-bit samples, channels still interleaved, and drops
// an odd last byte. An unreadable or shorter file gives an empty vector and leaves rateHz
// untouched.
inline std::vector<int16_t> wavSamples(const QString& path, int* rateHz = nullptr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 44)
        return {};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    if (rateHz)
        *rateHz = static_cast<int>(platform::readLe32(p + 24)); // @24: u32 sampling rate
    std::vector<int16_t> samples(static_cast<size_t>(bytes.size() - 44) / 2);
    std::memcpy(samples.data(), bytes.constData() + 44, samples.size() * 2);
    return samples;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because the event loop and the Qt objects below need an application object.
        playertest::testApplication<QCoreApplication>();
        ASSERT_TRUE(dir.isValid());
        // Set before GlobalObj is built, so that whatever looks up HOME from here on finds the
        // temporary folder.
        setenv("HOME", dir.path().toLocal8Bit().constData(), 1);
        useWav(true);
        DlgError::setPresenter(nullptr);
        DlgError::clearShownLog();
        global = std::make_unique<GlobalObj>();
        global->setEventMsg(std::make_unique<EventMsg>(*global));
        const QString plugins
            = qEnvironmentVariable("LUMEN_BINARY_DIR") + "/tests/playerplugins/plugins/music";
        global->setPluginManager(std::make_unique<PluginManager>(plugins));
        global->setPlayQueue(std::make_unique<PlayQueue>(*global));
        global->bufferSize = 32768;
        auto reader = std::make_unique<FileReader>();
        reader->setPacing(std::chrono::milliseconds(0), std::chrono::milliseconds(0));
        reader->setConfiguredBufferSize(global->bufferSize);
        global->setFileReader(std::move(reader));
        global->mediaSelector = &browser;
        // Connected before the engine's slot: Qt calls slots in connection order, so an event is
        // recorded ahead of those the engine emits in answer to it.
        QObject::connect(global->eventMsg(), &EventMsg::sigEvent, [this](int id, int value, int flag) {
            events.push_back({ id, value, flag });
        });
        engine = std::make_unique<PlayControl>(*global);
        // A plain pointer; the fixture's engine member keeps the ownership.
        global->playControl = engine.get();
        QObject::connect(global->eventMsg(), &EventMsg::sigEvent, engine.get(), &PlayControl::slotEventMsg);
    }

    void TearDown() override
    {
        // The engine holds a reference to the global state, so it has to go first.
        engine.reset();
        global.reset();
        // The environment belongs to the whole process, so the setting would otherwise carry over
        // to later tests.
        unsetenv("PLATFORM_AUDIO");
    }

    // Replaces the audio setting from SetUp; a test calls it with false to leave out the ",fast"
    // suffix.
    void useWav(bool fast)
    {
        wavPath = dir.filePath("out.wav");
        const QString value = "wav:" + wavPath + (fast ? ",fast" : "");
        setenv("PLATFORM_AUDIO", value.toLocal8Bit().constData(), 1);
    }

    // Openings count from 1: the first is out.wav, the second out-2.wav.
    QString wavFile(int opening) const
    {
        return opening == 1 ? wavPath : dir.filePath(QStringLiteral("out-%1.wav").arg(opening));
    }

    // Uses EXPECT because the ASSERT macros need a function returning void. The path is therefore
    // returned even when writing failed.
    QString makeTune(const QString& name, const tdtone::Header& header)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(tdtone::writeFile(path.toStdString(), header));
        return path;
    }

    // Runs the event loop until `done` holds. No time limit: a hang is a failure of the suite.
    void runUntil(const std::function<bool()>& done)
    {
        // The condition is tested before any event is processed, so one that already holds returns
        // at once. The short sleep leaves time to other threads.
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Starts playback through the browser's file list, which must be filled before the command is
    // sent.
    void play(const QStringList& files, int current = 0)
    {
        browser.files = files;
        browser.current = current;
        engine->control(CmdPlaySelection);
    }

    int state() const { return global->playState; }
    bool stopped() const { return global->playState == PlayStateStopped; }

    // SetUp clears the log, so these are the boxes since the start of the current test, in log
    // order.
    std::vector<int> shownMessages() const
    {
        std::vector<int> numbers;
        for (const DlgError::Shown& shown : DlgError::shownLog())
            numbers.push_back(shown.number);
        return numbers;
    }

    // Ignores the flag: events {5, 1, 0} and {5, 1, 1} both count for id 5 and value 1.
    int countEvents(int id, int value) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.id == id && e.value == value;
        return n;
    }

    // Declared first and so destroyed last: the folder outlives the other members.
    QTemporaryDir dir;
    QString wavPath;
    FileListSelector browser;
    std::vector<Event> events;
    std::unique_ptr<GlobalObj> global;
    std::unique_ptr<PlayControl> engine;
};

} // namespace enginetest
