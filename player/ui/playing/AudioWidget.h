// The upper area of the playing view: background, play state and order, the tune's texts, rate
// and comment, progress bar and times, queue position, effect picture and the three next-title
// lines. The current skin draws every element into the back buffer; the widget decides when
// each element is drawn, repaints only the region the skin reports, and turns taps and keys into
// commands of the playback engine. On a view of no handheld size the buffer keeps a handheld
// size and is shown scaled to fit (PlayingLayout). The main window makes one and records it in GlobalObj. Qt
// thread only.
#pragma once

#include "player/ui/playing/PlayingLayout.h"
#include "player/ui/playing/PlayingSkin.h"

#include "player/core/AudioWidgetInterface.h"
#include "player/core/KeyActionDispatcher.h"

#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

class GlobalObj;
class PlayQueue;
class QRegion;

class AudioWidget : public QWidget, public AudioWidgetInterface {
    Q_OBJECT
public:
    static constexpr int DelayedDrawMs = 100;

    // Skin button ids of the playing view.
    enum ButtonId {
        ButtonProgress = 8,
        ButtonComment = 9,
        ButtonNextTitle0 = 10,
        ButtonNextTitle2 = 12,
        ButtonRateFirst = 13,
        ButtonRateLast = 17,
        ButtonEffect = 18, // the effect picture, while the skin shows one
    };

    // `global` is the player's state; it must outlive the view.
    explicit AudioWidget(GlobalObj& global, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~AudioWidget() override;

    // Draws every element into the back buffer (nothing while full screen is shown).
    void drawAll();
    // For the view switch: draws everything now, the effect picture from the store's memory.
    void drawNow();
    // Everything again at the next paint, the effect picture chosen afresh.
    void refreshAll();
    // Frees the back buffer; the next paint draws everything at the right size.
    void releaseBuffer();
    // AudioWidgetInterface: redraws the next titles shortly; `resetNextTitles` first empties them
    // and unmarks the marked line. The first argument makes no difference.
    void updateDisplay(bool unused, bool resetNextTitles) override;

    void scheduleEffectDraw();
    void scheduleNextTitleDraw();
    // 0 while stopped; a running scroll timer is replaced.
    void setScrollTimer(int interval);
    // The queue's upcoming titles, also kept as the Smartplay state's list; empty without a queue.
    QStringList upcomingTitleList(PlayQueue* queue);
    // Carries out one key action of the playing view's column of the key table.
    void doAction(int action);

    // For tests: what the widget holds.
    const QPixmap& backBuffer() const { return backBuffer_; }
    // The drawing size and where it shows; the control panel lays its skin out on its screen.
    const PlayingLayout& layout() const { return layout_; }
    bool isFullDrawPending() const { return needsFullDraw_; }
    // The next titles or the effect picture are still to be drawn, a moment after the rest.
    bool isDelayedDrawPending() const { return nextTitlePending_ || effectPending_; }
    int pressedButton() const { return pressedButton_; }
    int scrollTimerId() const { return scrollTimerId_; }

public slots:
    void slotEventMsg(int id, int value, int flag);
    void slotDelayDraw();
    void slotDelayCloseFullscreen();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent*) override { }
    void focusOutEvent(QFocusEvent*) override { }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Chooses the drawing size for the view's and its window's current sizes.
    void updateLayout();
    void pressAt(const QPoint& point);
    void drawMediaInfo(QRegion& region);
    void drawEffect(const QImage& image, QRegion& region);
    void repaintRegion(const QRegion& region);
    void openCommentDialog();
    // The effect picture over the whole screen.
    void openFullscreen();
    void pickNextTitle(int line);
    void cycleRate();
    // The current tune's attribute record, made empty when it has none.
    struct MusicInfo* attributesForEdit();
    bool currentInLibrary() const;
    bool drawingSuspended() const;

    void backToList();

    GlobalObj* const global_;
    PlayerEffectPictures ownPictures_;
    KeyActionDispatcher keys_;
    PlayingLayout layout_;
    QPixmap backBuffer_;
    QImage shownEffect_; // the picture the skin last drew, kept alive while it shows
    bool needsFullDraw_ = true;
    int scrollTimerId_ = 0;
    int scrollInterval_ = 0;
    int pressedButton_ = -1;
    bool seekSent_ = false; // a seek went out since the press: the release must end it
    bool ignoreNextRelease_ = true;
    bool effectPending_ = false;
    bool nextTitlePending_ = false;
    bool effectRefresh_ = false;
};
