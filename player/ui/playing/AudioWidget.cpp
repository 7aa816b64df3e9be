// The playing view's drawing, events, taps and keys.
#include "player/ui/playing/AudioWidget.h"

#include "player/ui/dialogs/DlgComment.h"
#include "player/ui/playing/PlayingSkin.h"

#include "player/core/DialogOpenScope.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"
#include "player/core/PlayerLog.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/TuneDeckSkin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <QTimerEvent>

using playing::shownTotal;

// Keeps the playing view as a picture in a back buffer that the skin draws into, and copies that
// picture to the screen. Player events, timers and taps redraw single elements, collect the
// changed areas in a region and hand it to repaintRegion(). A resize or refreshAll() just marks
// the buffer stale, and the next paintEvent() has drawAll() rebuild it. Next titles and delayed
// effect pictures wait for slotDelayDraw(), which is steered by two pending flags. Skin and queue
// are looked up again on each call because either can be absent.
AudioWidget::AudioWidget(GlobalObj& global, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , global_(&global)
    , ownPictures_(global)
    , keys_(ViewPlaying, [this](int command) { playing::sendCommand(*global_, command); })
{
    keys_.setHandler(ActionBackToList, [this] { backToList(); });
    setObjectName(QStringLiteral("AudioWidget"));
    // Qt no longer clears the widget before a paint, so paintEvent() has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    updateLayout();
    drawAll();
}

AudioWidget::~AudioWidget()
{
    // Another view may have been recorded in the meantime; its pointer must survive this one's
    // end.
    if (global_->audioWidget == this)
        global_->audioWidget = nullptr;
}

bool AudioWidget::drawingSuspended() const
{
    // Events that arrive while the flag is up are dropped, not queued, so the view needs a full
    // draw afterwards to be current.
    return global_->fullscreenFlag != 0;
}

bool AudioWidget::currentInLibrary() const
{
    const PlayQueue* q = playing::queue(*global_);
    return q && global_->isLibraryTune(q->currentPath);
}

// scrollInterval_ is handed to the skin here, and drawAll() and the tune change pass it to
// setScrollTimer() afterwards; keep that order.
void AudioWidget::drawMediaInfo(QRegion& region)
{
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* q = playing::queue(*global_);
    if (!skin || !q)
        return;
    MusicInfo* music = global_->attrStore().get(q->currentPath);
    skin->drawMediaInfo(
        &backBuffer_, 0, q->mediaInfo, q->codecInfo, scrollInterval_, region, music, currentInLibrary());
}

void AudioWidget::drawEffect(const QImage& image, QRegion& region)
{
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* q = playing::queue(*global_);
    if (!skin || !q)
        return;
    // The skin is given the address of this member because the caller's image may be a local, as
    // in slotDelayDraw(), that is gone soon after the call.
    shownEffect_ = image;
    skin->drawEffectImage(&backBuffer_, 0, &shownEffect_, region, q->mediaInfo);
}

void AudioWidget::updateLayout()
{
    const int scale = global_ ? global_->resolutionScale : 2;
    layout_ = PlayingLayout::choose(size(), window()->size(), scale);
}

// Takes a region in buffer coordinates. On a scaled view each rectangle is mapped to view
// coordinates first. repaint() paints at once instead of waiting for the event loop, so the buffer
// must be finished before this is called.
void AudioWidget::repaintRegion(const QRegion& region)
{
    if (region.isEmpty())
        return;
    if (layout_.isDirect()) {
        repaint(region);
        return;
    }
    QRegion shown;
    for (const QRect& rect : region)
        shown += layout_.toView(rect);
    if (!shown.isEmpty())
        repaint(shown);
}

void AudioWidget::drawAll()
{
    const QSize bufferSize = layout_.buffer();
    // The pixmap is replaced only when the size differs; otherwise the old one is drawn over. An
    // empty size leaves a null pixmap, which the event and timer handlers take as nothing to draw
    // on.
    if (backBuffer_.size() != bufferSize)
        backBuffer_ = bufferSize.width() > 0 && bufferSize.height() > 0 ? QPixmap(bufferSize) : QPixmap();
    if (backBuffer_.isNull() || drawingSuspended())
        return;
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* q = playing::queue(*global_);
    if (!skin || !q) {
        backBuffer_.fill(palette().window().color());
        return;
    }
    skin->drawBackground(&backBuffer_, 0);
    QRegion region;
    skin->drawPlayMode(&backBuffer_, 0, global_->playState, global_->playOrderMode, region);
    drawMediaInfo(region);
    scheduleNextTitleDraw();
    setScrollTimer(scrollInterval_);
    skin->drawPlayTime(&backBuffer_, 0, shownTotal(*q), q->elapsed, region);
    skin->drawPlayIndex(&backBuffer_, 0, q->count(), q->currentIndex(), region);
    // Three cases for the effect picture. With effects off, the delayed draw fetches the
    // substitute picture. With effects on and effectRefresh_ clear, the current picture is
    // forgotten and the delayed draw fetches one. With effectRefresh_ set, the picture is fetched
    // and drawn right here.
    if (!global_->effectOn) {
        scheduleEffectDraw();
    } else if (!effectRefresh_) {
        if (EffectPictureSource* pictures = playing::effectPictures(ownPictures_))
            pictures->forgetCurrent();
        scheduleEffectDraw();
    } else {
        // The request is used up, so later full draws take the delayed way again. Clearing
        // effectPending_ keeps a timer that is already running from drawing the picture a second
        // time.
        effectRefresh_ = false;
        effectPending_ = false;
        if (EffectPictureSource* pictures = playing::effectPictures(ownPictures_)) {
            const QImage image = pictures->imageAt(q->elapsed, true);
            if (!image.isNull())
                drawEffect(image, region);
        }
    }
    // The paint that follows a full draw copies its own rectangle.
}

// Clearing needsFullDraw_ spares the next paint a second full draw, and clearing effectRefresh_
// sends the effect picture through the delayed draw. This fills the buffer but asks for no
// repaint.
void AudioWidget::drawNow()
{
    needsFullDraw_ = false;
    effectRefresh_ = false;
    drawAll();
}

// Nothing is drawn here. Qt merges update() requests, so several calls before the next paint cost
// one full draw.
void AudioWidget::refreshAll()
{
    needsFullDraw_ = true;
    effectRefresh_ = true;
    update();
}

// The flag has to be set along with the release, since paintEvent() gets a new buffer only through
// drawAll(). Until then the null buffer makes events and timers pass without drawing.
void AudioWidget::releaseBuffer()
{
    needsFullDraw_ = true;
    backBuffer_ = QPixmap();
    shownEffect_ = QImage();
}

void AudioWidget::updateDisplay(bool, bool resetNextTitles)
{
    // Without a buffer the reset is skipped as well.
    if (backBuffer_.isNull())
        return;
    if (resetNextTitles) {
        if (PlayQueue* q = playing::queue(*global_))
            q->markedLine = 0;
        global_->smartPlay.upcomingTitles.clear();
    }
    scheduleNextTitleDraw();
}

// Every call starts a timer of its own, but both kinds end in slotDelayDraw(), which serves both
// flags. The first to fire does the waiting work and later ones find nothing pending. A picture
// may therefore be drawn sooner than 100 ms after its request, on a timer started for the titles.
void AudioWidget::scheduleEffectDraw()
{
    effectPending_ = true;
    QTimer::singleShot(DelayedDrawMs, this, &AudioWidget::slotDelayDraw);
}

void AudioWidget::scheduleNextTitleDraw()
{
    nextTitlePending_ = true;
    QTimer::singleShot(DelayedDrawMs, this, &AudioWidget::slotDelayDraw);
}

// The old timer is killed even when the new interval is 0, so at most one runs and a stopped
// player ends the scrolling. Qt gives no running timer the id 0, which is why 0 can mean none.
void AudioWidget::setScrollTimer(int interval)
{
    if (global_->playState == PlayStateStopped)
        interval = 0;
    if (scrollTimerId_ != 0) {
        killTimer(scrollTimerId_);
        scrollTimerId_ = 0;
    }
    if (interval > 0)
        scrollTimerId_ = startTimer(interval);
}

QStringList AudioWidget::upcomingTitleList(PlayQueue* queue)
{
    if (!queue)
        return {};
    QStringList titles = queue->upcomingTitles();
    global_->smartPlay.upcomingTitles = titles;
    return titles;
}

void AudioWidget::slotDelayDraw()
{
    // Returning here leaves the pending flags set, so a later timer can still do the work.
    if (drawingSuspended() || !isVisible() || backBuffer_.isNull())
        return;
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* q = playing::queue(*global_);
    if (!skin || !q)
        return;
    QRegion region;
    if (effectPending_) {
        effectPending_ = false;
        QImage image;
        if (EffectPictureSource* pictures = playing::effectPictures(ownPictures_))
            image = global_->effectOn ? pictures->imageAt(q->elapsed, false) : pictures->noEffectImage();
        // A null picture leaves the one already in the buffer untouched.
        if (!image.isNull())
            drawEffect(image, region);
    }
    if (nextTitlePending_) {
        nextTitlePending_ = false;
        q->lastFileIsNext = global_->smartPlay.isLastFileNext(global_->playState == PlayStateStopped);
        const QStringList titles = upcomingTitleList(q);
        skin->drawNextFile(
            &backBuffer_, 0, region, titles, global_->nextTitleOn, global_->isRandomMode(), q->markedLine);
    }
    repaintRegion(region);
}

void AudioWidget::slotEventMsg(int id, int value, int flag)
{
    if (drawingSuspended() || !isVisible())
        return;
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* q = playing::queue(*global_);
    // When a full draw is pending, the next paint renders everything from the current state, so
    // drawing one element now would be wasted. The flag also covers a missing buffer, skin or
    // queue; each case must test it before using skin or q.
    const bool skipped = backBuffer_.isNull() || needsFullDraw_ || !skin || !q;
    QRegion region;
    switch (id) {
    case EvPlayMode:
        if (skipped)
            return;
        skin->drawPlayIndex(&backBuffer_, 0, q->count(), q->currentIndex(), region);
        break;
    case EvTuneChanged:
        if (skipped) {
            // Drops an effect draw requested before the change; the coming full draw decides about
            // the picture anew.
            effectPending_ = false;
            return;
        }
        drawMediaInfo(region);
        global_->smartPlay.upcomingTitles.clear();
        q->markedLine = 0;
        // The title lines are emptied at once so that the former tune's list does not linger; the
        // new titles follow with the delayed draw.
        skin->drawNextFile(
            &backBuffer_, 0, region, QStringList(), global_->nextTitleOn, global_->isRandomMode(), 0);
        scheduleNextTitleDraw();
        if (global_->effectOn) {
            // The null picture replaces the former tune's in shownEffect_ right away, and the new
            // one comes with the delayed draw.
            drawEffect(QImage(), region);
            scheduleEffectDraw();
        }
        skin->drawPlayIndex(&backBuffer_, 0, q->count(), q->currentIndex(), region);
        skin->drawPlayTime(&backBuffer_, 0, shownTotal(*q), 0, region);
        repaintRegion(region);
        setScrollTimer(scrollInterval_);
        return;
    case EvPlayState:
        if (skipped)
            return;
        skin->drawPlayMode(&backBuffer_, 0, global_->playState, global_->playOrderMode, region);
        if (global_->playState == PlayStateStopped)
            skin->drawPlayTime(&backBuffer_, 0, shownTotal(*q), 0, region);
        setScrollTimer(scrollInterval_);
        break;
    case EvPlayTime:
        if (skipped)
            return;
        // The flag decides what value means. Nonzero, it is the elapsed time, shown against the
        // tune's total; zero, it is itself the total, shown with an elapsed time of 0.
        if (flag)
            skin->drawPlayTime(&backBuffer_, 0, shownTotal(*q), value, region);
        else
            skin->drawPlayTime(&backBuffer_, 0, value, 0, region);
        // The picture is chosen by elapsed time, so each time event asks for it again.
        if (global_->effectOn)
            scheduleEffectDraw();
        break;
    default:
        return;
    }
    repaintRegion(region);
}

void AudioWidget::slotDelayCloseFullscreen()
{
    // Checked again because this runs from a timer, and the flag may have been lowered since. It
    // is lowered before the event goes out, as slotEventMsg() ignores events while it is up.
    if (global_->fullscreenFlag) {
        global_->fullscreenFlag = 0;
        if (global_->eventMsg())
            global_->eventMsg()->sendEvent(EvFullscreen, 0, 0);
    }
}

void AudioWidget::showEvent(QShowEvent* event)
{
    // A key held down while the view appears is released here without having been pressed here.
    // That release must not trigger an action; a press in this view clears the flag.
    ignoreNextRelease_ = true;
    QWidget::showEvent(event);
}

void AudioWidget::paintEvent(QPaintEvent* event)
{
    if (needsFullDraw_) {
        drawAll();
        needsFullDraw_ = false;
    }
    QPainter painter(this);
    if (backBuffer_.isNull()) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    if (layout_.isDirect()) {
        // View and buffer share coordinates here, so the exposed rectangle alone is copied.
        painter.drawPixmap(event->rect(), backBuffer_, event->rect());
        return;
    }
    // The buffer scaled into its target; around it the buffer's edge rows and columns are
    // stretched, so that the background runs on to the view's edges.
    const QRect target = layout_.target();
    const int w = backBuffer_.width();
    const int h = backBuffer_.height();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(
        QRect(0, target.top(), target.left(), target.height()), backBuffer_, QRect(0, 0, 1, h));
    // QRect::right() is the last column inside, hence the +1 and -1. In a view 600 wide with a
    // target from 60 to 539, the strip starts at 540 and is 600 - 539 - 1 = 60 wide.
    painter.drawPixmap(QRect(target.right() + 1, target.top(), width() - target.right() - 1, target.height()),
        backBuffer_, QRect(w - 1, 0, 1, h));
    // The top and bottom strips span the whole width of the view and so fill the corners too.
    painter.drawPixmap(QRect(0, 0, width(), target.top()), backBuffer_, QRect(0, 0, w, 1));
    painter.drawPixmap(QRect(0, target.bottom() + 1, width(), height() - target.bottom() - 1), backBuffer_,
        QRect(0, h - 1, w, 1));
    painter.drawPixmap(target, backBuffer_, backBuffer_.rect());
}

void AudioWidget::resizeEvent(QResizeEvent* event)
{
    needsFullDraw_ = true;
    // updateLayout() reads the resolution scale, so the scale is brought up to date first, and the
    // skin then gets the sizes of the new layout. The buffer itself is replaced at the next paint.
    global_->initScreenScale();
    updateLayout();
    if (TuneDeckSkin* skin = playing::skin(*global_))
        skin->setWindowRect(0, layout_.buffer(), layout_.screen());
    // Full screen is ended from the event loop, after this handler has returned, rather than in
    // the middle of the resize.
    if (global_->fullscreenFlag)
        QTimer::singleShot(0, this, &AudioWidget::slotDelayCloseFullscreen);
    QWidget::resizeEvent(event);
}

// Serves presses and drags, with the point in buffer coordinates. Touching a button just records
// it for the release to act on; the progress bar is the exception and seeks immediately, so a drag
// along it sends a seek for each move.
void AudioWidget::pressAt(const QPoint& point)
{
    TuneDeckSkin* skin = playing::skin(*global_);
    if (!skin)
        return;
    const int id = skin->getButton(0, point);
    if (id < 0)
        return; // a drag off every button keeps the last button touched
    pressedButton_ = id;
    if (id != ButtonProgress)
        return;
    const int thousandths = skin->getProgressPos(0, point);
    const PlayQueue* q = playing::queue(*global_);
    // A tune without a known length has no position to go to.
    if (thousandths < 0 || !q || q->length <= 0)
        return;
    // The position is a share of the length in thousandths: 250 of a length of 200000 gives 50000.
    // The product is formed in 64 bits because 1000 times 3000000 would not fit in 32.
    playing::sendCommand(
        *global_, CmdSeek, static_cast<int>(static_cast<long long>(thousandths) * q->length / 1000));
    seekSent_ = true;
}

void AudioWidget::mousePressEvent(QMouseEvent* event)
{
    seekSent_ = false;
    pressAt(layout_.toBuffer(event->position()));
}

void AudioWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return; // only a drag acts; plain tracking moves do not
    pressAt(layout_.toBuffer(event->position()));
}

void AudioWidget::mouseReleaseEvent(QMouseEvent*)
{
    const int id = pressedButton_;
    // Reset before acting, because the comment dialog runs its own event loop while this handler
    // is still active.
    pressedButton_ = -1;
    // A drag that seeked and wandered off the bar still ends its seek, and does nothing else.
    if (seekSent_) {
        seekSent_ = false;
        playing::sendCommand(*global_, CmdEndSeek);
        return;
    }
    // Reached when the bar was touched but no seek went out, as with a tune of unknown length.
    if (id == ButtonProgress)
        playing::sendCommand(*global_, CmdEndSeek);
    else if (id == ButtonComment)
        openCommentDialog();
    else if (id >= ButtonNextTitle0 && id <= ButtonNextTitle2)
        pickNextTitle(id - ButtonNextTitle0);
    else if (id >= ButtonRateFirst && id <= ButtonRateLast)
        cycleRate();
    else if (id == ButtonEffect)
        openFullscreen();
}

void AudioWidget::openFullscreen()
{
    // The main window shows the full-screen view when the flag is raised; a tap or Escape there
    // lowers it again.
    if (global_->eventMsg() && !global_->fullscreenFlag)
        global_->eventMsg()->setFullscreen(1);
}

// Needs a queue. Both callers make sure of it through currentInLibrary(), which is false without
// one. After set() the record is fetched again, so that callers edit what the store hands out and
// not the temporary.
MusicInfo* AudioWidget::attributesForEdit()
{
    const QString path = playing::queue(*global_)->currentPath;
    TuneAttrStore& store = global_->attrStore();
    if (!store.get(path))
        store.set(path, MusicInfo());
    return store.get(path);
}

void AudioWidget::openCommentDialog()
{
    if (!currentInLibrary())
        return;
    MusicInfo* music = attributesForEdit();
    const PlayQueue* q = playing::queue(*global_);
    MediaInfo info;
    info.fileInfo = q->currentFile;
    info.playTime = -1;
    info.track = -1;
    info.isFolder = q->currentFile.isDir();
    global_->libraryServices().fillMediaInfo(info, false);
    {
        // The inner block ends the dialog and its DialogOpenScope before the view is redrawn.
        DlgComment dialog(info, music, global_->resolutionScale, this);
        DialogOpenScope dialogOpen(global_);
        dialog.exec();
    }
    QRegion region;
    // The current path is looked up afresh, so this draws the right tune even if playback moved on
    // while the dialog was open.
    drawMediaInfo(region);
    repaintRegion(region);
}

void AudioWidget::pickNextTitle(int line)
{
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* q = playing::queue(*global_);
    // A negative index marks a line that cannot be picked, and picking works in random order
    // alone. The skin is tested first because the index is read from it.
    if (!skin || !q || skin->nextTitleIndex[line] < 0 || !global_->isRandomMode())
        return;
    // Must precede upcomingTitleList() below, so that the skin is given the list as it stands
    // after the pick.
    q->refreshUpcoming(line);
    QRegion region;
    drawMediaInfo(region);
    skin->setNextTitle(&backBuffer_, 0, region, upcomingTitleList(q), q->markedLine);
    repaintRegion(region);
}

// Whichever rate button was tapped, the rate goes up by one step; from MaxRate, or anything above
// it, it returns to 0.
void AudioWidget::cycleRate()
{
    if (!currentInLibrary())
        return;
    MusicInfo* music = attributesForEdit();
    music->rate = music->rate >= TuneAttrStore::MaxRate ? 0 : music->rate + 1;
    QRegion region;
    drawMediaInfo(region);
    repaintRegion(region);
}

void AudioWidget::keyPressEvent(QKeyEvent* event)
{
    // The release belonging to this press is meant for this view, so it must not be swallowed.
    ignoreNextRelease_ = false;
    if (!keys_.dispatch(event, true))
        QWidget::keyPressEvent(event);
}

void AudioWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (ignoreNextRelease_) {
        ignoreNextRelease_ = false;
        event->accept();
        return;
    }
    if (!keys_.dispatch(event, false))
        QWidget::keyReleaseEvent(event);
}

void AudioWidget::doAction(int action)
{
    keys_.run(action);
}

// The view number is changed before the event goes out, so receivers already find the list as the
// current view. The stop is separate from that: it is sent even if the list was current already,
// unless listOverPlayback is set.
void AudioWidget::backToList()
{
    if (global_->currentView) {
        global_->currentView = 0;
        if (global_->eventMsg())
            global_->eventMsg()->sendEvent(EvView, 0, 0);
    }
    if (!global_->listOverPlayback)
        playing::sendCommand(*global_, CmdStop);
}

void AudioWidget::timerEvent(QTimerEvent* event)
{
    // An event left over from a replaced timer carries another id and is ignored.
    if (event->timerId() != scrollTimerId_ || backBuffer_.isNull())
        return;
    TuneDeckSkin* skin = playing::skin(*global_);
    if (!skin)
        return;
    QRegion region;
    skin->drawMediaInfoTimer(&backBuffer_, 0, region);
    repaintRegion(region);
}
