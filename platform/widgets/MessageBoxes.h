// Modal message boxes of the programs: warnings and yes/no questions. Every box goes through one
// place so that tests and scripted runs can answer without a person:
//   - a hook installed with setMessageAnswerHook sees each box and gives the answer;
//   - otherwise, with the environment variable PLATFORM_MESSAGE_ANSWER set to "yes" or "no", no
//     box is shown: the text is written to standard error as "message: <text>" and the question
//     gets that answer (a warning is simply acknowledged).
// Once the program ends on a termination signal (platform/widgets/TerminationSignals.h) no one may
// be there to answer: from then on a box that neither of those answers is not shown; its text goes
// to the log (category "lumen.platform.boxes", a warning), a warning is acknowledged and a
// question gets "No", as a box that the signal closes does.
// GUI thread only.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform {

enum class MessageKind {
    Warning, // one button, acknowledged
    Question, // "Yes" and "No"
};

// Returns true for "Yes" (ignored for warnings).
using MessageAnswerHook = std::function<bool(MessageKind kind, const QString& caption, const QString& text)>;
// Installs the hook; an empty function removes it.
void setMessageAnswerHook(MessageAnswerHook hook);

// Whether boxes go to the log instead of a person: set when a termination signal arrives, cleared
// when the object that handles the signals ends.
void setBoxesUnattended(bool unattended);

// A modal warning over `parent`.
void showWarningMessage(QWidget* parent, const QString& caption, const QString& text);
// A modal question with "Yes" and "No", "Yes" the default unless `isYesDefault` is false, and
// Escape or the close control "No"; true for "Yes".
bool askYesNo(QWidget* parent, const QString& caption, const QString& text, bool isYesDefault = true);

} // namespace platform
