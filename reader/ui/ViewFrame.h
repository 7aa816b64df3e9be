// The widget that carries the page. It starts the reading engine, opens and closes books through
// it, keeps the persistent page image the engine draws on, and turns keys, presses, the wheel and
// timer ticks into engine input. GUI thread only; one instance, reachable through
// `viewerUi().viewFrame`.
//
// Showing: a paint only copies the page image to the screen. The drawing context reports the
// first change of the image after each paint through its damage hook, which the frame answers
// with update(); so every change the engine draws reaches the screen with the next paint.
//
// Holding: in layout modes 1 and 2 the engine draws the page for a handheld turned a quarter
// clockwise. A desktop window shows text upright, so in those modes the page image is the frame's
// size transposed, painted turned a quarter clockwise, and pointer input is mapped back into page
// image coordinates before it reaches the engine.
#pragma once

#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class MyScrollBar;
class tlfmenubar;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QPainter;
class QResizeEvent;
class QTimerEvent;
class QWheelEvent;

inline constexpr int kRedrawEventType = 1111;
inline constexpr int kPopupChoiceEventType = 1113;
// A press held this long without moving kLongPressSlopPx in either axis opens the quick popup.
inline constexpr int kLongPressMs = 500;
inline constexpr int kLongPressSlopPx = 9;
// One notch of a mouse wheel in QWheelEvent's angle units (eighths of a degree): one page.
inline constexpr int kWheelNotch = 120;

// Posted after a full-screen switch: repaints the whole frame once the window has settled.
class RedrawEvent : public QEvent {
public:
    RedrawEvent()
        : QEvent(static_cast<QEvent::Type>(kRedrawEventType))
    {
    }
};

// Posted by the popup list: the chosen row, run as a command once pending events are delivered.
class PopupChoiceEvent : public QEvent {
public:
    explicit PopupChoiceEvent(int index)
        : QEvent(static_cast<QEvent::Type>(kPopupChoiceEventType))
        , index_(index)
    {
    }
    int index() const { return index_; }

private:
    int index_;
};

// What the viewer asks of the window that carries it. The main window implements it and installs
// itself with setViewerHost; until then a default answers "no full screen" and does nothing.
class ViewerHost {
public:
    virtual ~ViewerHost() = default;
    // The main window's full-screen switch and its pending flag (a switch recorded for later).
    virtual bool isFullScreen() const { return false; }
    virtual bool isFullScreenPending() const { return false; }
    virtual void setFullScreenPending(bool /*pending*/) { }
    virtual void setFullScreen(bool /*on*/) { }
    // True while a full-screen switch is still being carried out by the window system.
    virtual bool isWindowStateChanging() const { return false; }
    // After the book was closed: show the book list at `folder` (no final '/'), with the book-list
    // menu bar, and select `bookToSelect` when it is listed.
    virtual void showBookList(const QString& /*folder*/, const QString& /*bookToSelect*/) { }
    // The book list's folder becomes `folder` (not listed yet).
    virtual void setCurrentFolder(const QString& /*folder*/) { }
    // The status line of the viewer ("検索中です..."); empty clears it.
    virtual void setStatusText(const QString& /*text*/) { }
    // The book list's current row, -1 when none.
    virtual int currentListIndex() const { return -1; }
    // Closes the viewer's top-level window (which ends the program when it is the main window).
    virtual void closeViewer() { }
    // The structured-book menu bar while one is shown; null otherwise.
    virtual tlfmenubar* structuredBar() const { return nullptr; }
};

// Where the frame hands key codes and pointer events (page image coordinates; kind 0 press,
// 1 move, 2 release). The engine's entry points by default; a test may spy on them. Null
// restores the default.
using EngineKeySink = void (*)(int key);
using EnginePointerSink = int (*)(int x, int y, int kind);
void setEngineInputSinks(EngineKeySink keySink, EnginePointerSink pointerSink);

ViewerHost& viewerHost();
// Not owned; null restores the default.
void setViewerHost(ViewerHost* host);

class ViewFrame : public QFrame {
public:
    // Starts the engine (check engineStarted()) and makes the scroll bar, hidden.
    explicit ViewFrame(QWidget* parent = nullptr);
    ~ViewFrame() override;
    ViewFrame(const ViewFrame&) = delete;
    ViewFrame& operator=(const ViewFrame&) = delete;

    // False when the engine could not start ("メモリを確保できません。" was shown); the program
    // must then end.
    bool engineStarted() const { return engineStarted_; }

    // Opens the book at `path` (local file name); false, with no book open and the scroll bar
    // hidden, when it failed (the engine told the user why).
    bool openDocument(const QString& path);
    void closeDocument();
    bool isDocumentOpen() const { return documentOpen_; }
    // The path of the book shown, empty when none: the main window asks it when a card goes away.
    QString bookPathIfOpen() const;
    // The book recorded in the settings (resumed at start-up), empty when none.
    QString recordedBookPath() const;
    // When a book is shown whose file is gone (its card was removed), closes it to the list of its
    // folder and returns true.
    bool closeBookIfGone();

    // The engine's single tick timer: the Qt timer id (> 0), 0 when it could not start.
    int startEngineTimer(int intervalMs, void (*callback)());
    void stopEngineTimer(int timerId);

    // The image the engine draws on (the page in the engine's own orientation).
    QImage& pageImage() { return page_; }
    MyScrollBar* scrollBar() const { return scrollBar_; }

    // Holding: layout modes whose page is shown turned a quarter clockwise.
    static bool isTurnedLayout(int layoutMode) { return layoutMode == 1 || layoutMode == 2; }
    // The page image's size for a frame of `frameSize` in `layoutMode`.
    static QSize pageSizeFor(QSize frameSize, int layoutMode);
    // Frame point -> page image point (and back) for a page of `pageSize` in `layoutMode`.
    static QPoint frameToPage(QPoint framePoint, QSize pageSize, int layoutMode);
    static QPoint pageToFrame(QPoint pagePoint, QSize pageSize, int layoutMode);
    // The page image as it is shown in the frame (turned upright for modes 1 and 2).
    QImage shownPage() const;

    // Forgets a press in progress (a full-screen switch moves the frame under the pointer).
    void cancelPress() { pressActive_ = false; }

    // Makes the page image follow a change of layout mode (turned or not); true when its size
    // changed, in which case viewWidth and viewHeight are new and the page geometry must be
    // recomputed.
    bool followLayoutMode();

    // Deactivation with the full-screen word set (or without a dialog open): stop page rendering,
    // release the off-screen buffer of the drawing context.
    void suspendRendering();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void customEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void drawContents(QPainter& painter, const QRect& frameRect);
    // Makes the page image match the frame and the layout mode, and sets viewWidth/viewHeight.
    void syncPageImage();
    // Pointer input in page coordinates to the engine (kind 0 press, 1 move, 2 release).
    void passPointer(QPoint framePoint, int kind);
    int currentLayoutMode() const;

    QImage page_;
    // The window given at construction, whose keys the frame takes while it is shown; it stays
    // the one watched when a layout reparents the frame.
    QPointer<QWidget> watchedWindow_;
    MyScrollBar* scrollBar_ = nullptr;
    void (*engineTimerCallback_)() = nullptr;
    int engineTimerId_ = 0;
    bool engineStarted_ = false;
    bool documentOpen_ = false;
    bool pressConsumed_ = false;
    bool pressActive_ = false;
    // Wheel angle not yet turned into pages (below one notch), signed as the wheel turned.
    int wheelRemainder_ = 0;
    // The frame's place in its window as last written to the debug log.
    QRect loggedPlacement_;
};

// The front end's shared state: the one viewer frame, and the flags through which the frame, the
// engine bridge, the popup list and the main window keep out of each other's way. GUI thread only.
struct ViewerUiState {
    ViewFrame* viewFrame = nullptr; // set by the frame's constructor, cleared by its destructor
    int redrawPending = 0; // a full-screen switch is under way: no engine paints or ticks
    int keyInputBlocked = 0; // the engine is pumping events: key presses are dropped
    int pageReady = 0; // the last paint went through the engine: presses reach it
    int painting = 0; // an engine paint is in progress: ticks are skipped
    int popupShown = 0; // a popup list is being shown: engine paints are skipped
    int longPressTimer = 0; // id of the running long-press timer, 0 when none
    QPoint pressPoint; // where the current press began, in frame coordinates
    int screenWidth = 0; // desktop size, set at every resize of the frame
    int screenHeight = 0;
    int fullScreenSuspended = 0; // rendering was suspended by a deactivation in full screen
    int fullScreenRestoreArmed = 0; // the main window's next paint restores full screen
};
ViewerUiState& viewerUi();
