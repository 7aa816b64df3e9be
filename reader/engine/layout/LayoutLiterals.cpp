// The table of every plain-text layout literal, made from the list in the header.
#include "reader/engine/layout/LayoutLiterals.h"

#define LUMEN_LAYOUT_LITERAL_ROW(name, eucBytes, utf8Text) { #name, name, utf8Text },
const EngineLiteral kLayoutLiterals[] = { LUMEN_LAYOUT_LITERALS(LUMEN_LAYOUT_LITERAL_ROW) };
#undef LUMEN_LAYOUT_LITERAL_ROW

const std::size_t kLayoutLiteralCount = sizeof kLayoutLiterals / sizeof kLayoutLiterals[0];
