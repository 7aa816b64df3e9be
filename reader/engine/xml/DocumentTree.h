// The document tree of a structured book's text: the XML reader's callbacks build `DocNode`s
// with one shared buffer of UTF-16 units for their text. A parse pass builds a window of the text
// around a start point (it stops after the run that takes it past kDocWindowUnits units), the
// text around a jump or `char_id` target (the same window, counted from the target), or the
// whole range. Every pass starts from an empty tree; nodes live until the next pass.
// UI thread only.
#pragma once

#include "reader/engine/xml/DocNode.h"

#include <cstdint>
#include <memory>
#include <string>

inline constexpr std::uint32_t kDocTextBufferUnits = 34816;
inline constexpr std::uint32_t kDocWindowUnits = 3072;

// The builder's record: kept from the first pass until freeDocumentTree.
struct DocumentTree {
    DocNode* root = nullptr;
    DocNode* textBody = nullptr; // the first `text_body` element
    DocNode* current = nullptr; // where the next node goes
    std::unique_ptr<std::uint16_t[]> text; // kDocTextBufferUnits units
    std::uint32_t textUsed = 0;
    int bufferCount = 1;
    int currentBuffer = 0;
    std::uint32_t unitsSinceTarget = 0;
    bool continueFlag = false; // read the whole range
    bool targetPending = false;
    std::uint32_t targetStartOffset = 0;
    DocNode* targetNode = nullptr; // the caller reads it once and clears it
    std::uint32_t targetUnitIndex = 0;
    bool hasCharIdTarget = false;
    std::string charIdTarget;
    int brAttributeCount = 0; // of the last `br` start tag
};

// The builder (null before the first pass or after freeDocumentTree).
DocumentTree* documentTree();

// Prepares a pass over `startOffset` .. `endOffset` of the entry (after `prefix`, when given):
// a window pass, or with `targetPass` set a pass that takes its target from the open book's jump
// request (and clears it); `charIdTarget` (null: none) looks for the `char_id` element with that
// value. Call after xmlSetCallbacks. 0 when memory is short (the pass must not run).
int beginTreeParse(int targetPass, std::uint32_t startOffset, std::uint32_t endOffset, const char* prefix,
    const char* charIdTarget);
// Prepares a pass that reads the whole range `startOffset` .. + `length`.
int beginTreeParseFull(std::uint32_t startOffset, std::uint32_t length, const char* prefix);
// Empties the tree, creating the builder and its text buffer on first use; 0 when memory is short.
int ensureDocumentTree();
// Frees every node and clears the builder except its text buffer.
void resetDocumentTree();
// Frees the nodes, the text buffer and the builder.
void freeDocumentTree();
// Hands the nodes of the last pass to the caller, leaving the builder empty: a window of a long
// entry stays readable while the next window is parsed. The units of its text nodes live in the
// shared buffer and are overwritten by the next pass. Free with freeDetachedTree.
DocNode* detachDocumentTree();
void freeDetachedTree(DocNode* root);

// The reader's callbacks (register them with xmlSetCallbacks).
int onTreeStartElement(const char* name, int attributeCount, const char* attributes, int attributeBytes,
    std::uint32_t sourceOffset);
void onTreeEndElement(const char* name);
int onTreeCharacters(
    const std::uint16_t* units, int count, std::uint32_t sourceOffset, std::uint32_t sourceLength);
// The parse-end hook; does nothing.
void emptyHookB();

DocNode* documentTreeRoot();
DocNode* textBodyNode();
// The tree's text buffer (null before the first pass).
const std::uint16_t* documentTreeText();

// The next `128 + 2 * n` bytes of the book-information text area of the open book; null when
// there is no room.
char* bookInfoAlloc(int n);
