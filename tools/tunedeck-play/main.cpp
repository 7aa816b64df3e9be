// tunedeck-play [--order N] [--seconds S] FILE...
// Plays the files through the player core without windows: the files stand in for the media
// browser's list, the first is selected and the play command issued. Prints "ev ID VALUE FLAG" for
// every event of the event bus on standard output, and "msg N TEXT" for every numbered message on
// standard error, after the name of the tune it concerns ("tunedeck-play: TUNE: msg 3 ...").
//
// A tune that cannot play (no decoder for it, the decoder refuses it, its file is missing or
// cannot be read) is left out and the tool goes on with the tune the play order had next, as if
// the user chose it in the browser: over the list without the tunes that failed, and in a random
// order without repeat only over the tunes the pass had not reached yet. The player itself stops
// at such a tune; the tool is for playing a set of files through.
//
// Exits 0 when the play state returns to stopped with nothing left to play (or after S seconds,
// with a stop), 1 when any message was shown or nothing could be played, 2 on bad arguments or a
// PLATFORM_AUDIO value that names no sound output. Sound goes where PLATFORM_AUDIO says; plug-ins
// are taken from the installation folder (PLATFORM_INSTALL_DIR).
#include "player/core/DlgError.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/FileListSelector.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "player/core/PlayerTypes.h"
#include "player/core/FileReader.h"
#include "platform/AudioOutput.h"
#include "platform/LocalFiles.h"
#include "platform/inputfile/InputFile.h"
#include "tools/support/qtargs/QtCommandLine.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

// What to play after a tune that could not: a browser list and the row to start from.
struct Selection {
    QStringList files;
    int start = 0;
};

// Read while the queue still sits on the tune that failed (the engine only moves it after the
// message). `isRandomMode` is the owner's play order. Empty when nothing is left.
std::optional<Selection> selectionAfterFailure(const PlayQueue& queue, bool isRandomMode)
{
    const QStringList& files = queue.files;
    const int failed = queue.rawCurrentIndex();
    if (failed < 0 || failed >= files.size())
        return std::nullopt;
    int position = 0;
    int next = queue.nextIndex(&position);
    Selection selection;
    const auto withoutFailed = [&] {
        QStringList rest = files;
        rest.removeAt(failed);
        return rest;
    };
    if (isRandomMode && queue.effectiveRepeatKind() != 2) {
        // What the pass had not reached yet; the new shuffle starts with the tune that was next.
        if (next < 0)
            return std::nullopt;
        for (int p = position; p < int(queue.order().size()) && p < queue.count(); ++p) {
            const int index = queue.order()[size_t(p)];
            if (index != failed && index >= 0 && index < files.size())
                selection.files << files.at(index);
        }
    } else {
        if (next == failed) // one tune repeated: go on with the one after it
            next = failed + 1 < files.size() ? failed + 1 : -1;
        if (next == -2) // a new random cycle
            next = 0;
        if (next < 0)
            return std::nullopt;
        selection.files = withoutFailed();
        selection.start = next > failed ? next - 1 : next;
    }
    if (selection.files.isEmpty())
        return std::nullopt;
    return selection;
}

class PrintingPresenter : public DlgErrorPresenter {
public:
    bool sawError = false;
    // Called for the messages that concern one tune only (not the sound device's).
    std::function<void()> tuneFailed;
    // The tune the player is on, named before a message that concerns it.
    std::function<QString()> currentTune;

    // The box's text as the table composed it; a warning's caption goes before it.
    bool present(const DlgError::Shown& box) override
    {
        if (box.kind == DlgError::Box::Warning) {
            print(QString(), box.number, box.caption + QStringLiteral(": ") + box.text);
            return false;
        }
        if (!isTuneMessage(box.number)) {
            print(QString(), box.number, box.text);
            return false;
        }
        // The tune the message names, else the one the player is on.
        QString tune = box.number == DlgError::UnableToPlay ? QString() : box.argument;
        if (tune.isEmpty() && currentTune)
            tune = currentTune();
        print(tune, box.number, box.text);
        if (tuneFailed)
            tuneFailed();
        return false;
    }

private:
    static bool isTuneMessage(int n)
    {
        return n == DlgError::UnableToPlay || n == DlgError::NoDecoder || n == DlgError::UnableToFind;
    }
    // On standard error, after the tool's name and the tune's ("tunedeck-play: TUNE: msg 3 ...").
    void print(const QString& tune, int n, const QString& text)
    {
        sawError = true;
        std::fflush(stdout);
        const QByteArray name = tune.isEmpty() ? QByteArray() : platform::encodeFileName(tune) + ": ";
        std::fprintf(stderr, "tunedeck-play: %smsg %d %s\n", name.constData(), n,
            platform::encodeFileName(text).constData());
    }
};

const toolargs::Usage kUsage { "tunedeck-play", "usage: tunedeck-play [--order N] [--seconds S] FILE...\n",
    "Plays the files through the player core without windows, printing \"ev ID VALUE FLAG\" for\n"
    "every event on standard output and \"msg N TEXT\" for every numbered message on standard\n"
    "error, after the name of the tune it concerns. --order is the play order 0-6, --seconds\n"
    "stops the play after S seconds. A tune that cannot play is left out.\n"
    "Exit status: 0 played through, 1 a message was shown or nothing could be played, 2 bad\n"
    "arguments, a FIFO, device or folder among the files, or a PLATFORM_AUDIO that names no\n"
    "sound output.\n" };

} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser arguments;
    if (const std::optional<int> done = toolargs::readCommandLine(
            arguments, { { "--order", "a value" }, { "--seconds", "a value" } }, argc, argv, kUsage))
        return *done;
    bool ok = true;
    int order = PlayOrderNormal;
    if (arguments.isSet(QStringLiteral("order"))) {
        order = arguments.value(QStringLiteral("order")).toInt(&ok);
        ok = ok && order >= 0 && order < PlayOrderCount;
    }
    int seconds = 0;
    if (ok && arguments.isSet(QStringLiteral("seconds"))) {
        seconds = arguments.value(QStringLiteral("seconds")).toInt(&ok);
        ok = ok && seconds > 0;
    }
    if (!ok || arguments.positionalArguments().isEmpty())
        return toolargs::refuse(kUsage);
    QCoreApplication app(argc, argv);
    QStringList files;
    for (const QString& file : arguments.positionalArguments()) {
        // A FIFO would block the plug-in's open for ever and a device never ends: refused by kind
        // here, before anything opens them. A file that is missing, unreadable or holds no tune
        // is the core's to report, as the player does; the cause the player's message leaves out
        // ("No appropriate decoder" for a file it may not read) is told here first.
        const platform::InputFile input(
            platform::encodeFileName(file).constData(), { UINT64_MAX, true, "a tune" });
        const platform::InputFile::Refusal refusal = input.refusal();
        if (refusal == platform::InputFile::Refusal::Missing
            || refusal == platform::InputFile::Refusal::Unreadable) {
            std::fprintf(stderr, "tunedeck-play: %s\n", input.message().c_str());
        } else if (refusal != platform::InputFile::Refusal::None) {
            std::fprintf(stderr, "tunedeck-play: %s\n", input.message().c_str());
            return 2;
        }
        files << platform::absoluteFileName(file);
    }
    const std::string audioError = VxAudioOut::settingError();
    if (!audioError.empty()) {
        std::fprintf(stderr, "tunedeck-play: %s\n", audioError.c_str());
        return 2;
    }

    PrintingPresenter presenter;
    DlgError::setPresenter(&presenter);
    auto global = std::make_unique<GlobalObj>();
    global->setEventMsg(std::make_unique<EventMsg>(*global));
    global->setPluginManager(std::make_unique<PluginManager>());
    global->setPlayQueue(std::make_unique<PlayQueue>(*global));
    global->setFileReader(std::make_unique<FileReader>());
    global->playOrderMode = order;
    FileListSelector browser;
    global->mediaSelector = &browser;

    std::optional<Selection> pending;
    presenter.currentTune = [&] { return global->playQueue()->currentPath; };
    presenter.tuneFailed
        = [&] { pending = selectionAfterFailure(*global->playQueue(), global->isRandomMode()); };
    auto engine = std::make_unique<PlayControl>(*global);
    global->playControl = engine.get();

    // Selects and plays; after tunes that cannot play, goes on with what comes after them. False
    // when it ends stopped with nothing left to try. Each retry has one tune fewer, so it ends.
    const auto playFrom = [&](Selection selection) {
        for (;;) {
            pending.reset();
            browser.select(selection.files, selection.start);
            engine->control(CmdPlaySelection);
            if (global->playState != PlayStateStopped)
                return true;
            if (!pending)
                return false;
            selection = *pending;
        }
    };

    QObject::connect(global->eventMsg(), &EventMsg::sigEvent, &app, [&](int id, int value, int flag) {
        std::printf("ev %d %d %d\n", id, value, flag);
        std::fflush(stdout);
        if (id != EvPlayState || value != PlayStateStopped)
            return;
        // After the command that stopped has returned (and shown its message, if any).
        QTimer::singleShot(0, &app, [&] {
            if (global->playState != PlayStateStopped)
                return;
            if (pending) {
                const Selection next = *pending;
                if (playFrom(next))
                    return;
            }
            app.exit(presenter.sawError ? 1 : 0);
        });
    });
    QObject::connect(global->eventMsg(), &EventMsg::sigEvent, engine.get(), &PlayControl::slotEventMsg);

    if (seconds > 0) {
        QTimer::singleShot(seconds * 1000, &app, [&] {
            pending.reset();
            engine->control(CmdStop);
        });
    }
    int exitCode = playFrom(Selection { files, 0 }) ? app.exec() : 1;
    if (presenter.sawError)
        exitCode = 1;

    engine.reset();
    global->playControl = nullptr;
    global->mediaSelector = nullptr;
    global.reset();
    DlgError::setPresenter(nullptr);
    return exitCode;
}
