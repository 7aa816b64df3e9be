// Writing an entry's text_default_attribute element.
#include "writers/container/TextDefaults.h"

namespace {

// Takes raw text: a value that is already escaped is escaped again, so "&lt;" becomes "&amp;lt;".
QByteArray escaped(const QByteArray& value)
{
    QByteArray out;
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// An unset value gives no bytes at all, while a set but empty one still writes name="". The
// leading space lets results be joined straight onto the tag name.
QByteArray attribute(const char* name, const std::optional<QByteArray>& value)
{
    return value ? QByteArray(" ") + name + "=\"" + escaped(*value) + "\"" : QByteArray();
}

QByteArray textElement(const char* name, const std::optional<QByteArray>& text)
{
    return text ? QByteArray("<") + name + ">" + escaped(*text) + "</" + name + ">" : QByteArray();
}

} // namespace

QByteArray textDefaultAttributeElement(const DocTextDefaultsPlan& plan)
{
    QByteArray children;
    if (plan.kinsoku) {
        const DocKinsokuPlan& k = *plan.kinsoku;
        // method is not optional in the plan, so this attribute is written for every kinsoku
        // element; the other parts drop out when unset.
        children += "<kinsoku" + attribute("method", k.method) + attribute("hanging_punctuation", k.hanging)
            + ">" + textElement("top_prohibit_char", k.lineStartProhibited)
            + textElement("end_prohibit_char", k.lineEndProhibited)
            + textElement("hanging_char", k.hangingChars) + "</kinsoku>";
    }
    if (plan.fontName)
        children += "<text_default_font" + attribute("fontname", plan.fontName) + "/>";
    const QByteArray start
        = "<text_default_attribute" + attribute("baseline", plan.baseline) + attribute("valign", plan.valign);
    // A plan with nothing set still yields an element, the self-closed <text_default_attribute/>.
    return children.isEmpty() ? start + "/>" : start + ">" + children + "</text_default_attribute>";
}

bool insertTextDefaults(QByteArray* text, const DocTextDefaultsPlan& plan, QString* error)
{
    // Both checks come before the insert, so a failed call leaves the text unchanged. error is
    // written without a null check, so callers must pass one.
    if (text->contains("<text_default_attribute")) {
        *error = QStringLiteral("the text already holds a text_default_attribute");
        return false;
    }
    qsizetype at = text->indexOf("<text_data");
    const qsizetype close = at < 0 ? -1 : text->indexOf('>', at);
    if (close < 0) {
        *error = QStringLiteral("the text has no text_data start tag");
        return false;
    }
    // For text starting "<text_data>", close is 10 and the element goes in at 11.
    at = close + 1;
    text->insert(at, textDefaultAttributeElement(plan));
    return true;
}
