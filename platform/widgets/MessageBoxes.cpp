// Message boxes with a scripted answer for tests and unattended runs.
#include "platform/widgets/MessageBoxes.h"

#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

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

} // namespace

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
    QMessageBox::warning(parent, caption, text);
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
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    box.setDefaultButton(isYesDefault ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace platform
