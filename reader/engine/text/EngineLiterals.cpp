// The table of every engine literal, made from the list in the header.
#include "reader/engine/text/EngineLiterals.h"

#define LUMEN_ENGINE_LITERAL_ROW(name, eucBytes, utf8Text) { #name, name, utf8Text },
const EngineLiteral kEngineLiterals[] = { LUMEN_ENGINE_LITERALS(LUMEN_ENGINE_LITERAL_ROW) };
#undef LUMEN_ENGINE_LITERAL_ROW

const std::size_t kEngineLiteralCount = sizeof kEngineLiterals / sizeof kEngineLiterals[0];
