// Walking the document tree in document order and reading the text of its text nodes: the
// accessors through which pages are laid out, searched and jumped in. Every function takes a
// null node as "none" and returns null or 0 for it. UI thread only.
#pragma once

#include "reader/engine/xml/DocNode.h"

#include <cstdint>

// First child, else next sibling, else the next sibling of the nearest ancestor that has one.
DocNode* nextNodeInOrder(const DocNode* node);
// None for the `text_body` node; else the previous sibling's deepest last descendant, or the parent.
DocNode* prevNodeInOrder(const DocNode* node);
// A text node under a body-text element, or an `object`, `yoko`, `br` or `external_char` element.
bool isContentNode(const DocNode* node);
DocNode* nextContentNode(const DocNode* node);
DocNode* prevContentNode(const DocNode* node);
// The next text node under a body-text element.
DocNode* nextFlaggedText(const DocNode* node);
// Back in document order to the previous text node under a body-text element; none when an
// `object`, `hr`, `telop`, `p` or `br` comes first.
DocNode* prevTextInBlock(const DocNode* node);

// Unit i of a text node; 0 outside 0 .. length - 1.
std::uint16_t textNodeCharAt(const DocNode* node, int i);
// Unit 0 of the next content node when that is a text node, else 0.
std::uint16_t firstCharOfNextText(const DocNode* node);
// The unit at offset i from the text node's start, reaching one content node beyond either end
// (a `br` there is 13; a `yoko` after it gives its first text with '!' and '?' made full-width).
std::uint16_t charAtOffset(const DocNode* node, int i);
// A malloc'ed, 0-terminated copy of the text node's units; null for an empty node.
std::uint16_t* copyNodeText(const DocNode* node);

// How many of `count` units cover `byteCount` bytes of the source text: each unit counts its
// length in the declared encoding (UTF-8: 1, 2 or 3 bytes, a surrogate pair 4; Shift_JIS: 1 or
// 2), and a unit only partly covered counts.
std::uint32_t unitsForSourceBytes(const std::uint16_t* units, int count, std::uint32_t byteCount);
// The text node's source offset plus the source bytes of its first n units.
std::uint32_t sourceOffsetOfChar(const DocNode* node, int n);
