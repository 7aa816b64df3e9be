// The viewer frame: engine start, books, the page image and its painting, and the road of keys,
// presses and timer ticks into the engine.
#include "reader/ui/ViewFrame.h"

#include "reader/engine/EngineView.h"
#include "reader/engine/book/BookOpening.h"
#include "reader/ui/FrontEndBridgeImpl.h"
#include "reader/ui/MyScrollBar.h"
#include "reader/ui/library/PopupList.h"
#include "reader/ui/ReaderLog.h"

#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/KeyCodes.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"

#include "platform/Fonts.h"
#include "platform/LocalFiles.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QTransform>
#include <QWheelEvent>

#include <cstdlib>
#include <cstring>

ViewerUiState& viewerUi()
{
    static ViewerUiState state;
    return state;
}

namespace {

ViewerHost defaultHost;
ViewerHost* installedHost = &defaultHost;

void engineKeyDefault(int key)
{
    engineKeyEvent(key);
}

EngineKeySink keySink = engineKeyDefault;
EnginePointerSink pointerSink = enginePointerEvent;

// The drawing context's damage hook: whatever the engine drew on the page image (a page, a line
// step, a tap, a timer tick, a selection, the position mark, an off-screen flush) is shown by the
// next paint.
void showChangedPage()
{
    if (viewerUi().viewFrame)
        viewerUi().viewFrame->update();
}

} // namespace

void setEngineInputSinks(EngineKeySink key, EnginePointerSink pointer)
{
    keySink = key ? key : engineKeyDefault;
    pointerSink = pointer ? pointer : enginePointerEvent;
}

ViewerHost& viewerHost()
{
    return *installedHost;
}

void setViewerHost(ViewerHost* host)
{
    installedHost = host ? host : &defaultHost;
}

QSize ViewFrame::pageSizeFor(QSize frameSize, int layoutMode)
{
    return isTurnedLayout(layoutMode) ? frameSize.transposed() : frameSize;
}

// A turned page is shown a quarter clockwise: page (px, py) lands on frame (H - 1 - py, px), where
// H is the page image's height (the frame's width).
QPoint ViewFrame::frameToPage(QPoint framePoint, QSize pageSize, int layoutMode)
{
    if (!isTurnedLayout(layoutMode))
        return framePoint;
    return QPoint(framePoint.y(), pageSize.height() - 1 - framePoint.x());
}

QPoint ViewFrame::pageToFrame(QPoint pagePoint, QSize pageSize, int layoutMode)
{
    if (!isTurnedLayout(layoutMode))
        return pagePoint;
    return QPoint(pageSize.height() - 1 - pagePoint.y(), pagePoint.x());
}

ViewFrame::ViewFrame(QWidget* parent)
    : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    watchedWindow_ = parent;
    if (parent)
        parent->installEventFilter(this);
    viewerUi().viewFrame = this;
    platform::installFontSubstitutions();
    initBookPaths();
    setFrontEndBridge(&frontEndBridgeImpl());
    currentDrawContext()->setDamageHook(showChangedPage);
    engineStarted_ = engineStart();
    if (!engineStarted_)
        showWarning(QStringLiteral("メモリを確保できません。"));
    scrollBar_ = new MyScrollBar(this);
    viewScrollBar = scrollBar_;
    scrollBar_->hide();
    syncPageImage();
}

ViewFrame::~ViewFrame()
{
    if (watchedWindow_)
        watchedWindow_->removeEventFilter(this);
    closeActivePopup();
    closeDocument();
    if (engineTimerId_)
        killTimer(engineTimerId_);
    if (viewerUi().longPressTimer)
        killTimer(viewerUi().longPressTimer);
    viewerUi().longPressTimer = 0;
    // The engine drew on this frame's page image and reached the front end through this frame:
    // both end with it.
    engineStop();
    currentDrawContext()->setDevice(nullptr);
    currentDrawContext()->setDamageHook(nullptr);
    setFrontEndBridge(nullptr);
    viewScrollBar = nullptr;
    viewerUi().viewFrame = nullptr;
}

int ViewFrame::currentLayoutMode() const
{
    return viewerSettings() ? viewerSettings()->layoutMode : 0;
}

void ViewFrame::syncPageImage()
{
    const QSize wanted = pageSizeFor(size(), currentLayoutMode()).expandedTo(QSize(1, 1));
    setViewSize(wanted.width(), wanted.height());
    if (page_.size() == wanted && currentDrawContext()->device() == &page_)
        return;
    // Any painter the drawing context holds on the old image ends before the image changes.
    currentDrawContext()->setDevice(nullptr);
    if (page_.size() != wanted) {
        page_ = QImage(wanted, QImage::Format_RGB32);
        page_.fill(rgbToColor(engineView().currentBackgroundColour));
    }
    currentDrawContext()->setDevice(&page_);
}

bool ViewFrame::followLayoutMode()
{
    const QSize wanted = pageSizeFor(size(), currentLayoutMode()).expandedTo(QSize(1, 1));
    if (page_.size() == wanted)
        return false;
    syncPageImage();
    update();
    return true;
}

QImage ViewFrame::shownPage() const
{
    if (!isTurnedLayout(currentLayoutMode()))
        return page_;
    return page_.transformed(QTransform().rotate(90));
}

bool ViewFrame::openDocument(const QString& path)
{
    syncPageImage();
    viewerUi().keyInputBlocked = 0;
    rangeSetUpPending = 1;
    if (documentOpen_)
        closeDocument();
    if (!engineStarted_ || !viewerSettings())
        return false;
    // Character fonts an earlier structured book extracted are not this book's.
    removeExternalCharFontFiles();
    const QByteArray local = platform::encodeFileName(path);
    page_.fill(rgbToColor(engineView().currentBackgroundColour));
    if (!engineOpenBook(local.constData())) {
        closeStructuredBookIfOpen();
        scrollBar_->hide();
        update();
        return false;
    }
    documentOpen_ = true;
    // Opening reads the text but draws nothing: the first page is drawn here, which also fills
    // the line table that later exposed-region paints redraw from.
    redrawPage(0);
    scrollBar_->setUpRange();
    scrollBar_->markForRefresh();
    scrollBar_->refresh();
    if (openBook().showsBook() && engineView().pageIndicatorTotal > 0)
        scrollBar_->setPosition(engineView().pageIndicatorPosition);
    update();
    return true;
}

void ViewFrame::closeDocument()
{
    closeActivePopup();
    // Only a book that is open is closed (and its position saved): closing twice would save
    // twice.
    if (documentOpen_ && viewerSettings())
        closeBook();
    documentOpen_ = false;
    if (scrollBar_)
        scrollBar_->hide();
    if (!page_.isNull()) {
        currentDrawContext()->end(true);
        page_.fill(rgbToColor(engineView().currentBackgroundColour));
    }
    update();
}

QString ViewFrame::bookPathIfOpen() const
{
    if (!documentOpen_ || !viewerSettings())
        return QString();
    return platform::decodeFileName(QByteArray(viewerSettings()->bookPath,
        static_cast<int>(strnlen(viewerSettings()->bookPath, sizeof viewerSettings()->bookPath))));
}

QString ViewFrame::recordedBookPath() const
{
    if (!viewerSettings())
        return QString();
    const QString path = platform::decodeFileName(QByteArray(viewerSettings()->bookPath,
        static_cast<int>(strnlen(viewerSettings()->bookPath, sizeof viewerSettings()->bookPath))));
    // A folder (final '/') is where the list was left, not a book.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return QString();
    return path;
}

bool ViewFrame::closeBookIfGone()
{
    const QString path = bookPathIfOpen();
    if (path.isEmpty()
        || platform::fileStatus(platform::encodeFileName(path).constData()).kind
            != platform::FileKind::Missing)
        return false;
    returnToBookList();
    return true;
}

int ViewFrame::startEngineTimer(int intervalMs, void (*callback)())
{
    if (engineTimerId_)
        killTimer(engineTimerId_);
    engineTimerId_ = startTimer(intervalMs > 0 ? intervalMs : 1);
    engineTimerCallback_ = engineTimerId_ ? callback : nullptr;
    return engineTimerId_;
}

void ViewFrame::stopEngineTimer(int timerId)
{
    if (timerId == 0 || timerId != engineTimerId_)
        return;
    killTimer(engineTimerId_);
    engineTimerId_ = 0;
    engineTimerCallback_ = nullptr;
}

void ViewFrame::suspendRendering()
{
    stopPageRendering();
    currentDrawContext()->releaseOffscreen();
}

void ViewFrame::paintEvent(QPaintEvent* e)
{
    // Everything drawn so far is shown now: the next change of the page asks for a paint again.
    currentDrawContext()->acknowledgeDamage();
    const QRect placed(mapTo(window(), QPoint(0, 0)), size());
    if (placed != loggedPlacement_) {
        loggedPlacement_ = placed;
        qCDebug(lcReader, "frame=%dx%d+%d+%d", placed.width(), placed.height(), placed.x(), placed.y());
    }
    QPainter painter(this);
    drawContents(painter, e->rect());
}

void ViewFrame::drawContents(QPainter& painter, const QRect& frameRect)
{
    // The engine draws on the persistent page image whenever the page changes; a paint only shows
    // that image. Drawing the exposed lines again on every paint would draw antialiased ruby over
    // itself until it smears.
    viewerUi().pageReady = 0;
    if (!viewerHost().isFullScreenPending() && !viewerUi().redrawPending && !viewerUi().popupShown
        && engineStarted_) {
        viewerUi().painting = 1;
        viewerUi().pageReady = 1;
        if (viewerSettings() && viewerSettings()->scrollBarShown && scrollBar_->isVisible())
            scrollBar_->update();
        viewerUi().painting = 0;
    }
    if (isTurnedLayout(currentLayoutMode())) {
        // Page (px, py) lands on frame (H - 1 - py, px) (H: the page image's height, the frame's
        // width); only the exposed part is drawn, without turning a copy of the whole page.
        const QRect pageRect(frameRect.y(), page_.height() - frameRect.x() - frameRect.width(),
            frameRect.height(), frameRect.width());
        painter.setClipRect(frameRect);
        painter.translate(page_.height(), 0);
        painter.rotate(90);
        painter.drawImage(pageRect.topLeft(), page_, pageRect);
    } else {
        painter.drawImage(frameRect, page_, frameRect);
    }
}

void ViewFrame::resizeEvent(QResizeEvent* e)
{
    closeActivePopup();
    QFrame::resizeEvent(e);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        viewerUi().screenWidth = screen->size().width();
        viewerUi().screenHeight = screen->size().height();
    }
    viewerUi().fullScreenRestoreArmed = 1;
    if (scrollBar_)
        scrollBar_->markForRefresh();
    syncPageImage();
    if (engineStarted_ && viewerSettings()) {
        recomputeLayoutMetrics();
        // The page image may be new: lay the page out again for the new size.
        if (documentOpen_)
            redrawPage(0);
    }
}

void ViewFrame::passPointer(QPoint framePoint, int kind)
{
    const QPoint p = frameToPage(framePoint, page_.size(), currentLayoutMode());
    pointerSink(p.x(), p.y(), kind);
}

void ViewFrame::mousePressEvent(QMouseEvent* e)
{
    pressActive_ = true;
    if (noPressAction())
        pressConsumed_ = true;
    if (pressConsumed_ || !viewerUi().pageReady)
        return;
    if (!viewerUi().longPressTimer)
        viewerUi().longPressTimer = startTimer(kLongPressMs);
    viewerUi().pressPoint = e->position().toPoint();
    passPointer(viewerUi().pressPoint, 0);
}

void ViewFrame::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint point = e->position().toPoint();
    if (viewerUi().longPressTimer) {
        const QPoint moved = point - viewerUi().pressPoint;
        if (std::abs(moved.x()) >= kLongPressSlopPx || std::abs(moved.y()) >= kLongPressSlopPx) {
            killTimer(viewerUi().longPressTimer);
            viewerUi().longPressTimer = 0;
        }
    }
    passPointer(point, 1);
}

void ViewFrame::mouseReleaseEvent(QMouseEvent* e)
{
    if (viewerUi().longPressTimer) {
        killTimer(viewerUi().longPressTimer);
        viewerUi().longPressTimer = 0;
    }
    pressActive_ = false;
    if (pressConsumed_) {
        pressConsumed_ = false;
        return;
    }
    if (viewerUi().pageReady)
        passPointer(e->position().toPoint(), 2);
}

void ViewFrame::keyPressEvent(QKeyEvent* e)
{
    if (viewerUi().keyInputBlocked || pressActive_)
        return;
    const int key = engineKeyFromQt(e->key(), e->modifiers());
    if (key == 0) {
        e->ignore();
        return;
    }
    keySink(key);
    if ((key != kKeyFontSmaller && key != kKeyFontLarger) || !viewerSettings() || !viewState()
        || viewState()->bookInfoMode)
        return;
    const int before = viewerSettings()->fontSize;
    stepFontSize(key == kKeyFontSmaller ? 1 : 2);
    if (viewerSettings()->fontSize != before) {
        structured().applyFontAttributes(1);
        recomputeLayoutMetrics();
        redrawPage(0);
    }
}

void ViewFrame::wheelEvent(QWheelEvent* e)
{
    // Like a key, the wheel waits while a button is down or the engine pumps events.
    if (viewerUi().keyInputBlocked || pressActive_ || !documentOpen_) {
        e->ignore();
        return;
    }
    const int delta = e->angleDelta().y();
    if (delta == 0) {
        e->ignore();
        return;
    }
    e->accept();
    // A fine-grained wheel sends parts of a notch: a page turns for every whole notch, and
    // turning the other way starts counting afresh.
    if ((delta > 0) != (wheelRemainder_ > 0))
        wheelRemainder_ = 0;
    wheelRemainder_ += delta;
    while (std::abs(wheelRemainder_) >= kWheelNotch) {
        // Rolled away from the reader: back; towards the reader: forward.
        const bool back = wheelRemainder_ > 0;
        wheelRemainder_ += back ? -kWheelNotch : kWheelNotch;
        engineCommand(back ? cmdPageBack : cmdPageForward);
        if (!documentOpen_)
            break;
    }
}

void ViewFrame::keyReleaseEvent(QKeyEvent*) { }

void ViewFrame::focusOutEvent(QFocusEvent*)
{
    viewerUi().keyInputBlocked = 0;
}

void ViewFrame::timerEvent(QTimerEvent* e)
{
    if (viewerUi().longPressTimer && e->timerId() == viewerUi().longPressTimer) {
        killTimer(viewerUi().longPressTimer);
        viewerUi().longPressTimer = 0;
        pressActive_ = false;
        bool linkFollowed = false;
        if (!followLinkAtPress(&linkFollowed))
            showViewerPopup(popupMenuKind(), true);
        // A link followed by the long press has acted: its release is no tap as well, which
        // would carry out the action a second time (a started animation stopped again).
        if (linkFollowed)
            pressConsumed_ = true;
        return;
    }
    if (engineTimerId_ && e->timerId() == engineTimerId_) {
        if (engineTimerCallback_ && !viewerUi().redrawPending && !viewerUi().painting)
            engineTimerCallback_();
        return;
    }
    QFrame::timerEvent(e);
}

bool ViewFrame::eventFilter(QObject* watched, QEvent* e)
{
    if (watchedWindow_ && watched == watchedWindow_) {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (isVisible()) {
                event(e);
                return true;
            }
            break;
        case QEvent::FocusOut:
            if (isAutoPlayRunning())
                toggleAutoPlay();
            break;
        case QEvent::WindowDeactivate:
            if (!viewerUi().redrawPending && viewerSettings()) {
                if (viewerSettings()->fullScreen) {
                    suspendRendering();
                    viewerUi().fullScreenSuspended = 1;
                } else if (!QApplication::activeModalWidget()) {
                    suspendRendering();
                }
            }
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, e);
}

bool ViewFrame::event(QEvent* e)
{
    if (e->type() == QEvent::WindowDeactivate && viewerSettings() && viewerSettings()->fullScreen
        && !QApplication::activeModalWidget() && !viewerUi().redrawPending) {
        suspendRendering();
        viewerUi().fullScreenSuspended = 1;
    }
    return QFrame::event(e);
}

void ViewFrame::customEvent(QEvent* e)
{
    if (e->type() == static_cast<QEvent::Type>(kRedrawEventType)) {
        if (viewerUi().redrawPending) {
            viewerUi().redrawPending = 0;
            repaint();
        }
        return;
    }
    if (e->type() == static_cast<QEvent::Type>(kPopupChoiceEventType)) {
        const int index = static_cast<PopupChoiceEvent*>(e)->index();
        // The list's own repaint and close go first, so the command runs on a settled screen.
        QCoreApplication::sendPostedEvents();
        dispatchPopupChoice(index);
        return;
    }
    QFrame::customEvent(e);
}
