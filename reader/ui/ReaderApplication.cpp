#include "reader/ui/ReaderApplication.h"

#include "reader/engine/EngineView.h"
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
#include "platform/widgets/TerminationSignals.h"

#include <QKeyEvent>
#include <QWidget>

int autoPlayRegionGrace = 0;

namespace {

// The handheld's key for the quick popup (F11 on a desktop keyboard).
constexpr int kQuickPopupKey = 0x103a;
constexpr int kImageViewPopupKind = 18;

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
    terminationSignals_ = new platform::TerminationSignals(this);
    connect(terminationSignals_, &platform::TerminationSignals::closeRequested, this,
        &ReaderApplication::terminationRequested);
    installEventFilter(this);
}

ReaderApplication::~ReaderApplication()
{
    // Its notifier goes while the event dispatcher, which the base destructor ends, still exists.
    delete terminationSignals_;
    terminationSignals_ = nullptr;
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
        if (viewState() && viewState()->imageViewMode) {
            showViewerPopup(kImageViewPopupKind, false);
        } else if (mainWindow && viewerSettings() && viewerSettings()->fullScreen != 0
            && !mainWindow->listMenuBar) {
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
