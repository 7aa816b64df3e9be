// tunedeck-play [--order N] [--seconds S] FILE...
// Plays the files through the player core without windows: the files stand in for the media
// browser's list, the first is selected and the play command issued. Prints "ev ID VALUE FLAG" for
// every event of the event bus and "msg N TEXT" for every numbered message. Exits 0 when the play
// state returns to stopped (or after S seconds, with a stop), 1 after an error message or when
// nothing could be played, 2 on bad arguments. Sound goes where PLATFORM_AUDIO says; plug-ins are
// taken from the installation folder (PLATFORM_INSTALL_DIR).
#include "player/core/DlgError.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/MediaSelectorInterface.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "player/core/PlayerTypes.h"
#include "player/core/ReadAheadReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The list-only browser: the files in the order given, the first one current.
class FileListBrowser : public MediaSelectorInterface {
public:
    explicit FileListBrowser(QStringList files)
        : files_(std::move(files))
    {
    }
    int currentPlayableIndex() override { return files_.isEmpty() ? -1 : 0; }
    bool collectFilePaths(QStringList& files) override
    {
        files = files_;
        return !files_.isEmpty();
    }
    void setLoading(bool loading) override { loading_ = loading; }
    bool isLoading() const override { return loading_; }
    void resetFocus() override { }
    void setColumnButtonsVisible(bool) override { }
    void clearViewCaches() override { }
    void reselectCurrentItem() override { }

private:
    QStringList files_;
    bool loading_ = false;
};

QString messageText(int n)
{
    switch (n) {
    case DlgError::NotEnoughMemory:
        return QStringLiteral("Not enough memory!");
    case DlgError::UnableToPlay:
        return QStringLiteral("Unable to play");
    case DlgError::UnableToOpenAudio:
        return QStringLiteral("Unable to open audio device");
    case DlgError::UnableToFind:
        return QStringLiteral("<p>Unable to find<br>%1");
    case DlgError::NoDecoder:
        return QStringLiteral("<p>No appropriate decoder for<br>%1");
    default:
        return QStringLiteral("message %1").arg(n);
    }
}

class PrintingPresenter : public DlgErrorPresenter {
public:
    bool sawError = false;
    void showError(int n) override { print(n, messageText(n)); }
    void showErrorArg(int n, const QString& argument) override { print(n, messageText(n).arg(argument)); }
    void showWarning(const QString& caption, int n, QWidget*) override
    {
        print(n, caption + QStringLiteral(": ") + messageText(n));
    }

private:
    void print(int n, const QString& text)
    {
        sawError = true;
        std::printf("msg %d %s\n", n, text.toUtf8().constData());
        std::fflush(stdout);
    }
};

int usage()
{
    std::fprintf(stderr, "usage: tunedeck-play [--order N] [--seconds S] FILE...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int order = PlayOrderNormal;
    int seconds = 0;
    QStringList files;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--order") && i + 1 < args.size()) {
            order = args[++i].toInt(&ok);
            ok = ok && order >= 0 && order < PlayOrderCount;
        } else if (args[i] == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = args[++i].toInt(&ok);
            ok = ok && seconds > 0;
        } else if (args[i].startsWith(QLatin1String("--"))) {
            ok = false;
        } else {
            files << QFileInfo(args[i]).absoluteFilePath();
        }
        if (!ok)
            return usage();
    }
    if (files.isEmpty())
        return usage();

    PrintingPresenter presenter;
    DlgError::setPresenter(&presenter);
    auto global = std::make_unique<GlobalObj>();
    gGlobal = global.get();
    global->setEventMsg(std::make_unique<EventMsg>());
    global->setPluginManager(std::make_unique<PluginManager>());
    global->setPlayQueue(std::make_unique<PlayQueue>());
    global->setFileReader(std::make_unique<FileReader>());
    global->playOrderMode = order;
    FileListBrowser browser(files);
    global->mediaSelector = &browser;

    int exitCode = 0;
    bool started = false;
    QObject::connect(global->eventMsg(), &EventMsg::sigEvent, &app, [&](int id, int value, int flag) {
        std::printf("ev %d %d %d\n", id, value, flag);
        std::fflush(stdout);
        if (id == EvPlayState && value == PlayStatePlaying)
            started = true;
        if (id == EvPlayState && value == PlayStateStopped)
            QTimer::singleShot(0, &app, [&] { app.exit(presenter.sawError ? 1 : 0); });
    });
    auto engine = std::make_unique<PlayControl>();
    global->playControl = engine.get();
    QObject::connect(global->eventMsg(), &EventMsg::sigEvent, engine.get(), &PlayControl::slotEventMsg);

    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, [&] { engine->control(CmdStop); });
    engine->control(CmdPlaySelection);
    if (started || global->playState != PlayStateStopped)
        exitCode = app.exec();
    else
        exitCode = 1;
    if (presenter.sawError)
        exitCode = 1;

    engine.reset();
    global->playControl = nullptr;
    global->mediaSelector = nullptr;
    gGlobal = nullptr;
    global.reset();
    DlgError::setPresenter(nullptr);
    return exitCode;
}
