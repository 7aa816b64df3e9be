// Message boxes with a scripted answer for tests and unattended runs.
#include "platform/widgets/MessageBoxes.h"

#include "platform/widgets/ScreenFit.h"

#include <QLoggingCategory>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

Q_LOGGING_CATEGORY(lcBoxes, "lumen.platform.boxes", QtWarningMsg)

namespace {

bool unattended = false;

// True, after writing the box to the log, when no one is to answer it.
bool loggedUnattended(MessageKind kind, const QString& caption, const QString& text)
{
    if (!unattended)
        return false;
    // A rich text is logged as the words it shows; its lines make one line of the log.
    QString shown = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    shown = shown.simplified();
    qCWarning(lcBoxes, "not shown, the program is ending on a signal: %s%s%s%s", qUtf8Printable(caption),
        caption.isEmpty() ? "" : ": ", qUtf8Printable(shown),
        kind == MessageKind::Question ? " (answered No)" : "");
    return true;
}

MessageAnswerHook& answerHook()
{
    static MessageAnswerHook hook;
    return hook;
}

// 1 for "yes", 0 for "no", -1 when the environment asks for real boxes.
int scriptedAnswer()
{
    const char* answer = std::getenv("PLATFORM_MESSAGE_ANSWER");
    if (!answer || !*answer)
        return -1;
    return std::strcmp(answer, "no") == 0 ? 0 : 1;
}

// Room a box takes besides its text: the icon, the margins and the window frame.
constexpr int kBoxAllowancePx = 120;

// The texts are laid out by hand, line by line, for the handheld's screen; the toolkit's box would
// wrap any text wider than half the screen, breaking those lines in the middle (a line ending in
// one character). Each line of a plain text is kept whole while the widest fits the device's screen
// beside the icon; a longer text is left to wrap, so that nothing is cut off, and a caller's rich
// text keeps its own layout.
void setTextKeepingLines(QMessageBox& box, const QString& text)
{
    const QFontMetrics metrics(box.font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    if (Qt::mightBeRichText(text) || widest > windowRoom().width() - kBoxAllowancePx) {
        box.setText(text);
        return;
    }
    box.setTextFormat(Qt::RichText);
    box.setText(
        QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>"));
}

// The window manager writes a box's caption (the program's name when the caller gives none) in
// its title bar beside the bar's icon and buttons, and cuts a caption that does not fit in the
// middle: a box sized for a short text ("見つかりません。") showed "lum... der". A box is made wide
// enough for its caption in a bold face of its font and for the icon, the three buttons and the gaps
// around them (six squares of the caption's height leave some room to spare), no wider than half
// the device's screen, beyond which the toolkit's box would start wrapping the text's lines.
void keepCaptionWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QString caption
        = box.windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : box.windowTitle();
    QFont bold = box.font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    constexpr int kTitleBarSquares = 6;
    constexpr int kTitleBarPaddingPx = 6;
    const int wanted
        = metrics.horizontalAdvance(caption) + kTitleBarSquares * (metrics.height() + kTitleBarPaddingPx);
    const int width = std::min(wanted, windowRoom().width() / 2);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
        std::max(grid->columnCount(), 1));
}

} // namespace

void setBoxesUnattended(bool isUnattended)
{
    unattended = isUnattended;
}

void setMessageAnswerHook(MessageAnswerHook hook)
{
    answerHook() = std::move(hook);
}

void showWarningMessage(QWidget* parent, const QString& caption, const QString& text)
{
    if (answerHook()) {
        answerHook()(MessageKind::Warning, caption, text);
        return;
    }
    if (scriptedAnswer() >= 0) {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
        return;
    }
    if (loggedUnattended(MessageKind::Warning, caption, text))
        return;
    QMessageBox box(QMessageBox::Warning, caption, QString(), QMessageBox::Ok, parent);
    setTextKeepingLines(box, text);
    keepCaptionWhole(box);
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& caption, const QString& text, bool isYesDefault)
{
    if (answerHook())
        return answerHook()(MessageKind::Question, caption, text);
    const int scripted = scriptedAnswer();
    if (scripted >= 0) {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
        return scripted == 1;
    }
    if (loggedUnattended(MessageKind::Question, caption, text))
        return false;
    QMessageBox box(QMessageBox::Information, caption, QString(), QMessageBox::NoButton, parent);
    setTextKeepingLines(box, text);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(isYesDefault ? yes : no);
    box.setEscapeButton(no);
    keepCaptionWhole(box);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace platform
