// Memoised one-character Shift_JIS conversions for the glyph drawing path. Every character of a
// page is decoded from the book's bytes and, for a bitmap font, encoded back into its font code;
// a round trip through the platform codec costs more than drawing the glyph, while a book uses
// only a few thousand distinct characters. Each table fills on first use with exactly what the
// conversion functions of TextConversion.h return, so callers see no difference but speed.
// GUI thread only.
#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// The first character of sjisToStringN(bytes, 2); false when those two bytes decode to nothing.
bool firstCharOfSjisPair(const std::uint8_t* bytes, QChar* character);
// The first character of sjisToStringN(&byte, 1); false when the byte decodes to nothing.
bool firstCharOfSjisByte(std::uint8_t byte, QChar* character);
// stringSjisCode(text): the Shift_JIS code of the first character, lead byte low; 0 for an empty
// text.
std::uint16_t sjisCodeOfFirstChar(const QString& text);
