// The viewer's own pop-up menu: a framed list of text rows drawn over the page and driven by keys,
// taps and drags. Choosing a row runs nothing itself: the list posts PopupChoiceEvent with the
// row's index to the viewer frame and closes. At most one list is on screen (`activePopup`).
// GUI thread only.
//
// The desktop shows the page upright in every holding (ViewFrame.h), so the list is always laid
// out as a column of rows; popupGeometry still knows the side-by-side layout of a turned handheld.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QPainter;

struct PopupListItem {
    QRect area { 0, 0, 0, 0 }; // where the row was last drawn, list coordinates; empty until drawn
    bool enabled = true;
    QString text;
};

// Where a list of `itemCount` rows goes when asked for at (x, y) over a parent of `parentSize`.
// Upright: a column `widest` + 16 wide; sideways: rows side by side, `widest` + 16 high, opened
// above the press when `openedByPress`. The list keeps a 4-pixel margin to every edge it would
// cross (its whole extent counted, frame included).
QRect popupGeometry(bool sideways, int itemCount, int itemHeight, int widest, int x, int y, QSize parentSize,
    bool openedByPress);

class PopupList : public QFrame {
public:
    PopupList(QWidget* parent, bool openedByPress);
    ~PopupList() override;
    PopupList(const PopupList&) = delete;
    PopupList& operator=(const PopupList&) = delete;

    int insertItem(const QString& text, bool enabled);
    // Run with the row index when the frame receives the choice (see ViewFrame::customEvent).
    void setCallback(std::function<void(int)> callback) { callback_ = std::move(callback); }
    const std::function<void(int)>& callback() const { return callback_; }
    // Sizes, places and shows the list, and gives it the keyboard focus.
    void popup(int x, int y);
    // Chooses the current row: posts the choice to the viewer frame and closes; a disabled row or
    // no current row does nothing.
    void activate();
    // Hides the list, gives the focus back and deletes the list once control returns to the loop.
    void closePopup();
    bool isClosing() const { return closing_; }

    int itemAt(QPoint point) const;
    void setCurrent(int index);
    int current() const { return current_; }
    int itemCount() const { return static_cast<int>(items_.size()); }
    const PopupListItem& item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int itemHeight() const { return itemHeight_; }
    int widest() const { return widest_; }
    bool openedByPress() const { return openedByPress_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // Tab and Backtab move between rows, not to another widget.
    bool focusNextPrevChild(bool) override { return false; }

private:
    QRect itemArea(int index) const;
    void drawItem(QPainter& painter, int index);
    void handlePressOrMove(QPoint point);
    void handleRelease(QPoint point);
    void step(int direction);
    int fontPixelSize() const;

    std::vector<PopupListItem> items_;
    std::function<void(int)> callback_;
    QPointer<QWidget> topLevel_;
    QPointer<QWidget> parent_;
    int current_ = -1;
    int itemHeight_ = 0;
    int widest_ = 0;
    bool openedByPress_ = false;
    bool closing_ = false;
};

// The list on screen, or null.
extern PopupList* activePopup;
