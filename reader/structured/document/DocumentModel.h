// The compiled main document of a structured book, held in memory: one root with one volume,
// one BookEntry per entry (the engine's EntryRecord plus the parsed page), table-of-contents
// items, cached referenced entries and the typed nodes of links, jumps, assignments, masks,
// objects, tests and conditions. Nodes own their children; variables are the ObjectState lists
// the per-book files save, and nodes point into them (a list is never resized once read).
// UI thread.
#pragma once

#include "reader/engine/bridges/StructuredBookRecords.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kIdLength = 6;
// A 6-character id with its NUL; six blanks mean none.
using DocId = std::array<char, kIdLength + 1>;
DocId blankId();
DocId idFromBytes(const char* bytes); // the first 6 bytes
bool isBlankId(const DocId& id);

// The loader's statuses.
enum DocStatus : int {
    kDocOk = 0,
    kDocNothing = 1, // nothing to read: no segments, a negative point value, no object source
    kDocNoMemory = 3,
    kDocParseError = 9, // wrong tag, unreadable referenced entry, a value or length out of range
};

// Variables are the ObjectState records: kind is the state byte (2 two-state, saved; 0 reset on
// entering), then the initial and current values and the name.
using VariableRecord = ObjectState;
using VariableList = ObjectStateList;

enum class NodeKind : std::uint32_t {
    LinkArea = 9,
    VariableReference = 10,
    Assignment = 13,
    Jump = 14,
    Mask = 15,
    Object = 16,
    ConditionalBlock = 17, // its own kind, so that nothing takes a block for an assignment
    ObjectDisplay = 18, // the object-display action; kind 15 stays the mask's
    Comparison = 20,
    AnyOf = 21,
    AllOf = 22,
};

struct CompiledNode;
using NodePtr = std::unique_ptr<CompiledNode>;
using NodeList = std::vector<NodePtr>;

struct CompiledNode {
    explicit CompiledNode(NodeKind k)
        : kind(k)
    {
    }
    virtual ~CompiledNode() = default;
    CompiledNode(const CompiledNode&) = delete;
    CompiledNode& operator=(const CompiledNode&) = delete;
    // Tests and conditions: 0 with *result 1 or 0; 1 when the node is no test or result is null.
    virtual int evaluate(int* result) const;

    NodeKind kind;
    std::optional<std::string> text; // the record's opening counted string, where it has one
};

// Link area (0x0213).
struct LinkAreaNode : CompiledNode {
    LinkAreaNode()
        : CompiledNode(NodeKind::LinkArea)
    {
    }
    std::uint8_t linkType = 0; // 0x21, 0x22 or 2
    DocId anchorId = blankId();
    DocId secondId = blankId();
    DocId targetId = blankId(); // the target entry
    std::uint8_t flag = 2;
    // Each point: x in the high 16 bits, y in the low 16 bits (the stored values / 4096).
    std::vector<std::uint32_t> points;
};

// Variable reference (0x0211).
struct VariableReferenceNode : CompiledNode {
    VariableReferenceNode()
        : CompiledNode(NodeKind::VariableReference)
    {
    }
    VariableRecord* variable = nullptr;
    bool global = false;
};

// Assignment (0x029B).
struct AssignmentNode : CompiledNode {
    AssignmentNode()
        : CompiledNode(NodeKind::Assignment)
    {
    }
    VariableRecord* variable = nullptr;
    bool global = false;
    std::int32_t value = 0;
};

// Jump (0x0299).
struct JumpNode : CompiledNode {
    JumpNode()
        : CompiledNode(NodeKind::Jump)
    {
    }
    std::optional<std::string> targetText; // a web address or other text target
    DocId targetEntryId = blankId();
    DocId anchorId = blankId();
    std::uint8_t type = 0;
};

// Mask (0x029E).
struct MaskNode : CompiledNode {
    MaskNode()
        : CompiledNode(NodeKind::Mask)
    {
    }
    std::uint8_t idType = 2;
    DocId firstId = blankId();
    DocId secondId = blankId(); // the char_id value the mask covers
    std::string variableName;
    std::uint8_t scope = 0; // 1 a global variable, 0 one of the current entry
    std::uint8_t hasColour = 0;
    std::array<std::uint8_t, 3> colour {};
    std::uint8_t toggle = 0;
};

// Object (0x0292).
struct ObjectNode : CompiledNode {
    ObjectNode()
        : CompiledNode(NodeKind::Object)
    {
    }
    std::uint8_t type = 0;
    DocId id = blankId();
    DocId secondId = blankId();
    std::string mimeType; // at most 15 bytes
    std::string sourceEntry; // at most 107 bytes
};

// Object display (0x029A).
struct ObjectDisplayNode : CompiledNode {
    ObjectDisplayNode()
        : CompiledNode(NodeKind::ObjectDisplay)
    {
    }
    DocId id = blankId();
    DocId secondId = blankId();
    std::uint8_t flags = 0;
    std::optional<std::array<std::uint8_t, 3>> firstColour;
    std::optional<std::array<std::uint8_t, 3>> secondColour;
};

// Comparison (0x0240): the variable's current value against the constant; a variable the book
// does not have cannot be evaluated (1).
struct ComparisonNode : CompiledNode {
    ComparisonNode()
        : CompiledNode(NodeKind::Comparison)
    {
    }
    int evaluate(int* result) const override;
    VariableRecord* variable = nullptr;
    bool global = false;
    std::int32_t constant = 0;
    std::uint8_t op = 0; // 0 ==, 1 !=, 2 <, 3 <=, 4 >, 5 >=
};

// Any of (kind 21) and all of (kind 22).
struct GroupNode : CompiledNode {
    explicit GroupNode(NodeKind k)
        : CompiledNode(k)
    {
    }
    int evaluate(int* result) const override;
    NodeList children;
};

// Conditional block (0x0206): the first branch whose condition holds runs its list; `next` is
// the following branch, `otherwise` the list when none holds (held by the first block of the
// chain). A condition that made no node leaves `condition` empty.
struct ConditionalBlockNode : CompiledNode {
    ConditionalBlockNode()
        : CompiledNode(NodeKind::ConditionalBlock)
    {
    }
    NodePtr condition;
    NodeList thenList;
    std::int32_t displayValue = 0;
    std::unique_ptr<ConditionalBlockNode> next;
    std::optional<NodeList> otherwise;
};

// An object of an entry (0x0202): its area tests and its actions.
struct PageObject {
    NodeList areas;
    NodeList actions;
    std::int32_t value = 0; // the display value of its action list
    std::int32_t mode = 2;
};

// A text segment: a byte range of the entry's XML text with the texts that reopen the elements
// open at its start and close those open at its end.
struct ContentSegment {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::string prefix;
    std::string suffix;
    std::uint8_t flag = 0;
};

struct EntryAnchor {
    DocId id = blankId();
    std::int32_t start = -1;
    std::int32_t end = -1;
    std::int16_t startSegment = -1;
    std::int16_t endSegment = -1;
};

// The per-entry display override (12 bytes in the book's own layout); its font name is owned.
struct DisplayAttributeOverride {
    std::array<std::uint8_t, 8> values {};
    std::string fontName;
};

struct BookVolume;

// One entry (page) of the book. `record` is what the per-book files store and restore: its id,
// override byte, texts and, once the page was parsed, its variables (`objectStates`; before the
// first parse it holds the states the user data brought, applied by name at the parse).
struct BookEntry {
    EntryRecord record;
    BookVolume* volume = nullptr;
    std::optional<std::string> textEntryName; // none while the page is not parsed
    std::uint32_t textLength = 0;
    std::vector<ContentSegment> segments;
    bool variablesRead = false;
    std::vector<PageObject> objects;
    std::int32_t displayValue = 0;
    NodeList areas; // the entry's own area list
    NodeList actions; // the entry's own action list
    std::map<std::string, EntryAnchor> anchors; // by id, byte-wise
    std::uint8_t entryType = 1;
    DisplayAttributeOverride displayOverride;
    // Where the page record (0x0183) lies: a referenced entry and the offset in it.
    std::string pageEntryName;
    std::uint32_t pageOffset = 0;

    bool isParsed() const { return textEntryName.has_value(); }
    // Frees the parsed page; the variables stay.
    void releasePage();
    // Adds an anchor under its id; false (and nothing added) when the id is already there.
    bool addAnchor(const EntryAnchor& anchor);
    // The anchor of that id (its first 6 bytes, or up to a NUL), or null.
    const EntryAnchor* findAnchor(const char* id) const;
};

struct BookVolume {
    std::vector<std::unique_ptr<BookEntry>> entries; // in file order
    BookEntry* current = nullptr;
    BookEntry* entryAt(int index) const; // null out of range
    int indexOf(const BookEntry* entry) const; // -1 when absent
    BookEntry* findById(const char* id6) const; // byte-wise, first match
};

struct TocItem {
    std::string title;
    DocId targetEntryId = blankId();
    DocId anchorId = blankId();
};

// A container entry that a reference named, read whole once.
struct RefEntry {
    std::string name;
    std::uint32_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

// The book's display record (0x0184); each string is its counted string's bytes.
struct DisplayRecord {
    std::uint8_t writingDirection = 0;
    std::uint8_t holding = 0;
    std::optional<std::string> charSpacing;
    std::optional<std::string> lineSpacing;
    std::optional<std::string> margin;
    std::optional<std::string> fontNames;
    std::optional<std::string> fontSize;
    std::uint8_t bold = 0;
    std::uint8_t lineBreakCode1 = 0;
    std::uint8_t lineBreakCode2 = 0;
    std::optional<std::string> lineStartForbidden;
    std::optional<std::string> lineEndForbidden;
    std::optional<std::string> thirdLineBreakSet;
};

struct DocumentRoot {
    std::unique_ptr<BookVolume> volume; // only one volume is accepted
    int currentVolumeIndex = -1;
    int handle = -1;
    VariableList globals; // the book's global variables
    std::vector<TocItem> toc;
    std::vector<std::unique_ptr<RefEntry>> refCache;
    std::map<std::string, RefEntry*> refIndex; // refCache by name
    std::string bookInfoEntryName; // at most 31 bytes
    std::string contentEntryName;
    std::optional<DisplayRecord> displayRecord;

    void reset(); // back to the state before a load
    bool hasTableOfContents() const { return !toc.empty(); }
};
