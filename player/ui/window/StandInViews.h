// Stand-in for the playing view the main window stacks, until the playing view is built: it
// implements what the player core asks of its view and draws the current tune's title, artist and
// play state. Qt thread only.
#pragma once

#include "player/core/AudioWidgetInterface.h"

#include <QWidget>

class PlayingViewStandIn : public QWidget, public AudioWidgetInterface {
    Q_OBJECT
public:
    explicit PlayingViewStandIn(QWidget* parent = nullptr);

    void updateDisplay(bool, bool) override { update(); }

public slots:
    void slotEventMsg(int id, int value, int flag);

protected:
    void paintEvent(QPaintEvent* event) override;
};
