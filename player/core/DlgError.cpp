// The message table and the composition of each box; the showing is the presenter's.
#include "player/core/DlgError.h"

#include "platform/LocalFiles.h"
#include "player/core/DialogOpenScope.h"
#include "player/core/PlayerLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

namespace {

// Texts by number (index 0 unused, 8 has none). A line feed is a line break in the box; "<p>"
// and "<br>" make the text rich. A blank at a line's end belongs to that line.
const char* const errorMessages[DlgError::LastMessage + 1] = {
    nullptr,
    QT_TRANSLATE_NOOP("DlgError", "Not enough memory!"),
    QT_TRANSLATE_NOOP("DlgError", "You must select at least one column."),
    QT_TRANSLATE_NOOP("DlgError", "Unable to play"),
    QT_TRANSLATE_NOOP("DlgError", "Unable to open audio device"),
    QT_TRANSLATE_NOOP("DlgError", "<p>Unable to find<br>%1"),
    QT_TRANSLATE_NOOP("DlgError", "<p>No appropriate decoder for<br>%1"),
    QT_TRANSLATE_NOOP("DlgError", "<p>Are you sure you want to clear playlist?<p>"),
    nullptr,
    QT_TRANSLATE_NOOP("DlgError", "The same file already exists or a name is inaccurate"),
    QT_TRANSLATE_NOOP("DlgError", "<p>Are you sure you want to remove playlist?<p>"),
    QT_TRANSLATE_NOOP("DlgError", "It is not found"),
    QT_TRANSLATE_NOOP("DlgError", "<p>Is a library reconstructed?<p>"),
    QT_TRANSLATE_NOOP("DlgError", "<p>Is a library updated?<p>"),
    QT_TRANSLATE_NOOP("DlgError",
        "To install in specified time, it reproduces.\n"
        "When specified time comes while reproducing, it Fadoouts it."),
    QT_TRANSLATE_NOOP("DlgError", "The input value is wrong"),
    QT_TRANSLATE_NOOP("DlgError", "Unable to save file"),
    QT_TRANSLATE_NOOP("DlgError", "Unable to remove file"),
    QT_TRANSLATE_NOOP("DlgError",
        "A present library is deleted. \n"
        "The tune file is not deleted. \n"
        "This operation cannot be canceled. \n"
        "Is the library deleted?"),
    QT_TRANSLATE_NOOP("DlgError", "Please select the directory"),
    QT_TRANSLATE_NOOP("DlgError",
        "The library is made from the folder that the music file enters. \n"
        "It might take time for this processing. \n"
        "The folder can be specified from Setting menu."),
    QT_TRANSLATE_NOOP("DlgError", "This folder cannot be specified"),
    QT_TRANSLATE_NOOP("DlgError", "There are a lot of numbers of input characters"),
    QT_TRANSLATE_NOOP("DlgError", "The file cannot be read"),
    QT_TRANSLATE_NOOP("DlgError", "Is the setting of all the effect images deleted?"),
    QT_TRANSLATE_NOOP("DlgError", "The input value is empty"),
    QT_TRANSLATE_NOOP("DlgError",
        "Smartplay setting\n"
        "takes effect only\n"
        "in Smartplay mode"),
};

// Neither pointer is owned here: both objects must stay alive until setPresenter() replaces or
// clears them. A null presenter sends boxes to the log instead.
DlgErrorPresenter* presenter = nullptr;
UiState* presenterDialogState = nullptr;

// Filled by present() while no presenter is set, and emptied only by clearShownLog(). The list is
// created at its first use.
QVector<DlgError::Shown>& log()
{
    static QVector<DlgError::Shown> shown;
    return shown;
}

QString tr(const char* text)
{
    return QCoreApplication::translate("DlgError", text);
}

// Only a leading "<p>" counts, so a table text that is to be rich must start with it; a "<br>"
// further on is not enough for composeText() to escape the arguments.
bool isRichText(const QString& text)
{
    return text.startsWith(QLatin1String("<p>"));
}

// Shows the box through the presenter with the dialog-open flag set, or remembers it.
bool present(DlgError::Shown box)
{
    // Without a presenter nobody is asked, so a question comes back as false, the same as "No".
    if (!presenter) {
        // Written before the append, because the move may leave the box's strings empty.
        qCDebug(lcPlayer) << "DlgError: message" << box.number << box.caption << box.text;
        log().append(std::move(box));
        return false;
    }
    // Lives until the function returns, so the flag covers the whole call of the presenter and
    // then gets its earlier value back. A null state is allowed.
    DialogOpenScope dialogOpen(presenterDialogState);
    const bool answer = presenter->present(box);
    // Whatever the presenter returns for an error or a warning is dropped; only a question can
    // give true.
    return box.kind == DlgError::Box::Question && answer;
}

// The text arrives already composed; `argument` is just recorded beside it, so that a reader of
// the log can check it apart from the wording.
DlgError::Shown errorBox(int n, const QString& argument, const QString& text, QWidget* parent)
{
    DlgError::Shown box;
    box.number = n;
    box.argument = argument;
    box.kind = DlgError::Box::Error;
    box.caption = tr(QT_TRANSLATE_NOOP("DlgError", "Error"));
    box.text = text;
    box.parent = parent;
    return box;
}

} // namespace

// The range is tested before the table is indexed. An empty result stands for "no such message",
// and the callers that take a number then show no box.
QString DlgError::messageText(int n)
{
    if (n < FirstMessage || n > LastMessage || !errorMessages[n])
        return QString();
    return tr(errorMessages[n]);
}

// Message 5 with the arguments a and b puts a in place of "%1" and adds b after a blank. Message
// 16, which has no placeholder, gives "Unable to save file a b". Without arguments the text is
// returned with any placeholder still in it.
QString DlgError::composeText(int n, const QStringList& arguments)
{
    QString text = messageText(n);
    if (text.isEmpty() || arguments.isEmpty())
        return text;
    // Judged on the message before anything is filled in, so an argument that itself starts with
    // "<p>" does not change how the arguments are treated.
    const bool isRich = isRichText(text);
    QStringList shown;
    for (const QString& argument : arguments) {
        // A path whose name is not UTF-8 (Shift_JIS from a card) shows decoded, not as its bytes'
        // stand-ins (platform/LocalFiles.h); any other text is left as it is.
        const QString text = platform::displayFileName(argument);
        // In a rich message a "<" or "&" in a file name would be read as markup; escaped, it shows
        // as the character it is. In a plain message escaping would make "&amp;" visible.
        shown << (isRich ? text.toHtmlEscaped() : text);
    }
    // Each argument takes the lowest placeholder left; arguments without one follow a blank.
    // All placeholders are filled in one pass, so a "%2" inside an argument is not filled again.
    int placeholders = 0;
    // Counts placeholders upwards from "%1" and stops at the first gap. The count cannot exceed
    // the number of arguments, so the indexing of `shown` below stays in range.
    for (int i = 1; i <= shown.size(); ++i) {
        if (text.contains(QLatin1Char('%') + QString::number(i)))
            placeholders = i;
        else
            break;
    }
    if (placeholders == 1)
        text = text.arg(shown[0]);
    else if (placeholders >= 2)
        text = text.arg(shown[0], shown[1]);
    // Starts at the first argument that found no placeholder; with none in the message, that is
    // all of them.
    for (int i = placeholders; i < shown.size(); ++i)
        text += QLatin1Char(' ') + shown[i];
    return text;
}

// The message is shown as it stands: a placeholder in it is not filled, which is what the variants
// with arguments are for.
void DlgError::showError(int n, QWidget* parent)
{
    const QString text = messageText(n);
    if (!text.isEmpty())
        present(errorBox(n, QString(), text, parent));
}

void DlgError::showErrorArg(int n, const QString& argument, QWidget* parent)
{
    if (!messageText(n).isEmpty())
        present(errorBox(n, argument, composeText(n, { argument }), parent));
}

// Only `a` is recorded in the box's argument field; `b` appears in the composed text alone.
void DlgError::showErrorArg2(int n, const QString& a, const QString& b, QWidget* parent)
{
    if (!messageText(n).isEmpty())
        present(errorBox(n, a, composeText(n, { a, b }), parent));
}

// False has three sources: the answer "No", a number without a text, and no presenter being set. A
// caller can therefore act on true alone.
bool DlgError::askQuestion(int n, bool isYesDefault, QWidget* parent)
{
    const QString text = messageText(n);
    if (text.isEmpty())
        return false;
    Shown box;
    box.number = n;
    box.kind = Box::Question;
    box.caption = tr(QT_TRANSLATE_NOOP("DlgError", "Tune Deck"));
    box.text = text;
    box.isYesDefault = isYesDefault;
    box.parent = parent;
    return present(std::move(box));
}

// The caption is used as given, without translation, and is also stored as the argument, so the
// log carries it in both fields.
void DlgError::showWarning(const QString& caption, int n, QWidget* parent)
{
    const QString text = messageText(n);
    if (text.isEmpty())
        return;
    Shown box;
    box.number = n;
    box.argument = caption;
    box.kind = Box::Warning;
    box.caption = caption;
    box.text = text;
    box.parent = parent;
    present(std::move(box));
}

// Number 0 marks a free text, as the table has no message there. The text is neither translated
// nor escaped, and an empty one still makes a box, so the caller checks for that.
void DlgError::showMessage(const QString& text, QWidget* parent)
{
    present(errorBox(0, QString(), text, parent));
}

void DlgError::setPresenter(DlgErrorPresenter* newPresenter, UiState* dialogState)
{
    presenter = newPresenter;
    // The state is dropped together with the presenter, so no pointer to it stays behind once the
    // presenter is cleared.
    presenterDialogState = newPresenter ? dialogState : nullptr;
}

// The reference is to the live list: later boxes and clearShownLog() change what it shows, so copy
// it to keep a snapshot.
const QVector<DlgError::Shown>& DlgError::shownLog()
{
    return log();
}

void DlgError::clearShownLog()
{
    log().clear();
}
