#include "reader/ui/ReaderApplication.h"

#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/TTVWindow.h"

#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/KeyCodes.h"
#include "reader/engine/state/EngineState.h"

#include "platform/Fonts.h"
#include "platform/LocalFiles.h"
#include "platform/MessageChannel.h"
#include "platform/MountWatcher.h"
#include "platform/widgets/MainWidget.h"

#include <QKeyEvent>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

int autoPlayRegionGrace = 0;

namespace {

// The handheld's key for the quick popup (F11 on a desktop keyboard).
constexpr int kQuickPopupKey = 0x103a;
constexpr int kImageViewPopupKind = 18;

// The signal handler only writes a byte here; the GUI thread reads it and acts.
int signalPipe[2] = { -1, -1 };

extern "C" void onTerminationSignal(int)
{
    const char byte = 1;
    if (signalPipe[0] >= 0)
        (void)!::write(signalPipe[0], &byte, 1);
}

} // namespace

bool regionChangeStopsAutoPlay(bool autoPlayRunning, int& grace)
{
    if (!autoPlayRunning) {
        grace = 0;
        return false;
    }
    if (grace > 0)
        --grace;
    return grace == 0;
}

ReaderApplication::ReaderApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    platform::installFontSubstitutions();
    // A file-size limit makes a write fail (and the file it replaces stay) instead of ending the
    // program.
    platform::ignoreFileSizeSignal();
    // Every byte of the name is kept: a Shift_JIS name from a card opens too.
    if (argc > 1 && argv[1])
        document_ = platform::decodeFileName(QByteArray(argv[1]));
    channel_ = new platform::MessageChannel(QLatin1String(kReaderChannel), this);
    connect(channel_, &platform::MessageChannel::receivedArgs, this,
        [this](const QString& message, const QVariantList& args) {
            if (message == QLatin1String(kSetDocumentMessage) && !args.isEmpty())
                emit documentHandedOver(args.first().toString());
        });
    mountWatcher_ = new platform::MountWatcher(this);
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        signalNotifier_ = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
        connect(signalNotifier_, &QSocketNotifier::activated, this, [this] {
            char byte = 0;
            (void)!::read(signalPipe[1], &byte, 1);
            emit terminationRequested();
        });
        struct sigaction action = {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    installEventFilter(this);
}

ReaderApplication::~ReaderApplication()
{
    if (!signalNotifier_)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    delete signalNotifier_;
    signalNotifier_ = nullptr;
    for (int& fd : signalPipe) {
        ::close(fd);
        fd = -1;
    }
}

void ReaderApplication::showMainWidget(QWidget* widget, bool noMaximize)
{
    platform::showAtDeviceSize(widget, noMaximize);
}

bool ReaderApplication::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!watched->isWidgetType() || key->isAutoRepeat())
            break;
        // Act once, on the first delivery (to the focus widget), not on the passes through its
        // parents.
        QWidget* focus = QApplication::focusWidget();
        if (focus ? watched != focus : !static_cast<QWidget*>(watched)->isWindow())
            break;
        if (engineKeyFromQt(key->key(), key->modifiers()) != kQuickPopupKey && key->key() != Qt::Key_F11)
            break;
        if (theViewState && theViewState->imageViewMode) {
            showViewerPopup(kImageViewPopupKind, false);
        } else if (mainWindow && theSettings && theSettings->fullScreen != 0 && !mainWindow->listMenuBar) {
            showViewerPopup(0, false);
        }
        break;
    }
    case QEvent::Show:
    case QEvent::Hide: {
        // A window appearing or going away changes what is visible of the page: a region change.
        if (!watched->isWidgetType())
            break;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || widget->windowType() == Qt::ToolTip || widget == mainWindow)
            break;
        if (regionChangeStopsAutoPlay(isAutoPlayRunning(), autoPlayRegionGrace))
            toggleAutoPlay();
        break;
    }
    default:
        break;
    }
    return QApplication::eventFilter(watched, event);
}
