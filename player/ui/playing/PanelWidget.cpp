// The control strip's drawing, events and buttons.
#include "player/ui/playing/PanelWidget.h"

#include "player/ui/playing/AudioWidget.h"

#include "player/ui/playing/PlayingSkin.h"

#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"
#include "player/core/SystemHelpers.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/TuneDeckSkin.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <QTimerEvent>

using playing::shownTotal;

// Draws the strip through the current skin into backBuffer_ and copies that buffer to the screen.
// Player events redraw single elements, and the region the skin fills in says what to repaint;
// needsFullDraw_ marks the buffer as stale until the next paint rebuilds it with drawAll. A mouse
// press records the button, a single shot after the delay starts the repeat timer, and the release
// sends the command and clears the press. A second timer scrolls the tune texts. Every path looks
// the skin up afresh and copes with there being none.
PanelWidget::PanelWidget(GlobalObj& global, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , global_(&global)
{
    setObjectName(QStringLiteral("PanelWidget"));
    // Qt no longer clears the background for this widget, so paintEvent has to cover the whole
    // exposed area itself, even without a buffer.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Equal minimum and maximum fix the height: 50 pixels at scale 1, 100 at scale 2. A scale of 0
    // or less counts as 1.
    const int height = Height * (global_->resolutionScale > 0 ? global_->resolutionScale : 1);
    setMaximumSize(maximumWidth(), height);
    setMinimumSize(10, height);
    drawAll();
}

PanelWidget::~PanelWidget()
{
    stopRepeat();
}

// The orders form one cycle of seven. An unknown mode comes back unchanged, which releaseOn takes
// as nothing to do.
int PanelWidget::nextPlayOrder(int mode)
{
    switch (mode) {
    case PlayOrderNormal:
        return PlayOrderRepeatAll;
    case PlayOrderRepeatAll:
        return PlayOrderRandom;
    case PlayOrderRandom:
        return PlayOrderRandomRepeat;
    case PlayOrderRandomRepeat:
        return PlayOrderSingle;
    case PlayOrderSingle:
        return PlayOrderRepeatOne;
    case PlayOrderRepeatOne:
        return PlayOrderSmartplay;
    case PlayOrderSmartplay:
        return PlayOrderNormal;
    default:
        return mode;
    }
}

void PanelWidget::drawMediaInfo(QRegion& region)
{
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* q = playing::queue(*global_);
    if (!skin || !q)
        return;
    MusicInfo* music = global_->attrStore().get(q->currentPath);
    // No other code in this class changes scrollInterval_, so callers set the scroll timer from it
    // after this call, not before.
    skin->drawMediaInfo(&backBuffer_, 1, q->mediaInfo, q->codecInfo, scrollInterval_, region, music,
        global_->isLibraryTune(q->currentPath));
}

void PanelWidget::repaintRegion(const QRegion& region)
{
    if (!region.isEmpty())
        repaint(region);
}

void PanelWidget::drawAll()
{
    // The pixmap is replaced only when the size differs. An empty widget gets a null one, which
    // cannot be painted on, hence the return below.
    if (backBuffer_.size() != size())
        backBuffer_ = width() > 0 && height() > 0 ? QPixmap(size()) : QPixmap();
    if (backBuffer_.isNull())
        return;
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* q = playing::queue(*global_);
    if (!skin || !q) {
        backBuffer_.fill(palette().window().color());
        return;
    }
    // The background goes first because the other elements lie on it. The region is collected but
    // not used here: putting the buffer on the screen is left to paintEvent or redrawNow.
    skin->drawBackground(&backBuffer_, 1);
    QRegion region;
    skin->drawPlayMode(&backBuffer_, 1, global_->playState, global_->playOrderMode, region);
    for (int id = 0; id < ButtonCount; ++id)
        skin->drawButton(&backBuffer_, 1, id, false, region);
    drawMediaInfo(region);
    setScrollTimer(scrollInterval_);
    skin->drawPlayTime(&backBuffer_, 1, shownTotal(*q), q->elapsed, region);
    skin->drawPlayIndex(&backBuffer_, 1, q->count(), q->currentIndex(), region);
    skin->drawVolume(&backBuffer_, 1, currentAudioVolume(), region);
}

void PanelWidget::redrawNow()
{
    needsFullDraw_ = true;
    drawAll();
    // Cleared before repaint(), which paints at once, so that paintEvent copies the finished
    // buffer instead of drawing it all again.
    needsFullDraw_ = false;
    repaint();
}

void PanelWidget::releaseBuffer()
{
    // With the buffer gone, events and button drawing return early; the flag makes the next paint
    // build a new one.
    needsFullDraw_ = true;
    backBuffer_ = QPixmap();
}

void PanelWidget::setScrollTimer(int interval)
{
    // A stopped player gets no scroll timer. Otherwise the old timer is replaced, so the wait
    // starts anew and two never run together.
    if (global_->playState == PlayStateStopped)
        interval = 0;
    if (scrollTimerId_ != 0) {
        killTimer(scrollTimerId_);
        scrollTimerId_ = 0;
    }
    if (interval > 0)
        scrollTimerId_ = startTimer(interval);
}

void PanelWidget::drawPanelButton(int id, bool pressed)
{
    TuneDeckSkin* skin = playing::skin(*global_);
    if (!skin || backBuffer_.isNull())
        return;
    QRegion region;
    skin->drawButton(&backBuffer_, 1, id, pressed, region);
    repaintRegion(region);
}

void PanelWidget::stopRepeat()
{
    if (repeatTimerId_ != 0) {
        killTimer(repeatTimerId_);
        // 0 means no timer. The id must not outlive the timer, as isRepeating and the release code
        // read it as a sign of a running repeat.
        repeatTimerId_ = 0;
    }
}

void PanelWidget::slotEventMsg(int id, int value, int flag)
{
    if (global_->fullscreenFlag)
        return;
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* q = playing::queue(*global_);
    if (!skin || !q || backBuffer_.isNull())
        return;
    QRegion region;
    switch (id) {
    case EvPlayMode:
    case EvPlayState:
        // The pending full draw will read the state as it is then, so drawing this element now
        // would be wasted.
        if (needsFullDraw_)
            return;
        skin->drawPlayMode(&backBuffer_, 1, global_->playState, global_->playOrderMode, region);
        if (global_->playState == PlayStateStopped) {
            skin->drawPlayTime(&backBuffer_, 1, shownTotal(*q), 0, region);
            drawMediaInfo(region);
        }
        setScrollTimer(scrollInterval_);
        skin->drawPlayIndex(&backBuffer_, 1, q->count(), q->currentIndex(), region);
        break;
    case EvTuneChanged:
        if (needsFullDraw_)
            return;
        drawMediaInfo(region);
        skin->drawPlayIndex(&backBuffer_, 1, q->count(), q->currentIndex(), region);
        // A new tune shows 0 elapsed, whatever the queue still holds.
        skin->drawPlayTime(&backBuffer_, 1, shownTotal(*q), 0, region);
        repaintRegion(region);
        setScrollTimer(scrollInterval_);
        return;
    // With flag set, value is the elapsed time; without it, value is the total. So 42 with flag 1
    // draws 42 elapsed, and 245 with flag 0 draws a total of 245 with 0 elapsed.
    case EvPlayTime:
        // Drawn even while a full draw is pending: the time must never lag.
        if (flag)
            skin->drawPlayTime(&backBuffer_, 1, shownTotal(*q), value, region);
        else
            skin->drawPlayTime(&backBuffer_, 1, value, 0, region);
        break;
    case EvVolume:
        if (needsFullDraw_)
            return;
        skin->drawVolume(&backBuffer_, 1, value, region);
        break;
    default:
        return;
    }
    repaintRegion(region);
}

void PanelWidget::slotStartRepeat()
{
    stopRepeat();
    // A release does not cancel the single shot that leads here; a pressedButton_ of -1 is what
    // keeps a repeat from starting when no button is down.
    if (pressedButton_ >= 0)
        repeatTimerId_ = startTimer(RepeatIntervalMs);
}

void PanelWidget::paintEvent(QPaintEvent* event)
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
    painter.drawPixmap(event->rect(), backBuffer_, event->rect());
}

void PanelWidget::resizeEvent(QResizeEvent* event)
{
    // The buffer keeps its old size until the next paint, when drawAll reallocates it with the
    // skin already told the new size.
    needsFullDraw_ = true;
    global_->initScreenScale();
    if (TuneDeckSkin* skin = playing::skin(*global_)) {
        // The skin is shared with the playing view: the panel lays it out on the same screen.
        QSize screen(global_->screenWidth, global_->screenHeight);
        if (const auto* view = dynamic_cast<const AudioWidget*>(global_->audioWidget))
            screen = view->layout().screen();
        skin->setWindowRect(1, size(), screen);
    }
    QWidget::resizeEvent(event);
}

void PanelWidget::mousePressEvent(QMouseEvent* event)
{
    stopRepeat();
    TuneDeckSkin* skin = playing::skin(*global_);
    const int id = skin ? skin->getButton(1, event->position().toPoint()) : -1;
    if (id < 0)
        return;
    pressedButton_ = id;
    // Set here too, because the repeat timer compares it with pressedButton_ and the mouse may
    // never move during the hold.
    pointerButton_ = id;
    pressedLook_ = true;
    // Volume acts on the press; the other buttons wait for releaseOn.
    if (id == ButtonVolumeUp)
        playing::sendCommand(*global_, CmdVolumeUp);
    else if (id == ButtonVolumeDown)
        playing::sendCommand(*global_, CmdVolumeDown);
    // This range relies on the order of ButtonId: ids 2 to 5, the two volume buttons, previous and
    // next, are the ones that repeat.
    if (id >= ButtonVolumeUp && id <= ButtonNext)
        QTimer::singleShot(RepeatDelayMs, this, &PanelWidget::slotStartRepeat);
    drawPanelButton(id, true);
}

void PanelWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedButton_ < 0)
        return;
    TuneDeckSkin* skin = playing::skin(*global_);
    pointerButton_ = skin ? skin->getButton(1, event->position().toPoint()) : -1;
    const bool onButton = pointerButton_ == pressedButton_;
    // Redrawn only when the pointer crosses the button's edge, not on every move.
    if (onButton != pressedLook_) {
        drawPanelButton(pressedButton_, onButton);
        pressedLook_ = onButton;
    }
}

void PanelWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressedButton_ < 0) {
        stopRepeat();
        return;
    }
    const int pressed = pressedButton_;
    // Read before stopRepeat clears it, as it tells a tap from a hold: next released after 300 ms
    // sends CmdNext, after 800 ms CmdEndSeek.
    const bool repeating = repeatTimerId_ != 0;
    drawPanelButton(pressed, false);
    TuneDeckSkin* skin = playing::skin(*global_);
    const int id = skin ? skin->getButton(1, event->position().toPoint()) : -1;
    // Sliding off the button before letting go cancels the press, apart from the seek handled
    // below.
    if (id == pressed) {
        releaseOn(id, repeating);
    } else if (repeating && (pressed == ButtonPrevious || pressed == ButtonNext)) {
        // A hold that has started seeking paused playback: releasing it anywhere ends the seek.
        playing::sendCommand(*global_, CmdEndSeek);
    }
    pressedButton_ = -1;
    pointerButton_ = -1;
    stopRepeat();
}

void PanelWidget::releaseOn(int id, bool repeating)
{
    switch (id) {
    case ButtonPlayPause:
        playing::sendCommand(*global_, CmdPlayPause);
        break;
    case ButtonStop:
        playing::sendCommand(*global_, CmdStop);
        break;
    case ButtonPrevious:
        playing::sendCommand(*global_, repeating ? CmdEndSeek : CmdPrevious);
        break;
    case ButtonNext:
        playing::sendCommand(*global_, repeating ? CmdEndSeek : CmdNext);
        break;
    case ButtonPlayOrder: {
        const int next = nextPlayOrder(global_->playOrderMode);
        // The mode is stored before the event is sent because slotEventMsg draws the stored mode,
        // not the event's value.
        if (next != global_->playOrderMode) {
            global_->playOrderMode = next;
            if (global_->eventMsg())
                global_->eventMsg()->sendEvent(EvPlayMode, next, 0);
        }
        break;
    }
    case ButtonDisplayOff:
        playing::sendCommand(*global_, CmdDisplayOff);
        break;
    // The volume buttons end here, having acted on the press, as do ids without a command.
    default:
        break;
    }
}

void PanelWidget::timerEvent(QTimerEvent* event)
{
    if (repeatTimerId_ != 0 && event->timerId() == repeatTimerId_) {
        // The timer keeps running while a dialog is open or the pointer is off the button, so the
        // repeat resumes once neither holds.
        if (global_->isDialogOpen || pointerButton_ != pressedButton_)
            return;
        switch (pressedButton_) {
        case ButtonVolumeUp:
            playing::sendCommand(*global_, CmdVolumeUp);
            break;
        case ButtonVolumeDown:
            playing::sendCommand(*global_, CmdVolumeDown);
            break;
        case ButtonPrevious:
            // Each tick sends one more seek step; mouseReleaseEvent sends the CmdEndSeek that
            // closes the seek.
            playing::sendCommand(*global_, CmdRewind);
            break;
        case ButtonNext:
            playing::sendCommand(*global_, CmdFastForward);
            break;
        default:
            break;
        }
        return;
    }
    if (scrollTimerId_ != 0 && event->timerId() == scrollTimerId_ && !backBuffer_.isNull()) {
        if (TuneDeckSkin* skin = playing::skin(*global_)) {
            QRegion region;
            skin->drawMediaInfoTimer(&backBuffer_, 1, region);
            repaintRegion(region);
        }
    }
}
