// Characters a book brings along (`external_char`): a small picture drawn in the character cell,
// a code of one of the registered fonts, or, failing both, the alternative text the document
// tree already delivers as the element's own text. UI thread.
#pragma once

#include "reader/engine/xml/DocNode.h"

#include <cstdint>
#include <functional>
#include <string>

class PageCanvas;

enum class ExternalCharRoute : std::uint8_t {
    Text, // the alternative text (delivered as text), or nothing
    Picture, // a picture entry of the book
    FontCode, // a code of a registered font
};

struct ExternalCharChoice {
    ExternalCharRoute route = ExternalCharRoute::Text;
    int imageType = 0;
    std::string name; // picture entry
    int font = 0; // registered font, 1-based
    std::uint16_t code = 0;
};

// The registered font (1-based) whose name equals this Shift_JIS name; 0 for none.
using FontLookup = std::function<int(const char* sjisName)>;
// The registered fonts of the view state.
int findRegisteredFont(const char* sjisName);

// A code written as hexadecimal after "0x" (or "0X"), else as decimal; false for no digits, a
// code of 0 or one above 0xFFFF (also when the digits run on).
bool parseAltCode(const char* value, std::uint16_t* code);

// Which way the element is shown: a picture (in vertical writing "alt_vimg" before "alt_img")
// of one of the three picture types, else a font code whose "alt_set" names a registered font,
// else its text.
ExternalCharChoice chooseExternalChar(const DocNode* node, bool vertical, const FontLookup& lookup);

// Whether the element stands for one character cell of its own (a picture or a font code)
// rather than for its text in some writing direction.
bool isExternalCharCell(const DocNode* node);

// The drawn size of a picture of natural w by h in a cell of `size`: a picture that is not
// square keeps its proportion, its shorter side reduced so that it stays inside the cell.
void externalCharPictureSize(int naturalWidth, int naturalHeight, int size, int* width, int* height);

// Draws the element in the cell at (x, y) of `size`, its bottom on the line. False when nothing
// could be drawn (the caller then leaves the cell empty).
bool drawExternalChar(PageCanvas& canvas, const DocNode* node, int x, int y, int size, bool vertical,
    std::uint32_t colour, const FontLookup& lookup);
