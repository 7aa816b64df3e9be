// The element vocabulary of structured-book text and lookups by name.
#include "reader/engine/xml/DocNode.h"

#include <cstring>

// Maps element names to rows of one constant table and finds attribute values on a node, accepting
// a long or a short spelling in both cases. Names match exactly, including case. The array size
// must equal the number of rows: spare entries would hold null names, which the lookups would pass
// to strcmp.
const DocElement kDocElements[21] = {
    { kDocBr, "br", 1, "b" },
    { kDocYoko, "yoko", 1, "y" },
    { kDocObject, "object", 0, "o" },
    { kDocCharId, "char_id", 1, "c" },
    { kDocFont, "font", 1, "f" },
    { kDocP, "p", 1, "p" },
    { kDocRuby, "ruby", 0, "r" },
    { kDocRbase, "rbase", 1, "z" },
    { kDocRtop, "rtop", 0, "a" },
    { kDocExternalChar, "external_char", 1, "e" },
    { kDocTextBody, "text_body", 1, "t" },
    { kDocHr, "hr", 0, "h" },
    { kDocTelop, "telop", 1, "l" },
    { kDocTextData, "text_data", 0, "s" },
    { kDocTextDefaultAttribute, "text_default_attribute", 0, "u" },
    { kDocKinsoku, "kinsoku", 0, "q" },
    { kDocTopProhibitChar, "top_prohibit_char", 0, "v" },
    { kDocEndProhibitChar, "end_prohibit_char", 0, "w" },
    { kDocHangingChar, "hanging_char", 0, "x" },
    { kDocTextDefaultFont, "text_default_font", 0, "d" },
    { kDocPageBreak, "page_break", 0, "g" },
};

// The result points into the static table, so callers must not free it; null means an unknown
// name.
const DocElement* findDocElement(const char* name)
{
    if (!name)
        return nullptr;
    for (const DocElement& element : kDocElements) {
        if (std::strcmp(name, element.longName) == 0 || std::strcmp(name, element.shortName) == 0)
            return &element;
    }
    return nullptr;
}

// A result of 0 is ambiguous: "ruby" gives its row's 0, and an unknown name gives 0 too.
int elementTextFlagByName(const char* name)
{
    if (!name)
        return 0;
    for (const DocElement& element : kDocElements) {
        if (std::strcmp(name, element.shortName) == 0 || std::strcmp(name, element.longName) == 0)
            return element.textFlag;
    }
    return 0;
}

const char* findAttribute(const DocNode* node, const char* longName, const char* shortName)
{
    if (!node || !node->attributes)
        return nullptr;
    // Names and values alternate, so attributeCount counts pairs: pair 1 is at indexes 2 and 3.
    // With duplicates the first match wins.
    for (int i = 0; i < node->attributeCount; ++i) {
        const char* name = node->attributes[2 * i];
        if (matchAttribute(name, longName, shortName) == 0)
            return node->attributes[2 * i + 1];
    }
    return nullptr;
}

// Returns 0 for a match, as strcmp does, so don't test it as a boolean. A null spelling is
// skipped.
int matchAttribute(const char* string, const char* longName, const char* shortName)
{
    if (!string)
        return -1;
    if (shortName && std::strcmp(string, shortName) == 0)
        return 0;
    if (longName && std::strcmp(string, longName) == 0)
        return 0;
    return -1;
}
