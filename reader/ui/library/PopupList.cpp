// The popup list: geometry, drawing, keys, taps and the hand-over of the choice to the frame.
#include "reader/ui/library/PopupList.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/ViewFrame.h"

#include "reader/engine/commands/KeyCodes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

// Shows a small list of choices over its parent and hands the chosen index to the view frame as a
// posted event. Items are inserted first, since popup() sizes the list from their count and widest
// text. While it is visible, it filters the keys and mouse events of its parent and top-level
// window, so they steer the list instead. Painting stores each row's area, which the hit test
// later uses. Choosing, Escape, a tap outside or loss of focus ends in closePopup, which hides the
// list and deletes it later.
PopupList* activePopup = nullptr;

namespace {

// Space beside a row's text and around the list: the text starts 8 pixels in, the frame adds 4.
constexpr int kTextInsetPx = 8;
constexpr int kListWidthExtraPx = 16;
constexpr int kListFrameExtraPx = 4;
constexpr int kEdgeMarginPx = 4;
constexpr int kRowPaddingPx = 6;
// Shift+Tab as the handheld toolkit coded it.
constexpr int kKeyBacktab = 0x1002;

} // namespace

// Computes the list's rectangle in the parent's coordinates. Five rows of 18 pixels make 5 x 18 +
// 4 = 94 high, and a widest text of 60 makes 76 wide; sideways swaps the two. At x = 200 in a
// parent 240 wide, the right edge would pass 236, so x becomes 240 - 76 - 4 = 160. A negative
// count is taken as 0.
QRect popupGeometry(bool sideways, int itemCount, int itemHeight, int widest, int x, int y, QSize parentSize,
    bool openedByPress)
{
    const int n = std::max(itemCount, 0);
    const int rowsExtent = n * itemHeight + kListFrameExtraPx;
    const int textExtent = widest + kListWidthExtraPx;
    const int width = sideways ? rowsExtent : textExtent;
    const int height = sideways ? textExtent : rowsExtent;
    if (sideways && openedByPress)
        y -= widest;
    // Keep the whole list, frame included, inside the parent with a margin; a list larger than
    // the parent keeps its top-left corner in view.
    if (x + width > parentSize.width() - kEdgeMarginPx)
        x = parentSize.width() - width - kEdgeMarginPx;
    if (y + height > parentSize.height() - kEdgeMarginPx)
        y = parentSize.height() - height - kEdgeMarginPx;
    // These come last so that they win over the shifts above: a list 300 wide in a parent of 240
    // was moved to x = -64 and now starts at 4.
    x = std::max(x, kEdgeMarginPx);
    y = std::max(y, kEdgeMarginPx);
    return QRect(x, y, width, height);
}

PopupList::PopupList(QWidget* parent, bool openedByPress)
    : QFrame(parent)
    , parent_(parent)
    , openedByPress_(openedByPress)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setPalette(QApplication::palette());
    setFont(QApplication::font());
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    items_.reserve(16);
    if (parent) {
        // The window is watched as well as the parent, so a tap elsewhere in it can dismiss the
        // list. If the parent is the window itself, the one filter below is enough.
        topLevel_ = parent->window();
        if (topLevel_ && topLevel_ != parent)
            topLevel_->installEventFilter(this);
        parent->installEventFilter(this);
    }
}

PopupList::~PopupList()
{
    if (topLevel_)
        topLevel_->removeEventFilter(this);
    if (parent_)
        parent_->removeEventFilter(this);
    // Another list may have become the active one by now, so the pointer is cleared only if it is
    // still this one.
    if (activePopup == this)
        activePopup = nullptr;
}

int PopupList::fontPixelSize() const
{
    // QFontInfo gives the pixel size in use even for a font set in points, for which
    // QFont::pixelSize() would return -1.
    const QFontInfo info(font());
    return info.pixelSize();
}

int PopupList::insertItem(const QString& text, bool enabled)
{
    PopupListItem row;
    row.text = text;
    row.enabled = enabled;
    items_.push_back(row);
    // Widths are measured with the font of the moment, so a font changed after inserting would
    // leave widest_ wrong. The returned index is the number that activate() later posts.
    widest_ = std::max(widest_, QFontMetrics(font()).horizontalAdvance(text));
    return static_cast<int>(items_.size()) - 1;
}

void PopupList::popup(int x, int y)
{
    // Must be set before the geometry and before any painting, since both depend on it; a 12-pixel
    // font gives rows of 18.
    itemHeight_ = fontPixelSize() + kRowPaddingPx;
    const QSize parentSize = parentWidget() ? parentWidget()->size() : QSize(0, 0);
    setGeometry(popupGeometry(false, itemCount(), itemHeight_, widest_, x, y, parentSize, openedByPress_));
    // The flag is 1 just across these calls, so code they trigger, such as another widget's focus
    // handler, can tell that a popup is being shown.
    viewerUi().popupShown = 1;
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
    viewerUi().popupShown = 0;
}

void PopupList::activate()
{
    // A disabled row, or none, does nothing here and leaves the list open.
    if (current_ < 0 || current_ >= itemCount() || !items_[static_cast<std::size_t>(current_)].enabled)
        return;
    // Posted rather than sent, so the frame acts on the choice after this handler has finished and
    // the list is hidden. Qt takes over the event and deletes it. Without a frame the choice is
    // dropped, yet the list still closes.
    if (viewerUi().viewFrame)
        QCoreApplication::postEvent(viewerUi().viewFrame, new PopupChoiceEvent(current_));
    closePopup();
}

void PopupList::closePopup()
{
    if (closing_)
        return;
    // Set before hide() and setFocus(), because both can take the focus from the list and bring
    // focusOutEvent back into this function.
    closing_ = true;
    if (activePopup == this)
        activePopup = nullptr;
    QWidget* focusTarget = parentWidget();
    // The focus goes to the parent's parent if there is one, else to the parent.
    if (focusTarget && focusTarget->parentWidget())
        focusTarget = focusTarget->parentWidget();
    hide();
    if (focusTarget)
        focusTarget->setFocus(Qt::OtherFocusReason);
    // The list may be closing from inside one of its own handlers: delete it from the loop.
    deleteLater();
}

QRect PopupList::itemArea(int index) const
{
    const QRect contents = contentsRect();
    const int top = contents.top() + index * itemHeight_;
    return QRect(contents.left(), top, contents.width(), itemHeight_);
}

int PopupList::itemAt(QPoint point) const
{
    // The areas are those stored by the last painting. Before the first one they are empty and no
    // row is hit.
    for (int i = 0; i < itemCount(); ++i) {
        const QRect& area = items_[static_cast<std::size_t>(i)].area;
        if (!area.isEmpty() && area.contains(point))
            return i;
    }
    return -1;
}

void PopupList::setCurrent(int index)
{
    // A change repaints just the row left and the row entered; an index of -1 means no row.
    if (index == current_)
        return;
    const int old = current_;
    current_ = index;
    if (old >= 0)
        update(itemArea(old));
    if (index >= 0)
        update(itemArea(index));
}

void PopupList::step(int direction)
{
    const int n = itemCount();
    if (n == 0)
        return;
    // Wraps at both ends: with 4 rows, down from 3 goes to 0 and up from 0 goes to 3. With no
    // current row, down starts at the first and up at the last. Disabled rows are stepped onto as
    // well.
    if (direction > 0)
        setCurrent(current_ < 0 || current_ >= n - 1 ? 0 : current_ + 1);
    else
        setCurrent(current_ <= 0 ? n - 1 : current_ - 1);
}

void PopupList::drawItem(QPainter& painter, int index)
{
    PopupListItem& row = items_[static_cast<std::size_t>(index)];
    // Stored for itemAt(), which knows a row's place from here alone.
    row.area = itemArea(index);
    const QPalette& colours = palette();
    const bool isCurrent = index == current_;
    painter.fillRect(row.area, isCurrent ? colours.highlight() : colours.window());
    const int textX = row.area.left() + kTextInsetPx;
    // Centres the text in the row: 18 pixels with a 12-pixel font leave 3 above. drawText wants
    // the baseline, hence the ascent added below.
    const int textTop = row.area.top() + (itemHeight_ - fontPixelSize()) / 2;
    const QFontMetrics metrics(font());
    const int baseline = textTop + metrics.ascent();
    if (!row.enabled) {
        // A bright copy one pixel down and to the right makes disabled text look engraved. It is
        // left out on the highlight.
        if (!isCurrent) {
            painter.setPen(colours.color(QPalette::BrightText));
            painter.drawText(textX + 1, baseline + 1, row.text);
        }
        painter.setPen(colours.color(QPalette::Dark));
    } else {
        painter.setPen(colours.color(isCurrent ? QPalette::HighlightedText : QPalette::WindowText));
    }
    painter.drawText(textX, baseline, row.text);
}

void PopupList::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter painter(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const QPalette& colours = palette();
    painter.setPen(colours.color(QPalette::Light));
    painter.drawLine(r.topRight(), r.topLeft());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(colours.color(QPalette::Dark));
    painter.drawLine(r.bottomRight(), r.topRight());
    // Rows are drawn without regard to the region being updated, which also renews all their hit
    // areas.
    for (int i = 0; i < itemCount(); ++i)
        drawItem(painter, i);
}

void PopupList::keyPressEvent(QKeyEvent* e)
{
    // Shift is removed for the lookup so that Shift+Tab can be found as Tab; the direction is then
    // taken from the event's own modifiers.
    switch (engineKeyFromQt(e->key(), e->modifiers() & ~Qt::ShiftModifier)) {
    case kKeyReturn:
    case kKeyEnter:
    case kKeySpace:
    case kKeyDeviceAction:
        // With no current row the key closes the list. On a disabled row activate() returns at
        // once and the list stays.
        if (current_ >= 0)
            activate();
        else
            closePopup();
        return;
    case kKeyEscape:
    case kKeyMenu: // the key that opened the list closes it again
        e->accept();
        closePopup();
        return;
    case kKeyTab:
        step(e->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1);
        return;
    case kKeyRight:
    case kKeyDown:
        step(1);
        return;
    case kKeyBacktab:
    case kKeyLeft:
    case kKeyUp:
        step(-1);
        return;
    default:
        return;
    }
}

// The base class would ignore the release and pass it to the parent. Left empty, this ends it
// here, so releasing the key that chose a row does not act elsewhere.
void PopupList::keyReleaseEvent(QKeyEvent*) { }

void PopupList::focusOutEvent(QFocusEvent* e)
{
    // A menu of the application opening over the list is no dismissal; any other loss of focus is.
    if (e->reason() != Qt::PopupFocusReason)
        closePopup();
}

void PopupList::handlePressOrMove(QPoint point)
{
    // Moving off the rows keeps the last one highlighted.
    const int index = itemAt(point);
    if (index >= 0)
        setCurrent(index);
}

void PopupList::handleRelease(QPoint point)
{
    // The first release after a long press ends the press that opened the list, wherever it
    // lands: it never closes the list, and the next tap outside does.
    const bool endsOpeningPress = openedByPress_;
    openedByPress_ = false;
    const int index = itemAt(point);
    if (index >= 0) {
        // Activates the highlighted row, which a press or move has set, rather than the one under
        // the release. After a long press without any movement nothing may be highlighted yet, and
        // the list stays open for a proper tap.
        if (current_ >= 0 && items_[static_cast<std::size_t>(current_)].enabled)
            activate();
        return;
    }
    if (!endsOpeningPress)
        closePopup();
}

void PopupList::mousePressEvent(QMouseEvent* e)
{
    handlePressOrMove(e->position().toPoint());
}

void PopupList::mouseMoveEvent(QMouseEvent* e)
{
    handlePressOrMove(e->position().toPoint());
}

void PopupList::mouseReleaseEvent(QMouseEvent* e)
{
    handleRelease(e->position().toPoint());
}

bool PopupList::eventFilter(QObject* watched, QEvent* e)
{
    // Once closing has begun, events pass through untouched, although the filters remain until the
    // destructor removes them.
    if (closing_ || !isVisible() || watched == this)
        return QFrame::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Escape) {
            key->ignore();
            closePopup();
            return true;
        }
        keyPressEvent(key);
        // Keys the list has no use for are consumed as well, so the widget underneath does not
        // react while the list is open.
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        // A mouse event of another widget: its position taken relative to the list.
        auto* mouse = static_cast<QMouseEvent*>(e);
        // Outside the list the mapped point lies beyond its rows, so itemAt() gives -1 and a
        // release can dismiss it. Returning true keeps that same tap from acting on the widget
        // below.
        const QPoint point = mapFromGlobal(mouse->globalPosition().toPoint());
        if (e->type() == QEvent::MouseButtonRelease)
            handleRelease(point);
        else
            handlePressOrMove(point);
        return true;
    }
    default:
        return QFrame::eventFilter(watched, e);
    }
}
