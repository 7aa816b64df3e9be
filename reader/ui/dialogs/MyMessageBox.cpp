// The turned message panel.
#include "reader/ui/dialogs/MyMessageBox.h"

#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/draw/PortLayer.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kLineGap = 8;

int lineStep(const QFont& font)
{
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    return pixels + kLineGap;
}

} // namespace

MyMessageBox::MyMessageBox(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , portrait_(isPortraitHold())
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setFrameStyle(portrait_ ? (QFrame::StyledPanel | QFrame::Raised) : (QFrame::Box | QFrame::Plain));
    setAutoFillBackground(true);
    setPalette(QApplication::palette());
    setFont(japaneseFont(QApplication::font()));
}

MyMessageBox::~MyMessageBox() = default;

void MyMessageBox::setMessage(const QString& message)
{
    text = message;
    lineCount = static_cast<int>(message.count(QLatin1Char('\r')));
    lines = message.split(QLatin1Char('\r'));
    int longest = 0;
    for (int n = 1; n < lines.size(); ++n)
        if (lines[n].size() > lines[longest].size())
            longest = n;
    textWidth = QFontMetrics(font()).horizontalAdvance(lines[longest]);
    textExtent = (lineCount + 3) * lineStep(font());
    portrait_ = isPortraitHold();
    if (portrait_)
        setGeometry(0, 0, textWidth + 20, textExtent);
    else
        setGeometry(0, 0, textExtent, textWidth + 20);
    show();
    setFocus();
}

void MyMessageBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect frame = frameRect();
    if (!portrait_) {
        // The frame's light and dark edges turned a quarter with the text.
        painter.setPen(palette().light().color());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.setPen(palette().dark().color());
        painter.drawLine(frame.bottomRight() - QPoint(0, 1), frame.topRight());
        painter.drawLine(frame.topRight(), frame.topLeft() + QPoint(1, 0));
    }
    painter.setFont(font());
    painter.setPen(palette().windowText().color());
    const QRect contents = contentsRect();
    const int ascent = QFontMetrics(font()).ascent();
    for (int n = 0; n < lines.size(); ++n) {
        const int step = n * lineStep(font()) + kLineGap;
        if (portrait_) {
            painter.drawText(contents.left() + 8, contents.top() + step + ascent, lines[n]);
            continue;
        }
        // A column read from the bottom up: the line drawn across, turned a quarter.
        painter.save();
        painter.translate(contents.left() + step, contents.bottom() - 8);
        painter.rotate(-90);
        painter.drawText(0, ascent, lines[n]);
        painter.restore();
    }
}
