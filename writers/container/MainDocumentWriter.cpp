// Writes the compiled main document as big-endian tagged records: u16 tag, u32 length of the body
// after the 6 header bytes, then the body. Counted strings are a u16 length and the bytes; an
// entry reference is a counted entry name and a u32 offset into that entry; ids are 6 bytes.
// Records that are referred to (page content, tests, actions, segment texts) are written before
// the reference, so every offset is known when it is written. Fields the reader passes over are 0.
#include "writers/container/MainDocumentWriter.h"

#include "writers/container/EntrySegmenter.h"

#include <QFile>
#include <QJsonArray>

#include <algorithm>
#include <set>

namespace {

struct DamageSwitch {
    const char* name;
    const char* help;
};

// The one list of accepted switches: the help text, isMainDocumentDamage and the check in write
// all go through it. The writing code looks switches up by the same spelling, so a new switch
// needs a row here as well as the code that acts on it.
const DamageSwitch kDamageSwitches[] = {
    { "entryCount",
        "[=N] writes N (default 0x7FFFFFFF) as the volume's entry count, more than its bytes hold" },
    { "segmentOrder",
        "[=ID] writes the entry's segments out of order: in place each segment's last offset before its "
        "first, by reference in reverse order of their starts" },
    { "textEntryName80", "[=ID] names the entry's text entry with 80 bytes in its page content record" },
    { "wrongTag", "[=ID] writes the entry's page record with tag 0x0193" },
    { "nonZeroEndByte", "writes each end byte as 1 followed by three bytes that no reader knows" },
    { "pageOffset", "[=ID] points the entry header's page reference past the end of the page entry" },
};

constexpr std::uint16_t kTagPage = 0x0183;
constexpr std::uint16_t kTagWrongPage = 0x0193;
constexpr std::uint32_t kDefaultDamagedCount = 0x7FFFFFFF;
constexpr int kLongTextEntryName = 80;

// Higher bits are dropped, which lets the wider helpers pass shifted values without masking them
// first.
void putU8(QByteArray& out, std::uint32_t v)
{
    out.append(char(v & 0xFF));
}

void putBe16(QByteArray& out, std::uint32_t v)
{
    putU8(out, v >> 8);
    putU8(out, v);
}

void putBe32(QByteArray& out, std::uint32_t v)
{
    putBe16(out, v >> 16);
    putBe16(out, v & 0xFFFF);
}

// Negative values go out in two's complement: -1 is written as FF FF FF FF.
void putSigned32(QByteArray& out, std::int32_t v)
{
    putBe32(out, static_cast<std::uint32_t>(v));
}

// Overwrites four bytes that must already exist in the buffer; it does not extend it.
void setBe32(QByteArray& out, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// An id padded with blanks (or cut) to its width.
void putId(QByteArray& out, const QByteArray& id, int width = 6)
{
    out.append(id.left(width).leftJustified(width, ' '));
}

// Builds the page, reference and segment entries side by side in three growing buffers. A method
// that writes a record others refer to notes the buffer's size before it starts and returns it as
// the record's offset. Nothing clears the buffers, so one writer serves one call of write. The
// plan is held by reference and must outlive the writer.
class DocWriter {
public:
    explicit DocWriter(const MainDocumentPlan& plan)
        : plan_(plan)
    {
    }

    bool write(ContainerPlan* container, QString* error);

private:
    bool damaged(const char* name) const { return plan_.damage.count(name) != 0; }
    // A per-entry switch: set without a value for every entry, or for the entry of that id.
    bool damagedFor(const char* name, const DocEntryPlan& entry) const
    {
        const auto it = plan_.damage.find(name);
        return it != plan_.damage.end() && (it->second.isEmpty() || it->second == entry.id);
    }

    // A text that is too long is cut to 65535 bytes so that count and bytes still agree, and the
    // problem is noted for write to report at the end. This spares each caller a check of its own.
    void putCounted(QByteArray& out, const QByteArray& text)
    {
        if (text.size() > 0xFFFF && problem_.isEmpty())
            problem_ = QStringLiteral("a counted string is longer than 65535 bytes");
        putBe16(out, static_cast<std::uint32_t>(std::min<qsizetype>(text.size(), 0xFFFF)));
        out.append(text.left(0xFFFF));
    }
    void putRef(QByteArray& out, const QByteArray& entry, std::uint32_t offset)
    {
        putCounted(out, entry);
        putBe32(out, offset);
    }
    // Writes 0 as the length for now and returns the record's position as an index, since a
    // pointer would not survive the growth of the buffer. Each open needs a close with the same
    // buffer; nested records must be closed before the one around them.
    static qsizetype open(QByteArray& out, std::uint16_t tag)
    {
        const qsizetype start = out.size();
        putBe16(out, tag);
        putBe32(out, 0);
        return start;
    }
    // The length sits 2 bytes into the record and leaves out the 6 header bytes. A record that
    // starts at 10 and ends with the buffer at 19 bytes gets 19 - 10 - 6 = 3, stored at offset 12.
    static void close(QByteArray& out, qsizetype start)
    {
        setBe32(out, start + 2, static_cast<std::uint32_t>(out.size() - start - 6));
    }
    static void emptyRecord(QByteArray& out, std::uint16_t tag) { close(out, open(out, tag)); }
    // Goes through one method so that the damage switch reaches each record that ends with such a
    // byte. The record lengths stay right either way, because close measures what was written.
    void endByte(QByteArray& out) const
    {
        if (damaged("nonZeroEndByte")) {
            putU8(out, 1);
            out.append(QByteArray(3, char(0xEE)));
        } else {
            putU8(out, 0);
        }
    }

    void writeVariables(QByteArray& out, const std::vector<DocVariablePlan>& variables);
    void writeColour(QByteArray& out, const std::array<std::uint8_t, 3>& rgb);
    void writeKindRecord(QByteArray& out); // 0x0040
    std::uint32_t writeTest(const DocTestPlan& test);
    void writeCondition(QByteArray& out, const DocConditionPlan& condition);
    void writeChildren(QByteArray& out, const DocConditionPlan& group);
    std::uint32_t writeAction(const DocActionPlan& action);
    void writeActionList(QByteArray& out, const DocActionListPlan& list);
    void writeConditional(QByteArray& out, const DocConditionalPlan& block);
    void writeObjects(QByteArray& out, const DocEntryPlan& entry);
    void writeSegmentsInPlace(QByteArray& out, const DocEntryPlan& entry, std::uint32_t textSize);
    void writeSegmentsByReference(QByteArray& out, const DocEntryPlan& entry, std::uint32_t textSize);
    std::uint32_t writePage(const DocEntryPlan& entry, std::uint32_t textSize);
    void writeDisplay(QByteArray& out, const DocDisplayPlan& display);
    QByteArray mainEntry();
    QByteArray contentEntry(const std::vector<std::uint32_t>& pageOffsets);

    const MainDocumentPlan& plan_;
    QByteArray pages_;
    QByteArray refs_;
    QByteArray segments_;
    // The first problem met by the put and write helpers, which have no return value for errors.
    // It must be looked at before the container is changed.
    QString problem_;
};

// The initial value is written as decimal text, not as a binary number: -5 becomes a count of 2
// and the characters "-5".
void DocWriter::writeVariables(QByteArray& out, const std::vector<DocVariablePlan>& variables)
{
    const qsizetype start = open(out, 0x0131);
    putBe32(out, static_cast<std::uint32_t>(variables.size()));
    for (const DocVariablePlan& variable : variables) {
        putCounted(out, variable.name);
        putCounted(out, QByteArray::number(variable.initialValue));
        putU8(out, variable.state);
    }
    putU8(out, 0); // passed over by the reader
    close(out, start);
}

// Three equal components take the short form: flag 0x40 and one value for all three.
void DocWriter::writeColour(QByteArray& out, const std::array<std::uint8_t, 3>& rgb)
{
    // For 7, 7, 7 the flag 0x40 is followed by a 0 and a single 7; for 7, 7, 8 the flag is 0 and
    // all three values follow.
    const bool grey = rgb[0] == rgb[1] && rgb[1] == rgb[2];
    const qsizetype start = open(out, 0x0000);
    putU8(out, grey ? 0x40 : 0x00);
    putU8(out, 0);
    putU8(out, rgb[0]);
    if (!grey) {
        putU8(out, rgb[1]);
        putU8(out, rgb[2]);
    }
    endByte(out);
    close(out, start);
}

// Used both in the page content record and after each page reference of the volume, so a change
// here alters both places.
void DocWriter::writeKindRecord(QByteArray& out)
{
    const qsizetype start = open(out, 0x0040);
    putU8(out, 0); // kind: no counted string follows
    putU8(out, 0);
    putBe16(out, 0);
    endByte(out);
    close(out, start);
}

// Appends to the reference buffer and returns the offset of the new record. The caller writes its
// reference with that offset, so the test itself never lands in the caller's record.
std::uint32_t DocWriter::writeTest(const DocTestPlan& test)
{
    const auto offset = static_cast<std::uint32_t>(refs_.size());
    switch (test.kind) {
    case DocTestPlan::Kind::Comparison: {
        const qsizetype start = open(refs_, 0x0240);
        putCounted(refs_, test.variable);
        putU8(refs_, test.scope);
        putCounted(refs_, test.constant);
        putU8(refs_, test.op);
        endByte(refs_);
        close(refs_, start);
        break;
    }
    case DocTestPlan::Kind::VariableReference: {
        const qsizetype start = open(refs_, 0x0211);
        putCounted(refs_, test.variable);
        putU8(refs_, test.scope);
        endByte(refs_);
        close(refs_, start);
        break;
    }
    case DocTestPlan::Kind::Link: {
        const qsizetype start = open(refs_, 0x0213);
        putU8(refs_, test.linkType);
        // The link type decides which ids are there: 0x21 has target and anchor, 0x22 has target,
        // anchor and second id, 2 has anchor and second id, and other values have none. The order
        // is fixed, so the three conditions must stay in this sequence.
        if (test.linkType == 0x21 || test.linkType == 0x22)
            putId(refs_, test.targetEntryId);
        if (test.linkType == 0x21 || test.linkType == 0x22 || test.linkType == 2)
            putId(refs_, test.anchorId);
        if (test.linkType == 0x22 || test.linkType == 2)
            putId(refs_, test.secondId);
        // The count has 16 bits and each point takes 8 bytes, x before y.
        putBe16(refs_, static_cast<std::uint32_t>(test.points.size()));
        for (const auto& [x, y] : test.points) {
            putSigned32(refs_, x);
            putSigned32(refs_, y);
        }
        putU8(refs_, test.linkByte);
        endByte(refs_);
        close(refs_, start);
        break;
    }
    case DocTestPlan::Kind::Skipped:
        emptyRecord(refs_, test.skippedTag);
        break;
    }
    return offset;
}

// Writes a group as a record with the same tag as a condition but another layout: a 0, the member
// count, then for each member its kind and either a reference to a test or a nested group. A
// member's context is not written; the field exists just in the outermost condition.
void DocWriter::writeChildren(QByteArray& out, const DocConditionPlan& group)
{
    const qsizetype start = open(out, 0x0207);
    putU8(out, 0);
    putBe16(out, static_cast<std::uint32_t>(group.children.size()));
    for (const DocConditionPlan& child : group.children) {
        putU8(out, child.kind);
        if (child.kind == 0)
            putRef(out, plan_.refsEntry, writeTest(child.test));
        else
            writeChildren(out, child);
    }
    endByte(out);
    close(out, start);
}

// A group of two tests becomes two nested 0x0207 records: the outer one holds context and kind,
// the inner one the count 2 and the members. For kind 0 the outer record holds a reference to the
// test directly.
void DocWriter::writeCondition(QByteArray& out, const DocConditionPlan& condition)
{
    const qsizetype start = open(out, 0x0207);
    putU8(out, condition.context);
    putU8(out, condition.kind);
    if (condition.kind == 0)
        putRef(out, plan_.refsEntry, writeTest(condition.test));
    else
        writeChildren(out, condition);
    endByte(out);
    close(out, start);
}

// Returns the offset of the action's own record in the reference buffer. Conditional actions must
// not be passed here: writeActionList puts them straight into the list, and this method would
// return an offset at which it wrote nothing.
std::uint32_t DocWriter::writeAction(const DocActionPlan& action)
{
    if (action.kind == DocActionPlan::Kind::Skipped) {
        const auto offset = static_cast<std::uint32_t>(refs_.size());
        emptyRecord(refs_, action.skippedTag);
        return offset;
    }
    // An object's source record comes first so that the object can point back at it.
    std::uint32_t sourceOffset = 0;
    if (action.kind == DocActionPlan::Kind::Object && action.objectType == 1) {
        sourceOffset = static_cast<std::uint32_t>(refs_.size());
        const qsizetype start = open(refs_, 0x0304);
        putCounted(refs_, action.mimeType);
        putRef(refs_, action.sourceEntry, 0);
        close(refs_, start);
    }
    // Taken after the source record, so that the caller refers to the object and not to its
    // source. With 100 bytes in the buffer, type "image/png" and source "a.png", the source record
    // takes 6 + 11 + 11 = 28 bytes: the source is at 100 and the object at 128.
    const auto offset = static_cast<std::uint32_t>(refs_.size());
    QByteArray& out = refs_;
    switch (action.kind) {
    case DocActionPlan::Kind::Object: {
        const qsizetype start = open(out, 0x0292);
        putCounted(out, action.text);
        putU8(out, 0);
        putU8(out, action.objectType);
        putId(out, action.id);
        if (action.objectType == 2)
            putId(out, action.secondId);
        // Object types other than 1 have no source record, but the field is still written, as an
        // empty name and offset 0, to keep the layout.
        if (action.objectType == 1)
            putRef(out, plan_.refsEntry, sourceOffset);
        else
            putRef(out, QByteArray(), 0);
        putBe32(out, 0);
        endByte(out);
        close(out, start);
        break;
    }
    case DocActionPlan::Kind::Jump: {
        const qsizetype start = open(out, 0x0299);
        putCounted(out, action.text);
        // The flag tells which form follows: 1 for a counted target text, 0 for a target entry id
        // and an empty reference.
        putU8(out, action.targetText ? 1 : 0);
        if (action.targetText) {
            putCounted(out, *action.targetText);
        } else {
            putId(out, action.targetEntryId);
            putRef(out, QByteArray(), 0);
        }
        putU8(out, action.anchorId ? 1 : 0);
        if (action.anchorId)
            putId(out, *action.anchorId);
        putU8(out, action.jumpType);
        if (action.jumpType == 2)
            out.append(QByteArray(6, '\0'));
        putBe16(out, 0);
        endByte(out);
        close(out, start);
        break;
    }
    case DocActionPlan::Kind::ObjectDisplay: {
        // Each flag bit announces an optional field, so a colour that is set must switch its bit
        // on. Flags 0x04 with a first colour become 0x14, and the colour record precedes the
        // 16-bit field.
        std::uint8_t flags = action.displayFlags;
        if (action.firstColour)
            flags |= 0x10;
        if (action.secondColour)
            flags |= 0x08;
        const qsizetype start = open(out, 0x029A);
        putCounted(out, action.text);
        putId(out, action.id);
        putId(out, action.secondId);
        putU8(out, flags);
        // Fields follow from the highest bit to the lowest, so these tests must keep their order.
        // A colour bit set in the plan without a colour still needs its record, and black is
        // written.
        if (flags & 0x80)
            putU8(out, 0);
        if (flags & 0x40)
            putCounted(out, QByteArray());
        if (flags & 0x20)
            putBe32(out, 0);
        if (flags & 0x10)
            writeColour(out, action.firstColour.value_or(std::array<std::uint8_t, 3> {}));
        if (flags & 0x08)
            writeColour(out, action.secondColour.value_or(std::array<std::uint8_t, 3> {}));
        if (flags & 0x04)
            putBe16(out, 0);
        endByte(out);
        close(out, start);
        break;
    }
    case DocActionPlan::Kind::Assignment: {
        const qsizetype start = open(out, 0x029B);
        putCounted(out, action.text);
        putCounted(out, action.variable);
        putU8(out, action.scope);
        putCounted(out, action.value);
        endByte(out);
        close(out, start);
        break;
    }
    case DocActionPlan::Kind::Mask: {
        const qsizetype start = open(out, 0x029E);
        putCounted(out, action.text);
        putU8(out, action.idType);
        putId(out, action.id);
        putId(out, action.secondId);
        putCounted(out, action.variable);
        putU8(out, action.scope);
        // The flag must match what follows: 1 announces the colour record, 0 means that the toggle
        // byte comes next.
        putU8(out, action.maskColour ? 1 : 0);
        if (action.maskColour)
            writeColour(out, *action.maskColour);
        putU8(out, action.toggle);
        endByte(out);
        close(out, start);
        break;
    }
    case DocActionPlan::Kind::Skipped:
    case DocActionPlan::Kind::Conditional:
        break;
    }
    return offset;
}

// Each item starts with a byte that tells its form: 1 for a conditional block written in full at
// this place, 0 for a reference to a record in the reference entry.
void DocWriter::writeActionList(QByteArray& out, const DocActionListPlan& list)
{
    const qsizetype start = open(out, 0x0209);
    putU8(out, list.mode);
    putU8(out, list.value);
    putBe16(out, static_cast<std::uint32_t>(list.items.size()));
    for (const DocActionPlan& item : list.items) {
        if (item.kind == DocActionPlan::Kind::Conditional) {
            putU8(out, 1);
            // An item without a block still gets a default one, because it is already included in
            // the count above.
            writeConditional(
                out, item.conditional.empty() ? DocConditionalPlan {} : item.conditional.front());
        } else {
            putU8(out, 0);
            // writeAction finishes before putRef starts, so its offset is known and the record
            // lies in the other buffer. The output buffer here must therefore not be the reference
            // buffer, or the two records would be mixed.
            putRef(out, plan_.refsEntry, writeAction(item));
        }
    }
    endByte(out);
    close(out, start);
}

// Blocks nest through their action lists, so this method and writeActionList call each other until
// a list holds no conditional item. The 16-bit branch count does not include the first condition
// and list or the otherwise list; the latter has its own flag.
void DocWriter::writeConditional(QByteArray& out, const DocConditionalPlan& block)
{
    const qsizetype start = open(out, 0x0206);
    writeCondition(out, block.condition);
    writeActionList(out, block.thenList);
    putBe16(out, static_cast<std::uint32_t>(block.branches.size()));
    putBe16(out, 0);
    for (const auto& [condition, list] : block.branches) {
        writeCondition(out, condition);
        writeActionList(out, list);
    }
    putU8(out, block.otherwise ? 1 : 0);
    if (block.otherwise)
        writeActionList(out, *block.otherwise);
    endByte(out);
    close(out, start);
}

// The entry's own actions are optional and announced by a flag; the objects follow with their
// count, each in its own record around a conditional block.
void DocWriter::writeObjects(QByteArray& out, const DocEntryPlan& entry)
{
    const qsizetype start = open(out, 0x0201);
    putU8(out, 0);
    putU8(out, entry.ownActions ? 1 : 0);
    if (entry.ownActions)
        writeActionList(out, *entry.ownActions);
    putBe16(out, static_cast<std::uint32_t>(entry.objects.size()));
    for (const DocObjectPlan& object : entry.objects) {
        const qsizetype objectStart = open(out, 0x0202);
        putU8(out, object.kind);
        writeConditional(out, object.block);
        endByte(out);
        close(out, objectStart);
    }
    endByte(out);
    close(out, start);
}

// Without planned segments a text the reader parses whole is one segment, and a longer one is
// cut into segments the reader can start a window at.
std::vector<DocSegmentPlan> segmentsOf(const DocEntryPlan& entry, std::uint32_t textSize)
{
    // Planned segments are used unchanged. An empty text must leave here too, because its last
    // offset would be 0 - 1 and wrap to 0xFFFFFFFF.
    if (!entry.segments.empty() || textSize == 0)
        return entry.segments;
    // An entry may name a text that another entry or the container supplies, and its own text is
    // then empty. The sizes differ in that case, there is nothing to cut here, and the text
    // becomes one segment.
    if (textSize > kWholeParseBytes && static_cast<std::uint32_t>(entry.text.size()) == textSize) {
        std::vector<DocSegmentPlan> segments = automaticSegments(entry.text, entry.form);
        // An empty result means that the text is not well nested; it then falls through to a
        // single segment.
        if (!segments.empty())
            return segments;
    }
    DocSegmentPlan whole;
    // The last offset is inclusive: a text of 100 bytes is the segment from 0 to 99.
    whole.last = textSize - 1;
    return { whole };
}

void DocWriter::writeSegmentsInPlace(QByteArray& out, const DocEntryPlan& entry, std::uint32_t textSize)
{
    const std::vector<DocSegmentPlan> segments = segmentsOf(entry, textSize);
    const bool unordered = damagedFor("segmentOrder", entry);
    const qsizetype start = open(out, 0x0311);
    putBe16(out, static_cast<std::uint32_t>(segments.size()));
    for (const DocSegmentPlan& segment : segments) {
        // Swapping a segment of one byte would change nothing, as both its offsets are equal, so
        // it is written normally.
        const bool swap = unordered && segment.start != segment.last;
        putBe32(out, swap ? segment.last : segment.start);
        putBe32(out, swap ? segment.start : segment.last);
        putCounted(out, segment.prefix);
        putCounted(out, segment.suffix);
    }
    // In this form an anchor has a 6-byte id, a start and an end; by reference it has a 4-byte id
    // and a start alone.
    putBe16(out, static_cast<std::uint32_t>(entry.anchors.size()));
    for (const DocAnchorPlan& anchor : entry.anchors) {
        putId(out, anchor.id);
        putBe32(out, anchor.start);
        putBe32(out, anchor.end);
    }
    endByte(out);
    close(out, start);
}

// The segment texts (0x0313) and the anchors (0x0314) go into the segment entry; the record holds
// each segment's start and the offset of its texts. The last byte offset is the last segment's
// `last` when set, else the text's last byte.
void DocWriter::writeSegmentsByReference(QByteArray& out, const DocEntryPlan& entry, std::uint32_t textSize)
{
    std::vector<DocSegmentPlan> segments = segmentsOf(entry, textSize);
    // Must be taken before the damage switch reverses the list, since the last element would then
    // be the segment that comes first in the text. With segments at 0 and 4096 and a final last
    // offset of 9999 this gives 9999.
    const std::uint32_t lastByte = !segments.empty() && segments.back().last != 0
        ? segments.back().last
        : (textSize ? textSize - 1 : 0);
    if (damagedFor("segmentOrder", entry))
        std::reverse(segments.begin(), segments.end());
    // Runs parallel to the segments: the record below pairs offset i with segment i, so both must
    // be filled in the same order, also when it is reversed.
    std::vector<std::uint32_t> textOffsets;
    for (const DocSegmentPlan& segment : segments) {
        textOffsets.push_back(static_cast<std::uint32_t>(segments_.size()));
        const qsizetype start = open(segments_, 0x0313);
        putCounted(segments_, segment.prefix);
        putCounted(segments_, segment.suffix);
        close(segments_, start);
    }
    // The anchor record is written even when there are no anchors, because the 0x0312 record
    // refers to it in each case.
    const auto anchorsOffset = static_cast<std::uint32_t>(segments_.size());
    const qsizetype anchorsStart = open(segments_, 0x0314);
    putBe16(segments_, static_cast<std::uint32_t>(entry.anchors.size()));
    for (const DocAnchorPlan& anchor : entry.anchors) {
        putId(segments_, anchor.id, 4);
        putBe32(segments_, anchor.start);
    }
    close(segments_, anchorsStart);

    const qsizetype start = open(out, 0x0312);
    putCounted(out, plan_.segmentsEntry);
    putBe32(out, 0);
    putBe16(out, static_cast<std::uint32_t>(segments.size()));
    // Each segment takes 9 bytes here: its start, the offset of its texts and the flag byte.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        putBe32(out, segments[i].start);
        putBe32(out, textOffsets[i]);
        putU8(out, segments[i].flag);
    }
    putBe32(out, lastByte);
    putRef(out, plan_.segmentsEntry, anchorsOffset);
    close(out, start);
}

// The page content record (0x0310) first, then the page record (0x0183) that points at it.
std::uint32_t DocWriter::writePage(const DocEntryPlan& entry, std::uint32_t textSize)
{
    const auto contentOffset = static_cast<std::uint32_t>(pages_.size());
    QByteArray textEntry = entry.textEntry;
    // The last argument also cuts names that are longer, so the result has 80 bytes whatever the
    // name was: "a.xml" gets 75 letters x after it.
    if (damagedFor("textEntryName80", entry))
        textEntry = textEntry.leftJustified(kLongTextEntryName, 'x', true);
    qsizetype start = open(pages_, 0x0310);
    putCounted(pages_, QByteArray());
    putRef(pages_, textEntry, 0);
    putCounted(pages_, QByteArray());
    emptyRecord(pages_, 0x0030);
    writeKindRecord(pages_);
    // Both forms stand at the same place in the record and differ by their tag, 0x0311 or 0x0312.
    // The second also appends to the segment buffer.
    if (entry.form == DocEntryPlan::SegmentForm::InPlace)
        writeSegmentsInPlace(pages_, entry, textSize);
    else
        writeSegmentsByReference(pages_, entry, textSize);
    emptyRecord(pages_, 0x0004);
    putU8(pages_, 0); // no further reference
    // The content record must be complete before the page record starts. Both go into the same
    // buffer, and the length of an open record would otherwise include the other one.
    close(pages_, start);

    // This offset, not that of the content record, is what the volume's entry list refers to.
    const auto pageOffset = static_cast<std::uint32_t>(pages_.size());
    start = open(pages_, damagedFor("wrongTag", entry) ? kTagWrongPage : kTagPage);
    putId(pages_, entry.id);
    putRef(pages_, plan_.pagesEntry, contentOffset);
    putCounted(pages_, QByteArray());
    putU8(pages_, entry.colourRecord ? 0 : 1); // 0: a colour record follows
    if (entry.colourRecord)
        writeColour(pages_, { 0, 0, 0 });
    putU8(pages_, entry.type);
    emptyRecord(pages_, 0x0030);
    emptyRecord(pages_, 0x0050);
    writeVariables(pages_, entry.variables);
    writeObjects(pages_, entry);
    close(pages_, start);
    return pageOffset;
}

// @0 u16 tag; @2 u16 0 (the high half of the length); @4 u16 body length; @6 the fields.
void DocWriter::writeDisplay(QByteArray& out, const DocDisplayPlan& display)
{
    const qsizetype start = open(out, 0x0184);
    putU8(out, display.writingDirection);
    putU8(out, 0);
    putU8(out, display.holding);
    putCounted(out, display.charSpacing);
    putCounted(out, display.lineSpacing);
    putCounted(out, display.margin);
    putCounted(out, display.fontNames);
    putCounted(out, display.fontSize);
    putU8(out, display.bold);
    putBe16(out, 0);
    putU8(out, display.lineBreakCode1);
    putU8(out, display.lineBreakCode2);
    putU8(out, 0);
    putCounted(out, display.lineStartForbidden);
    putCounted(out, display.lineEndForbidden);
    putCounted(out, display.thirdLineBreakSet);
    close(out, start);
    // The length must fit the lower 16 bits for the upper half to stay 0. Each string may have up
    // to 65535 bytes on its own, so their sum has to be checked here.
    if (out.size() - start - 6 > 0xFFFF && problem_.isEmpty())
        problem_ = QStringLiteral("the display record is longer than 65535 bytes");
}

// Refers to the book information and the content entry by name and offset 0, so it needs nothing
// from the other buffers.
QByteArray DocWriter::mainEntry()
{
    QByteArray out;
    qsizetype start = open(out, 0x0100);
    putCounted(out, QByteArray());
    putU8(out, 0);
    putCounted(out, QByteArray());
    putCounted(out, QByteArray());
    putRef(out, plan_.bookInfoEntry, 0);
    close(out, start);
    emptyRecord(out, 0x0110);
    start = open(out, 0x0120);
    putU8(out, 0);
    putRef(out, plan_.contentEntry, 0);
    close(out, start);
    return out;
}

// The content entry: a wrapper record (0x0181) around the volume (0x0182) and the table of
// contents (0x0124).
QByteArray DocWriter::contentEntry(const std::vector<std::uint32_t>& pageOffsets)
{
    QByteArray out;
    const qsizetype wrapper = open(out, 0x0181);
    const qsizetype volume = open(out, 0x0182);
    putU8(out, 0); // flags: no optional words
    emptyRecord(out, 0x0130);
    writeVariables(out, plan_.globals);
    // Changes the count field alone; the entries that follow stay as many as the plan has. The
    // value may be decimal or 0x hexadecimal, and text that is no number gives 0.
    const auto count = plan_.damage.find("entryCount");
    if (count != plan_.damage.end())
        putBe32(out,
            count->second.isEmpty() ? kDefaultDamagedCount
                                    : static_cast<std::uint32_t>(count->second.toULongLong(nullptr, 0)));
    else
        putBe32(out, static_cast<std::uint32_t>(plan_.entries.size()));
    for (std::size_t i = 0; i < plan_.entries.size(); ++i) {
        const DocEntryPlan& entry = plan_.entries[i];
        putId(out, entry.id);
        emptyRecord(out, 0x0004);
        putCounted(out, QByteArray());
        // One byte past the end of the page buffer. This is right only because write has already
        // written each page; with pages still to come the offset could fall inside one of them.
        const std::uint32_t pageOffset = damagedFor("pageOffset", entry)
            ? static_cast<std::uint32_t>(pages_.size()) + 1
            : pageOffsets[i];
        putRef(out, plan_.pagesEntry, pageOffset);
        writeKindRecord(out);
    }
    if (plan_.display) {
        putU8(out, 1);
        writeDisplay(out, *plan_.display);
        endByte(out);
    } else {
        putU8(out, 0); // also the end byte: a 1 here would announce a display record
    }
    close(out, volume);

    // The table of contents is a sibling of the volume inside the wrapper, so the volume is closed
    // before it opens and the wrapper is closed last.
    const qsizetype toc = open(out, 0x0124);
    putBe16(out, static_cast<std::uint32_t>(plan_.toc.size()));
    for (const DocTocPlan& item : plan_.toc) {
        putCounted(out, QByteArray());
        putCounted(out, item.title);
        putId(out, item.targetEntryId);
        // With an anchor, six zero bytes stand between the flag and the anchor id; without one,
        // the item ends at the flag.
        putU8(out, item.anchorId ? 1 : 0);
        if (item.anchorId) {
            out.append(QByteArray(6, '\0'));
            putId(out, *item.anchorId);
        }
    }
    endByte(out);
    close(out, toc);
    close(out, wrapper);
    return out;
}

// Checks the plan and builds all the bytes before it adds anything to the container. Pages come
// first, then the main and content entries, since the content entry needs the page offsets.
// Failures up to the adding loop leave the container as it was.
bool DocWriter::write(ContainerPlan* container, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // A misspelled switch is refused instead of ignored; otherwise a book meant to be damaged
    // would be written intact without notice.
    for (const auto& item : plan_.damage) {
        const bool known = std::any_of(std::begin(kDamageSwitches), std::end(kDamageSwitches),
            [&](const DamageSwitch& s) { return item.first == s.name; });
        if (!known)
            return fail(
                QStringLiteral("unknown document damage switch: %1").arg(QString::fromUtf8(item.first)));
    }
    // The pointer leads into the container's list and is valid only until an entry is added. The
    // loop over the plan's entries adds none.
    auto existing = [container](const QByteArray& name) -> const ContainerEntryPlan* {
        for (const ContainerEntryPlan& entry : container->entries) {
            if (entry.name == name)
                return &entry;
        }
        return nullptr;
    };
    // Text entries: written once per name; an entry the container already has may be named
    // without its text.
    std::vector<ContainerEntryPlan> texts;
    std::vector<std::uint32_t> pageOffsets;
    std::set<QByteArray> ids;
    for (const DocEntryPlan& entry : plan_.entries) {
        // putId would pad or cut another length silently, so two different ids such as "abcdefg"
        // and "abcdefh" could become the same 6 bytes.
        if (entry.id.size() != 6)
            return fail(QStringLiteral("entry id \"%1\" is not 6 bytes").arg(QString::fromUtf8(entry.id)));
        if (!ids.insert(entry.id).second)
            return fail(QStringLiteral("entry id \"%1\" appears twice").arg(QString::fromUtf8(entry.id)));
        if (entry.textEntry.isEmpty())
            return fail(QStringLiteral("entry \"%1\" names no text entry").arg(QString::fromUtf8(entry.id)));
        QByteArray text = entry.text;
        const auto planned = std::find_if(texts.begin(), texts.end(),
            [&](const ContainerEntryPlan& e) { return e.name == entry.textEntry; });
        // Several entries may share a text entry. The first one that names it must bring the text:
        // if it comes without, the empty text is recorded and a later entry with a text fails as a
        // second one.
        if (planned != texts.end()) {
            if (!entry.text.isEmpty() && entry.text != planned->data)
                return fail(QStringLiteral("text entry %1 is given two texts")
                                .arg(QString::fromUtf8(entry.textEntry)));
            text = planned->data;
        } else if (const ContainerEntryPlan* present = existing(entry.textEntry)) {
            if (!entry.text.isEmpty() && entry.text != present->data)
                return fail(QStringLiteral("text entry %1 is given two texts")
                                .arg(QString::fromUtf8(entry.textEntry)));
            text = present->data;
        } else {
            texts.push_back(ContainerEntryPlan { entry.textEntry, entry.text, 0 });
        }
        // Exactly one offset per entry, in plan order, because contentEntry looks them up by
        // index. The size comes from the text found above, which may not be the entry's own.
        pageOffsets.push_back(writePage(entry, static_cast<std::uint32_t>(text.size())));
    }
    const QByteArray main = mainEntry();
    const QByteArray content = contentEntry(pageOffsets);
    // Looked at after the last byte is built, since the main and content entries can also contain
    // a string that is too long.
    if (!problem_.isEmpty())
        return fail(problem_);

    std::vector<ContainerEntryPlan> added;
    added.push_back(ContainerEntryPlan { plan_.mainEntry, main, 0 });
    added.push_back(ContainerEntryPlan { plan_.contentEntry, content, 0 });
    added.push_back(ContainerEntryPlan { plan_.pagesEntry, pages_, 0 });
    // This buffer stays empty when no entry uses the form by reference, and the next one when
    // there are no tests or actions; no entry is then added for them.
    if (!segments_.isEmpty())
        added.push_back(ContainerEntryPlan { plan_.segmentsEntry, segments_, 0 });
    if (!refs_.isEmpty())
        added.push_back(ContainerEntryPlan { plan_.refsEntry, refs_, 0 });
    if (!plan_.bookInfoText.isEmpty())
        added.push_back(ContainerEntryPlan { plan_.bookInfoEntry, plan_.bookInfoText, 0 });
    added.insert(added.end(), texts.begin(), texts.end());
    for (ContainerEntryPlan& entry : added) {
        // The container grows in this loop, so the check finds clashes with what it held before as
        // well as two names of the plan that are equal. Entries added before a clash stay in the
        // container, so the caller should drop it on failure.
        if (existing(entry.name))
            return fail(QStringLiteral("entry %1 is written twice").arg(QString::fromUtf8(entry.name)));
        entry.digestKind = plan_.digestKind;
        container->entries.push_back(entry);
    }
    return true;
}

} // namespace

QString mainDocumentDamageHelp()
{
    QString help;
    for (const DamageSwitch& s : kDamageSwitches)
        help += QStringLiteral("  %1 %2\n").arg(QLatin1String(s.name), QLatin1String(s.help));
    return help;
}

bool isMainDocumentDamage(const QByteArray& name)
{
    return std::any_of(std::begin(kDamageSwitches), std::end(kDamageSwitches),
        [&](const DamageSwitch& s) { return name == s.name; });
}

// A new writer for each call starts with empty buffers, so the offsets of one document never
// depend on another.
bool addMainDocument(const MainDocumentPlan& plan, ContainerPlan* container, QString* error)
{
    DocWriter writer(plan);
    return writer.write(container, error);
}
