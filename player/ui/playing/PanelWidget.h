// The control strip below the playing view: ten skin buttons, the volume and a second copy of
// the tune texts, time and queue position, drawn by the current skin into a back buffer. Its own
// logic is the buttons: which act on press, which on release, and the auto-repeat of a held one
// (after 500 ms, every 200 ms). Keys never come here. The main window makes one and records it.
// Qt thread only.
#pragma once

#include <QPixmap>
#include <QWidget>

class GlobalObj;
class QRegion;

class PanelWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int Height = 50; // pixels at scale 1
    static constexpr int RepeatDelayMs = 500;
    static constexpr int RepeatIntervalMs = 200;

    enum ButtonId {
        ButtonPlayPause = 0,
        ButtonStop = 1,
        ButtonVolumeUp = 2,
        ButtonVolumeDown = 3,
        ButtonPrevious = 4, // rewind while held
        ButtonNext = 5, // fast forward while held
        ButtonPlayOrder = 6,
        ButtonDisplayOff = 7,
        ButtonCount = 10,
    };

    // `global` is the player's state; it must outlive the strip.
    explicit PanelWidget(GlobalObj& global, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~PanelWidget() override;

    // The play order that follows `mode` on the order button.
    static int nextPlayOrder(int mode);

    void drawAll();
    // Draws everything now and puts it on the screen at once.
    void redrawNow();
    void releaseBuffer();
    void setScrollTimer(int interval);
    void drawPanelButton(int id, bool pressed);
    void stopRepeat();

    // For tests.
    const QPixmap& backBuffer() const { return backBuffer_; }
    int pressedButton() const { return pressedButton_; }
    bool isRepeating() const { return repeatTimerId_ != 0; }
    int scrollTimerId() const { return scrollTimerId_; }

public slots:
    void slotEventMsg(int id, int value, int flag);
    void slotStartRepeat();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent*) override { }
    void focusOutEvent(QFocusEvent*) override { }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void drawMediaInfo(QRegion& region);
    void repaintRegion(const QRegion& region);
    void releaseOn(int id, bool repeating);

    GlobalObj* const global_;
    QPixmap backBuffer_;
    bool needsFullDraw_ = true;
    int pressedButton_ = -1;
    int pointerButton_ = -1;
    int repeatTimerId_ = 0;
    bool pressedLook_ = false;
    int scrollTimerId_ = 0;
    int scrollInterval_ = 0;
};
