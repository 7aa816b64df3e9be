// Fitting top-level windows to the device's screen as they are shown.
#include "platform/widgets/ScreenFit.h"

#include "platform/ScreenInfo.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// Room is kept for a frame at least this large: a caption bar and thin borders, as desktop window
// managers draw them. A window shown maximised may report less (no borders) than a dialog gets.
constexpr int kFrameGuessWidthPx = 8;
constexpr int kFrameGuessHeightPx = 32;

bool isFramedKind(const QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// What the window manager puts around a window: the largest frame of the windows shown so far, and
// at least the guess.
QSize frameOfShownWindows()
{
    QSize frame(kFrameGuessWidthPx, kFrameGuessHeightPx);
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && isFramedKind(window))
            frame = frame.expandedTo(window->frameGeometry().size() - window->size());
    return frame;
}

// The real screen's free area, where windows are placed.
QRect freeArea(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

class WindowFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before the window's own handler: a dialog then centres itself at its fitted size.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && isFramedKind(widget)
                && !(widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                fitToScreen(widget);
        }
        return false;
    }
};

} // namespace

QSize windowRoom(QSize frame)
{
    if (!frame.isValid())
        frame = frameOfShownWindows();
    QSize screen = freeArea(nullptr).size();
    const QSize device = deviceScreenSize();
    if (!device.isEmpty())
        screen = screen.isEmpty() ? device : screen.boundedTo(device);
    return (screen - frame).expandedTo(QSize(0, 0));
}

void fitToScreen(QWidget* window)
{
    const QSize frame = frameOfShownWindows();
    const QSize room = windowRoom(frame);
    if (room.isEmpty())
        return;
    const QSize fitted = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (fitted != window->size())
        window->resize(fitted);
    if (qobject_cast<QDialog*>(window))
        return;
    // Over the window it belongs to (or the active one), within the screen's free area.
    const QRect area = freeArea(window);
    const QWidget* over
        = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
    QRect framed(QPoint(0, 0), window->size() + frame);
    framed.moveCenter(over && over != window ? over->frameGeometry().center() : area.center());
    const int left = std::max(area.left(), std::min(framed.left(), area.right() + 1 - framed.width()));
    const int top = std::max(area.top(), std::min(framed.top(), area.bottom() + 1 - framed.height()));
    window->move(left, top);
}

QScrollArea* scrollingPage(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(page);
    return area;
}

void fitWindowsToScreen()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new WindowFitter(qApp));
}

} // namespace platform
