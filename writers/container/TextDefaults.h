// The `text_default_attribute` element at the head of an entry's XML text, written from a plan:
// the writing-direction switch (`baseline`), vertical centring (`valign`), the entry's own kinsoku
// sets with hanging punctuation, and its font-name list (`text_default_font`). The element goes
// right after the `text_data` start tag, where the reader looks for it.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct DocKinsokuPlan {
    QByteArray method = "normal"; // "none" leaves the book's own sets in force
    std::optional<QByteArray> hanging; // hanging_punctuation: "yes" allows the hanging set
    std::optional<QByteArray> lineStartProhibited; // top_prohibit_char
    std::optional<QByteArray> lineEndProhibited; // end_prohibit_char
    std::optional<QByteArray> hangingChars; // hanging_char
};

struct DocTextDefaultsPlan {
    std::optional<QByteArray> baseline;
    std::optional<QByteArray> valign;
    std::optional<DocKinsokuPlan> kinsoku;
    std::optional<QByteArray> fontName; // text_default_font fontname
};

// The element as written (attribute values and set texts escaped for XML).
QByteArray textDefaultAttributeElement(const DocTextDefaultsPlan& plan);
// Puts the element after the `text_data` start tag of `text`; false with *error set when the text
// has no such tag or already holds a `text_default_attribute`.
bool insertTextDefaults(QByteArray* text, const DocTextDefaultsPlan& plan, QString* error);
