// The display-off cover: a black full-screen button over everything while the display is off.
// It swallows taps, so nothing underneath is hit by accident, and takes the keys in their
// display-off meaning, so the buttons still control playback. A key without a display-off action,
// or a close of the cover by the window manager, asks for the display to come on again (the
// device's own power handling does so; on a desktop the platform's display stand-in answers, as
// it does for a tap). The main window makes it when the display goes off and deletes it when it
// comes back. Qt thread only.
#pragma once

#include "player/core/KeyActionDispatcher.h"

#include <QAbstractButton>

class GlobalObj;

class BlankWidget : public QAbstractButton {
    Q_OBJECT
public:
    // `global` is the player's state; it must outlive the cover.
    explicit BlankWidget(GlobalObj& global);

    // Carries out one key action of the display-off column of the key table.
    void doAction(int action);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent*) override { }
    void mouseReleaseEvent(QMouseEvent*) override { }
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void handleKey(QKeyEvent* event, bool pressed);

    GlobalObj* const global_;
    KeyActionDispatcher keys_;
};
