// The bibliography pass: reads a book's bibliography XML (`book_info` with titles, authors,
// publisher and abstract) and writes, instead of its own elements, a small page into the document
// tree: a `text_data` / `text_body` tree with the heading, a label before each item, line breaks
// and rules. Authors are joined by "、", the parts of one name by a blank; of the publisher the
// organization name is shown, else the publisher name; the abstract keeps its line breaks.
// UI thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct XmlReaderState;

// Longest organization or publisher name kept, in UTF-16 units; the rest of a longer one is
// dropped.
inline constexpr std::size_t kBookInfoNameUnits = 4096;

// Parses the bibliography entry `entryName` (`entrySize` bytes) of the open container with
// `reader` into a fresh document tree. False when the tree could not be had (memory short); the
// tree may then be partly built.
bool parseBookInfo(XmlReaderState* reader, const char* entryName, std::uint32_t entrySize);
