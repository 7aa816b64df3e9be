// Writes the compiled main document of a structured book into a container plan, for tests, fuzz
// seeds, the sample book and tlfwrite: the main entry, the content entry (volume, entry headers,
// global variables, display record, table of contents), one page record per entry with its
// segments, anchors, variables, objects, conditions and actions, and the entries' XML texts.
// Big-endian tagged records as the loader reads them. Damage switches spoil chosen fields.
#pragma once

#include "writers/container/ContainerWriter.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

struct DocVariablePlan {
    QByteArray name;
    std::int32_t initialValue = 0;
    std::uint8_t state = 2;
};

// A test of a condition: comparison (0x0240), variable reference (0x0211), link (0x0213), or a
// skipped test record of the given tag.
struct DocTestPlan {
    enum class Kind { Comparison, VariableReference, Link, Skipped } kind = Kind::Comparison;
    QByteArray variable; // comparison, variable reference
    std::uint8_t scope = 0; // non-zero: a global variable
    QByteArray constant = "0"; // comparison, decimal digits
    std::uint8_t op = 0; // comparison, 0..5
    std::uint8_t linkType = 0x21; // link: 0x21, 0x22 or 2
    QByteArray targetEntryId; // link, 6 characters
    QByteArray anchorId = "      ";
    QByteArray secondId = "      ";
    std::vector<std::pair<std::int32_t, std::int32_t>> points; // raw values, 12 fractional bits
    std::uint8_t linkByte = 0;
    std::uint16_t skippedTag = 0x0210;
};

// A condition (0x0207): a leaf test, or an all-of (kind 1) or any-of (kind 2) group.
struct DocConditionPlan {
    std::uint8_t kind = 0;
    std::uint8_t context = 0; // 2 in an object's block
    DocTestPlan test;
    std::vector<DocConditionPlan> children;
};

struct DocActionListPlan;
struct DocConditionalPlan;

// An action: object (0x0292), jump (0x0299), object display (0x029A), assignment (0x029B), mask
// (0x029E), a skipped action record of the given tag, or an inline conditional block.
struct DocActionPlan {
    enum class Kind { Object, Jump, ObjectDisplay, Assignment, Mask, Skipped, Conditional } kind = Kind::Jump;
    QByteArray text;
    // object
    std::uint8_t objectType = 1;
    QByteArray id = "      ";
    QByteArray secondId = "      ";
    QByteArray mimeType = "image/png"; // type 1: written into its 0x0304 source record
    QByteArray sourceEntry;
    // jump: a text target (web address) or an entry id and anchor
    std::optional<QByteArray> targetText;
    QByteArray targetEntryId = "      ";
    std::optional<QByteArray> anchorId;
    std::uint8_t jumpType = 0;
    // object display
    std::uint8_t displayFlags = 0;
    std::optional<std::array<std::uint8_t, 3>> firstColour;
    std::optional<std::array<std::uint8_t, 3>> secondColour;
    // assignment and mask
    QByteArray variable;
    std::uint8_t scope = 0;
    QByteArray value = "0";
    std::uint8_t idType = 2;
    std::optional<std::array<std::uint8_t, 3>> maskColour;
    std::uint8_t toggle = 1;
    std::uint16_t skippedTag = 0x0290;
    std::vector<DocConditionalPlan> conditional; // one block when kind is Conditional
};

struct DocActionListPlan {
    std::uint8_t mode = 0; // 3 inside an object's block
    std::uint8_t value = 0;
    std::vector<DocActionPlan> items;
};

// A conditional block (0x0206).
struct DocConditionalPlan {
    DocConditionPlan condition;
    DocActionListPlan thenList;
    std::vector<std::pair<DocConditionPlan, DocActionListPlan>> branches;
    std::optional<DocActionListPlan> otherwise;
};

// An object (0x0202): kind 0, 1 or 2 and its block, read in object context.
struct DocObjectPlan {
    std::uint8_t kind = 0;
    DocConditionalPlan block;
};

struct DocSegmentPlan {
    std::uint32_t start = 0;
    // In place: the segment's last byte. By reference only the last segment's counts: the text's
    // last byte offset (0: the text's size - 1).
    std::uint32_t last = 0;
    QByteArray prefix;
    QByteArray suffix;
    std::uint8_t flag = 0; // by reference
};

struct DocAnchorPlan {
    QByteArray id; // 6 characters in place; 4 by reference (the loader prefixes "CR")
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

struct DocEntryPlan {
    QByteArray id; // 6 characters
    QByteArray textEntry; // the container entry of its XML text
    QByteArray text; // that entry's bytes
    enum class SegmentForm { InPlace, ByReference } form = SegmentForm::InPlace;
    std::vector<DocSegmentPlan> segments; // none: one segment over the whole text
    std::vector<DocAnchorPlan> anchors;
    std::uint8_t type = 0;
    bool colourRecord = false;
    std::vector<DocVariablePlan> variables;
    std::optional<DocActionListPlan> ownActions;
    std::vector<DocObjectPlan> objects;
};

struct DocTocPlan {
    QByteArray title;
    QByteArray targetEntryId;
    std::optional<QByteArray> anchorId;
};

struct DocDisplayPlan {
    std::uint8_t writingDirection = 0;
    std::uint8_t holding = 0;
    QByteArray charSpacing;
    QByteArray lineSpacing;
    QByteArray margin;
    QByteArray fontNames;
    QByteArray fontSize;
    std::uint8_t bold = 0;
    std::uint8_t lineBreakCode1 = 0;
    std::uint8_t lineBreakCode2 = 1;
    QByteArray lineStartForbidden;
    QByteArray lineEndForbidden;
    QByteArray thirdLineBreakSet;
};

struct MainDocumentPlan {
    QByteArray mainEntry = "main.bvf";
    QByteArray contentEntry = "content.dat";
    QByteArray bookInfoEntry = "bookinfo.xml";
    QByteArray bookInfoText; // written as that entry when not empty
    // Where the page records, the segment texts and anchors of the by-reference form, and the
    // tests, actions and object sources go.
    QByteArray pagesEntry = "pages.dat";
    QByteArray segmentsEntry = "segments.dat";
    QByteArray refsEntry = "refs.dat";
    std::uint8_t digestKind = 0; // of every entry written
    std::vector<DocVariablePlan> globals;
    std::vector<DocEntryPlan> entries;
    std::vector<DocTocPlan> toc;
    std::optional<DocDisplayPlan> display;
    // Damage switches by name; see mainDocumentDamageHelp().
    std::map<QByteArray, QByteArray> damage;
};

QString mainDocumentDamageHelp();
// Whether a damage switch of that name belongs to the main document.
bool isMainDocumentDamage(const QByteArray& name);

// Appends the main entry, the content entry, the page and reference entries and the text entries
// to `container`; false with *error set when the plan cannot be written.
bool addMainDocument(const MainDocumentPlan& plan, ContainerPlan* container, QString* error = nullptr);

// The "document" object of a tlfwrite manifest; text files named by "file" are found relative to
// baseDir. A "generated" object goes to `makeGenerated` (refused without one).
bool mainDocumentPlanFromJson(const QJsonObject& document, const QString& baseDir, MainDocumentPlan* plan,
    QString* error, const GeneratedDocumentMaker& makeGenerated = {});

// A number of a manifest: a JSON number, a string in C notation ("0x0210", "12") or a boolean (1 or
// 0); `fallback` when the key is absent or its value is none of these.
qint64 manifestNumber(const QJsonObject& object, const char* key, qint64 fallback = 0);
