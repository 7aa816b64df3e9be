// The node of a structured book's document tree, and the fixed element vocabulary it is built
// from. Each element of the vocabulary has a long and a one-letter short name (books use either)
// and a body-text flag: whether its text is shown as body text (ruby readings under `rtop` and
// the character lists under `kinsoku` are not).
#pragma once

#include <cstdint>

// Element ids. 0 is an element whose name is not in the vocabulary; 21 is a text node.
enum DocElementId : std::uint32_t {
    kDocUnknown = 0,
    kDocTextData = 1,
    kDocTextDefaultAttribute = 2,
    kDocKinsoku = 3,
    kDocTopProhibitChar = 4,
    kDocEndProhibitChar = 5,
    kDocBr = 6,
    kDocHangingChar = 7,
    kDocTextBody = 8,
    kDocYoko = 9,
    kDocObject = 10,
    kDocCharId = 12,
    kDocFont = 13,
    kDocP = 14,
    kDocHr = 15,
    kDocRuby = 16,
    kDocRbase = 17,
    kDocRtop = 18,
    kDocExternalChar = 19,
    kDocTelop = 20,
    kDocText = 21,
    kDocTextDefaultFont = 22,
    kDocPageBreak = 23,
};

inline constexpr char kDocTextNodeName[] = "CHARACTOR";
inline constexpr int kDocNameBytes = 64;
// The attribute count is kept in a byte: a tag with more attributes keeps its first 255.
inline constexpr int kDocMaxAttributes = 255;

// One node. Nodes are allocated with their attribute pairs and strings behind them, and freed
// only by the tree (never one by one from outside).
struct DocNode {
    std::uint32_t type = kDocUnknown; // DocElementId
    DocNode* firstChild = nullptr;
    DocNode* lastChild = nullptr;
    DocNode* nextSibling = nullptr;
    DocNode* prevSibling = nullptr;
    DocNode* parent = nullptr;
    std::uint32_t sourceOffset = 0; // byte offset in the entry where the node starts
    char name[kDocNameBytes] = {}; // as written (long or short), "CHARACTOR", or empty (unknown)
    // Elements of the vocabulary:
    std::uint8_t textFlag = 0;
    std::uint8_t attributeCount = 0;
    const char* const* attributes = nullptr; // attributeCount pairs: name, value
    // Text nodes: the units in the tree's text buffer.
    std::int32_t textStart = -1;
    std::uint32_t textLength = 0;
};

struct DocElement {
    DocElementId id;
    const char* longName;
    std::uint8_t textFlag;
    const char* shortName;
};

// The 21 elements in the order they are searched.
extern const DocElement kDocElements[21];

// The element whose long name, then short name, equals `name` (row by row); null when none.
const DocElement* findDocElement(const char* name);
// The body-text flag of the element whose short or long name (short first, row by row) equals
// `name`; 0 when the name is not in the vocabulary.
int elementTextFlagByName(const char* name);
// The value of the node's first attribute named `shortName` or `longName` (per attribute, the
// short name is compared first); null when it has none.
const char* findAttribute(const DocNode* node, const char* longName, const char* shortName);
// 0 when `string` equals either name, else -1; a null string or name never matches.
int matchAttribute(const char* string, const char* longName, const char* shortName);
