// The full-screen view's picture, keys and taps.
#include "player/ui/playing/FullscreenWidget.h"

#include "player/ui/playing/PlayingSkin.h"

#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"
#include "player/core/PlayerLog.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/TuneDeckSkin.h"

#include <QKeyEvent>
#include <QPainter>

// Keeps the current effect picture in shown_, has the skin paint it, and turns keys and taps into
// actions. The constructor fetches the first picture; after that slotEventMsg replaces it and
// repaints as the tune or the play time moves on. Keys run through the dispatcher, and both the
// leave action and a tap end in leaveFullscreen, which clears the shared flag and announces it.
FullscreenWidget::FullscreenWidget(GlobalObj& global, QWidget* parent)
    : QFrame(parent)
    , global_(&global)
    , ownPictures_(global)
    // A held previous or next key opened a seek phase, which paused playback: its release closes
    // it here as in every other view.
    , keys_(ViewFullscreen, [this](int command) { playing::sendCommand(*global_, command); })
{
    keys_.setHandler(ActionLeaveFullscreen, [this] { leaveFullscreen(); });
    setObjectName(QStringLiteral("FullscreenWidget"));
    setFocusPolicy(Qt::StrongFocus);
    if (EffectPictureSource* pictures = playing::effectPictures(ownPictures_)) {
        const PlayQueue* queue = global_->playQueue();
        // Forced, since an unchanged picture would come back null and leave the new view empty.
        shown_ = pictures->imageAt(queue ? queue->elapsed : 0, true);
    }
}

FullscreenWidget::~FullscreenWidget() = default;

void FullscreenWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    TuneDeckSkin* skin = playing::skin(*global_);
    PlayQueue* queue = global_->playQueue();
    QPainter painter(this);
    // The skin call below reads the queue's media info, so without a skin or a queue the view is
    // plain black.
    if (!skin || !queue) {
        painter.fillRect(contentsRect(), Qt::black);
        return;
    }
    painter.setClipRect(contentsRect());
    skin->drawEffectImageFull(painter, &shown_, queue->mediaInfo);
}

void FullscreenWidget::slotEventMsg(int id, int value, int flag)
{
    EffectPictureSource* pictures = playing::effectPictures(ownPictures_);
    if (!pictures)
        return;
    QImage picture;
    // A play-time value counts as a position only with flag set: value 42 with flag 1 asks for
    // second 42, with flag 0 for second 0.
    if (id == EvTuneChanged)
        picture = pictures->imageAt(0, false);
    else if (id == EvPlayTime)
        picture = pictures->imageAt(flag ? value : 0, false);
    // Unchanged pictures come back null: the screen is drawn only when the picture changes.
    if (picture.isNull())
        return;
    shown_ = picture;
    repaint();
}

void FullscreenWidget::showEvent(QShowEvent* event)
{
    // The release of a key pressed before the view opened may arrive here; keyReleaseEvent drops a
    // first release that had no press in this view, so it runs no action.
    ignoreNextRelease_ = true;
    QFrame::showEvent(event);
}

void FullscreenWidget::resizeEvent(QResizeEvent* event)
{
    global_->initScreenScale();
    QFrame::resizeEvent(event);
}

void FullscreenWidget::mouseReleaseEvent(QMouseEvent*)
{
    doAction(ActionLeaveFullscreen);
}

void FullscreenWidget::keyPressEvent(QKeyEvent* event)
{
    ignoreNextRelease_ = false;
    handleKey(event, true);
}

void FullscreenWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (ignoreNextRelease_) {
        ignoreNextRelease_ = false;
        event->accept();
        return;
    }
    handleKey(event, false);
}

void FullscreenWidget::handleKey(QKeyEvent* event, bool pressed)
{
    if (keys_.dispatch(event, pressed))
        return;
    if (pressed)
        QFrame::keyPressEvent(event);
    else
        QFrame::keyReleaseEvent(event);
}

void FullscreenWidget::doAction(int action)
{
    keys_.run(action);
}

void FullscreenWidget::leaveFullscreen()
{
    // The flag is cleared before the event goes out, so a receiver that reads it finds full screen
    // ended; a second call does nothing.
    if (global_->fullscreenFlag) {
        global_->fullscreenFlag = 0;
        if (global_->eventMsg())
            global_->eventMsg()->sendEvent(EvFullscreen, 0, 0);
    }
}
