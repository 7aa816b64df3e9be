// The state of the open structured book: everything that belongs to that book and to nothing
// else, made at open and dropped at close. One instance at a time, reached through
// bookState() (null while no structured book is open), and the compiled main document it
// reads, reached through documentRoot(). UI thread.
#pragma once

#include "reader/engine/bridges/StructuredBookRecords.h"
#include "reader/engine/xml/XmlReader.h"
#include "reader/structured/book/DisplayAttributes.h"
#include "reader/structured/document/DocumentModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EntryTable;
struct DocNode;

// A reading position: entry index, byte offset of the page's text node in the entry's text,
// character offset inside that node. Text and character offset 0 mean the entry's start.
struct BookPosition {
    std::int32_t entry = 0;
    std::int32_t textOffset = 0;
    std::int32_t charOffset = 0;
};

inline constexpr int kReturnStackDepth = 8;
inline constexpr std::size_t kBookInfoEntryNameMax = 31;

// The book's defaults after its display keywords were translated.
struct BookDefaults {
    std::uint8_t layoutMode = 0;
    std::uint8_t charSpacing = 0;
    std::uint8_t lineSpacing = 0;
    std::uint8_t margin = 0;
    std::string fontList; // Shift_JIS; empty when the book gives none
    std::int32_t fontSize = 0;
    std::uint8_t bold = 0;
};

// A line-break character set as 16-bit text, 0-terminated; none when the book has its own none.
using LineBreakSet = std::optional<std::vector<std::uint16_t>>;

struct StructuredBookState {
    int containerHandle = -1;
    XmlReaderState xmlState; // the tokenizer of every parse pass over this book's entries
    BookPosition pending;
    // Link-jump return positions, newest first; an item whose entry is -1 is empty.
    std::array<BookPosition, kReturnStackDepth> returnStack {};
    // The page's first char_id element that is no web link ("リンクへ"), and its current object.
    const DocNode* currentLinkNode = nullptr;
    const DocNode* currentObjectNode = nullptr;
    std::string bookInfoEntryName; // at most kBookInfoEntryNameMax bytes
    std::array<std::uint8_t, 2> savedDisplayBytes {};
    BookPosition savedPosition;
    bool errorFlag = false;
    std::optional<DisplayRecord> displayRecord; // its strings are dropped once translated
    bool directionFixedNow = false;
    bool directionFixedByBook = false;
    bool holdingFixed = false;
    BookDefaults defaults;
    LineBreakSet lineStartForbidden;
    LineBreakSet lineEndForbidden;
    LineBreakSet thirdLineBreakSet;
    bool overlayDrawing = false;
    BookmarkTable bookmarks;
    DisplayAttributeLayers layers;
    std::unique_ptr<EntryTable> entryTable;

    StructuredBookState();
    ~StructuredBookState();
    StructuredBookState(const StructuredBookState&) = delete;
    StructuredBookState& operator=(const StructuredBookState&) = delete;
};

// The open book's state; null while no structured book is open.
StructuredBookState* bookState();
// Makes a fresh state current (the return stack all empty); false when memory runs out.
bool createBookState();
// Drops the state; harmless when there is none.
void destroyBookState();

// The compiled main document of the open book; null while none is loaded.
DocumentRoot* documentRoot();
// The one root the open uses (reset before each load).
DocumentRoot& documentRootStorage();
void setDocumentRoot(DocumentRoot* root);
