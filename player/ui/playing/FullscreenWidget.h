// The full-screen view: the current effect picture over the whole screen while a tune plays,
// drawn by the current skin. No buttons: keys go through the key table's full-screen column and
// a tap leaves the view. The main window makes it when full screen is switched on and deletes it
// when it is switched off. Qt thread only.
#pragma once

#include "player/core/KeyActionDispatcher.h"
#include "player/ui/playing/PlayingSkin.h"

#include <QFrame>
#include <QImage>

class GlobalObj;
class FullscreenWidget : public QFrame {
    Q_OBJECT
public:
    // `global` is the player's state; it must outlive the view.
    explicit FullscreenWidget(GlobalObj& global, QWidget* parent = nullptr);
    ~FullscreenWidget() override;

    // Carries out one key action of the full-screen column of the key table.
    void doAction(int action);

    // The picture every paint draws (null when none); a reference of its own, so it stays valid
    // whatever the effect store does with its pictures meanwhile.
    const QImage& shownPicture() const { return shown_; }

public slots:
    void slotEventMsg(int id, int value, int flag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent*) override { }
    void focusOutEvent(QFocusEvent*) override { }
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void handleKey(QKeyEvent* event, bool pressed);

    void leaveFullscreen();

    GlobalObj* const global_;
    PlayerEffectPictures ownPictures_;
    KeyActionDispatcher keys_;
    QImage shown_;
    bool ignoreNextRelease_ = true;
};
