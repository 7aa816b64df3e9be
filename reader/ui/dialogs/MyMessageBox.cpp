// The message panel of lines.
#include "reader/ui/dialogs/MyMessageBox.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Shows a message as a plain panel of lines. setMessage() splits the text and sizes the panel, and
// paintEvent() draws the stored lines; both space them with lineStep(), so size and drawing stay
// in step.
constexpr int kLineGap = 8;

int lineStep(const QFont& font)
{
    // A font set in points reports a pixel size of -1, so its measured height is used. A 16-pixel
    // font gives a step of 24.
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    return pixels + kLineGap;
}

} // namespace

MyMessageBox::MyMessageBox(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QFrame(parent, flags)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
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
    // Starting at 1 is sound because split() returns at least one entry, even for an empty
    // message.
    for (int n = 1; n < lines.size(); ++n)
        if (lines[n].size() > lines[longest].size())
            longest = n;
    textWidth = QFontMetrics(font()).horizontalAdvance(lines[longest]);
    // lineCount counts separators, one less than the lines. Two lines at step 24 give (1 + 3) * 24
    // = 96, two steps more than the lines take.
    textExtent = (lineCount + 3) * lineStep(font());
    // Upright in every holding: the desktop screen does not turn with the reader.
    setGeometry(0, 0, textWidth + 20, textExtent);
    show();
    setFocus();
}

void MyMessageBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().windowText().color());
    const QRect contents = contentsRect();
    const int ascent = QFontMetrics(font()).ascent();
    for (int n = 0; n < lines.size(); ++n) {
        const int step = n * lineStep(font()) + kLineGap;
        painter.drawText(contents.left() + 8, contents.top() + step + ascent, lines[n]);
    }
}
