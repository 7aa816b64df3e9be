// The main document writer against a small walker of its own: every record's length covers
// exactly its body, numbers are big-endian, references point at the record they name, and each
// damage switch spoils the field it names. The manifest's keys give the plan built in code, a
// manifest with a document goes through tlfwrite and tlfdump verifies every entry, and the sample
// book holds what its manifest describes.
#include "writers/container/MainDocumentWriter.h"
#include "writers/container/TextDefaults.h"

#include "reader/structured/container/BookContainer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace {

// Reads one entry's bytes; any read past the end or mismatch marks the walk failed.
struct Cursor {
    // The walk goes on after a failure instead of stopping: the flag ok belongs to the caller and
    // is shared by all cursors of one walk, so a failure in one record stays visible after its
    // cursor is gone. bytes is a reference, so the array must outlive the cursor.
    const QByteArray& bytes;
    qsizetype at = 0;
    bool* ok;

    // Checks that n bytes are left without moving the cursor. The position itself may already lie
    // past the end, after a jump to a record end that was out of range, and the comparison fails
    // then as well.
    bool need(qsizetype n)
    {
        if (at + n > bytes.size()) {
            *ok = false;
            return false;
        }
        return true;
    }
    // A read that fails gives 0, so callers get a defined value and find out through ok. The cast
    // to an unsigned byte matters because the array holds plain chars: 0x83 would otherwise
    // sign-extend when widened.
    std::uint32_t u8()
    {
        if (!need(1))
            return 0;
        return static_cast<std::uint8_t>(bytes[at++]);
    }
    std::uint32_t be16()
    {
        // The high byte needs its own statement. The two operands of | have no fixed order of
        // evaluation, so two u8() calls in one expression could swap the bytes. be32 keeps its
        // halves apart for the same reason. Bytes 01 02 give 0x0102.
        const std::uint32_t high = u8();
        return (high << 8) | u8();
    }
    std::uint32_t be32()
    {
        const std::uint32_t high = be16();
        return (high << 16) | be16();
    }
    // On a short array this returns an empty string and leaves the position where it was, unlike a
    // successful take, which moves past the n bytes.
    QByteArray take(qsizetype n)
    {
        if (!need(n))
            return {};
        const QByteArray out = bytes.mid(at, n);
        at += n;
        return out;
    }
    // A counted string is a 16-bit length followed by that many bytes, without a terminator, so
    // 0xFFFF bytes is the longest one.
    QByteArray counted() { return take(be16()); }
    // A reference is the counted name of a container entry and a 32-bit byte offset into that
    // entry. Reading it moves this cursor past the reference only; following it takes a second
    // cursor from Walker::at.
    std::pair<QByteArray, std::uint32_t> ref()
    {
        QByteArray name = counted();
        return { name, be32() };
    }
    // The record's end; the tag must be the expected one.
    qsizetype enter(std::uint16_t tag)
    {
        // A record header is six bytes, a 16-bit tag and a 32-bit length, and the length counts
        // the body without the header. With the header at 0 and a length of 0x19 the record ends
        // at 6 + 25 = 31.
        const std::uint32_t got = be16();
        const std::uint32_t length = be32();
        // A wrong tag or a length that runs past the entry marks the walk failed, yet the computed
        // end is still returned, so the caller can go on and hand it to leave or endOf.
        if (got != tag || at + length > bytes.size())
            *ok = false;
        return at + length;
    }
    void skipRecord(std::uint16_t tag)
    {
        const qsizetype end = enter(tag);
        at = end;
    }
    // The end byte: 0 must end the record exactly; any other byte skips to its end.
    void endOf(qsizetype end, int* nonZero)
    {
        // Jumping to the end makes the check in leave pass by itself, so after a non-zero byte the
        // body's exact length is not tested. That is why the plain test also demands a count of
        // zero non-zero end bytes.
        if (u8() != 0) {
            ++*nonZero;
            at = end;
        }
        leave(end);
    }
    // This is what proves a length field: after the body has been read field by field, the
    // position must be exactly the end that enter computed, neither short of it nor beyond it.
    void leave(qsizetype end)
    {
        if (at != end)
            *ok = false;
    }
};

using Entries = std::map<QByteArray, QByteArray>;

// One type serves both segment forms. lastOrFlag is the inclusive last byte for segments stored in
// place (0x0311) and the flag byte for segments whose strings are stored by reference (0x0312),
// which carry no last byte of their own.
struct WalkedSegment {
    std::uint32_t start;
    std::uint32_t lastOrFlag;
    QByteArray prefix;
    QByteArray suffix;
    bool operator==(const WalkedSegment& o) const
    {
        return std::tie(start, lastOrFlag, prefix, suffix)
            == std::tie(o.start, o.lastOrFlag, o.prefix, o.suffix);
    }
};

// Filled in two passes: walk sets the id and the page reference from the entry header, and page
// fills in the rest. If the page can't be reached, pageTag stays 0 and the lists stay empty.
struct WalkedEntry {
    QByteArray id;
    QByteArray pageEntry;
    std::uint32_t pageOffset = 0;
    std::uint32_t pageTag = 0;
    QByteArray textEntry;
    std::vector<WalkedSegment> segments;
    // The by-reference form stores one closing offset for the whole list instead of one per
    // segment. For the in-place form this stays 0.
    std::uint32_t lastByte = 0; // by reference
    // Anchor id and start offset. The in-place form also stores an end offset, which the walker
    // reads past and drops.
    std::vector<std::pair<QByteArray, std::uint32_t>> anchors;
    std::uint32_t type = 0;
    std::vector<QByteArray> variables;
    std::vector<std::uint32_t> referencedTags; // tests and actions, in order of reading
};

struct Walked {
    bool ok = true;
    int nonZeroEndBytes = 0;
    QByteArray bookInfoName;
    QByteArray contentName;
    std::uint32_t globalCount = 0;
    std::uint32_t declaredCount = 0;
    std::vector<WalkedEntry> entries;
    std::vector<std::pair<QByteArray, QByteArray>> toc; // title, target
    // Starts at a value the tests don't expect, so a display record that was never read can't pass
    // for one whose length has a zero high half.
    std::uint32_t displayHighHalf = 0xFFFF;
    std::uint32_t displayLength = 0;
    QByteArray displayFontNames;
    QByteArray displayThirdSet;
};

class Walker {
public:
    // Both arguments are kept by reference or pointer and must outlive the walk. The results are
    // appended, so each walk needs a fresh Walked.
    Walker(const Entries& entries, Walked* out)
        : entries_(entries)
        , out_(out)
    {
    }

    void walk(const QByteArray& mainName, std::size_t maxHeaders = SIZE_MAX);

private:
    const QByteArray& entry(const QByteArray& name)
    {
        // The empty array is static because the caller's Cursor keeps a reference to whatever is
        // returned here. A temporary would be gone before the first read.
        static const QByteArray none;
        const auto it = entries_.find(name);
        if (it == entries_.end()) {
            out_->ok = false;
            return none;
        }
        return it->second;
    }
    // The offset is not checked here. One that lies past the entry's end makes the first read fail
    // and clears ok, which is how a dangling reference shows up.
    Cursor at(const QByteArray& name, std::uint32_t offset)
    {
        return Cursor { entry(name), static_cast<qsizetype>(offset), &out_->ok };
    }
    void endOf(Cursor& c, qsizetype end) { c.endOf(end, &out_->nonZeroEndBytes); }
    std::uint32_t tagAt(const std::pair<QByteArray, std::uint32_t>& ref)
    {
        // Follows the reference with a cursor of its own, so the record that holds the reference
        // goes on being read from where it was. The target's tag is recorded but not judged; the
        // tests compare the list of tags.
        Cursor c = at(ref.first, ref.second);
        return c.be16();
    }

    void variables(Cursor& c, std::vector<QByteArray>* names);
    void colour(Cursor& c);
    void kindRecord(Cursor& c);
    void conditionChildren(Cursor& c, WalkedEntry& e);
    void condition(Cursor& c, WalkedEntry& e);
    void actionList(Cursor& c, WalkedEntry& e);
    void conditional(Cursor& c, WalkedEntry& e);
    void page(WalkedEntry& e);

    const Entries& entries_;
    Walked* out_;
};

void Walker::variables(Cursor& c, std::vector<QByteArray>* names)
{
    const qsizetype end = c.enter(0x0131);
    const std::uint32_t count = c.be32();
    // The loops over a stored count also stop on ok. A count read from the wrong place can be as
    // large as 0xFFFFFFFF, and without this test the loop would go on collecting empty names after
    // the data has run out.
    for (std::uint32_t i = 0; i < count && out_->ok; ++i) {
        names->push_back(c.counted());
        c.counted();
        c.u8();
    }
    // The last byte is read without being looked at or counted as an end byte, so the length check
    // is what holds this record to its size.
    c.u8();
    c.leave(end);
}

void Walker::colour(Cursor& c)
{
    const qsizetype end = c.enter(0x0000);
    const std::uint32_t flags = c.u8();
    c.u8();
    c.u8();
    // The body's size depends on the flags: with 0x40 set it is three bytes before the end byte,
    // otherwise two more follow. Reading the wrong amount would put the end byte out of place.
    if (!(flags & 0x40))
        c.take(2);
    endOf(c, end);
}

void Walker::kindRecord(Cursor& c)
{
    const qsizetype end = c.enter(0x0040);
    // The counted string is present just when the first byte is 1; the three bytes after it are
    // there in both cases.
    if (c.u8() == 1)
        c.counted();
    c.take(3);
    endOf(c, end);
}

// The inner form of a condition. It shares the tag 0x0207 with the outer form but has a 16-bit
// count after its first byte, so the caller must know from the context which of the two comes
// next. A child marked 0 is a reference to a test, any other mark is a nested list of the same
// form.
void Walker::conditionChildren(Cursor& c, WalkedEntry& e)
{
    const qsizetype end = c.enter(0x0207);
    c.u8();
    const std::uint32_t count = c.be16();
    for (std::uint32_t i = 0; i < count && out_->ok; ++i) {
        if (c.u8() == 0)
            e.referencedTags.push_back(tagAt(c.ref()));
        else
            conditionChildren(c, e);
    }
    endOf(c, end);
}

void Walker::condition(Cursor& c, WalkedEntry& e)
{
    const qsizetype end = c.enter(0x0207);
    c.u8();
    // 0 means a single test held by reference, anything else a list of children stored in place.
    // Both paths add to referencedTags in reading order, so two equal comparisons in a list give
    // two equal tags.
    if (c.u8() == 0)
        e.referencedTags.push_back(tagAt(c.ref()));
    else
        conditionChildren(c, e);
    endOf(c, end);
}

void Walker::actionList(Cursor& c, WalkedEntry& e)
{
    const qsizetype end = c.enter(0x0209);
    c.take(2);
    const std::uint32_t count = c.be16();
    for (std::uint32_t i = 0; i < count && out_->ok; ++i) {
        // Conditionals are stored inside the list itself, while the other actions are references
        // to records elsewhere. A conditional adds no tag of its own, just those of the tests and
        // actions within it.
        if (c.u8() != 0)
            conditional(c, e);
        else
            e.referencedTags.push_back(tagAt(c.ref()));
    }
    endOf(c, end);
}

// The order of reading mirrors if, else-if and else: first condition and its list, then a counted
// run of condition and list pairs, then one byte that says whether a final list follows. An empty
// list still has its record but adds no tags.
void Walker::conditional(Cursor& c, WalkedEntry& e)
{
    const qsizetype end = c.enter(0x0206);
    condition(c, e);
    actionList(c, e);
    const std::uint32_t branches = c.be16();
    c.take(2);
    for (std::uint32_t i = 0; i < branches && out_->ok; ++i) {
        condition(c, e);
        actionList(c, e);
    }
    if (c.u8() != 0)
        actionList(c, e);
    endOf(c, end);
}

void Walker::page(WalkedEntry& e)
{
    Cursor c = at(e.pageEntry, e.pageOffset);
    e.pageTag = c.be16();
    // A wrong page tag ends the page quietly without clearing ok. The wrongTag case relies on
    // this, since it expects a successful walk whose second entry has an unexpected pageTag.
    if (e.pageTag != 0x0183)
        return;
    // The tag was read just to look at it. Stepping back two bytes lets enter read the whole
    // header again and compute the end from the right place.
    c.at -= 2;
    const qsizetype pageEnd = c.enter(0x0183);
    // The page repeats the six-byte id of its header in the content entry, so a page reference
    // that lands on another entry's page is caught here.
    if (c.take(6) != e.id)
        out_->ok = false;
    const auto content = c.ref();
    c.counted();
    // Here 0 is the value that announces a colour record, the reverse of the presence bytes
    // further down, where non-zero means that something follows.
    if (c.u8() == 0)
        colour(c);
    e.type = c.u8();
    c.skipRecord(0x0030);
    c.skipRecord(0x0050);
    variables(c, &e.variables);
    const qsizetype objectsEnd = c.enter(0x0201);
    c.u8();
    if (c.u8() != 0)
        actionList(c, e);
    const std::uint32_t objects = c.be16();
    for (std::uint32_t i = 0; i < objects && out_->ok; ++i) {
        const qsizetype objectEnd = c.enter(0x0202);
        c.u8();
        conditional(c, e);
        endOf(c, objectEnd);
    }
    endOf(c, objectsEnd);
    // The page record has no end byte after its objects record, so the position must match
    // directly.
    c.leave(pageEnd);

    // The page names its content record by reference. It is read with a second cursor, and
    // everything below, from the text entry to the anchors, comes from there.
    Cursor p = at(content.first, content.second);
    const qsizetype contentEnd = p.enter(0x0310);
    p.counted();
    e.textEntry = p.ref().first;
    p.counted();
    p.skipRecord(0x0030);
    kindRecord(p);
    // Looks at the tag to tell the two segment forms apart and steps back, so that the branch can
    // enter the record as usual.
    const std::uint32_t form = p.be16();
    p.at -= 2;
    if (form == 0x0311) {
        const qsizetype end = p.enter(0x0311);
        const std::uint32_t n = p.be16();
        for (std::uint32_t i = 0; i < n && out_->ok; ++i) {
            const std::uint32_t first = p.be32();
            const std::uint32_t last = p.be32();
            QByteArray prefix = p.counted();
            e.segments.push_back(WalkedSegment { first, last, prefix, p.counted() });
        }
        const std::uint32_t m = p.be16();
        for (std::uint32_t i = 0; i < m && out_->ok; ++i) {
            // The id is taken in its own statement because function arguments have no fixed order
            // of evaluation; with both reads inside the call the offset could be read before the
            // id.
            QByteArray id = p.take(6);
            e.anchors.emplace_back(id, p.be32());
            p.be32();
        }
        endOf(p, end);
    } else {
        const qsizetype end = p.enter(0x0312);
        const QByteArray textsEntry = p.counted();
        p.take(4);
        const std::uint32_t n = p.be16();
        for (std::uint32_t i = 0; i < n && out_->ok; ++i) {
            const std::uint32_t start = p.be32();
            // The prefix and suffix lie in another entry, at the offset stored with the segment,
            // each pair in its own 0x0313 record. The flag comes after that offset in the list,
            // not with the strings.
            Cursor t = at(textsEntry, p.be32());
            const std::uint32_t flag = p.u8();
            const qsizetype textsEnd = t.enter(0x0313);
            QByteArray prefix = t.counted();
            e.segments.push_back(WalkedSegment { start, flag, prefix, t.counted() });
            t.leave(textsEnd);
        }
        e.lastByte = p.be32();
        const auto anchors = p.ref();
        p.leave(end);
        Cursor a = at(anchors.first, anchors.second);
        const qsizetype anchorsEnd = a.enter(0x0314);
        const std::uint32_t m = a.be16();
        for (std::uint32_t i = 0; i < m && out_->ok; ++i) {
            // Anchor ids take four bytes in this form and six in the in-place form, so the
            // sample's second entry uses AB01 where the first uses ANC001.
            QByteArray id = a.take(4);
            e.anchors.emplace_back(id, a.be32());
        }
        a.leave(anchorsEnd);
    }
    p.skipRecord(0x0004);
    // This byte is not an end byte and must be 0 even when the non-zero end byte switch is on,
    // since that case expects the walk to succeed.
    if (p.u8() != 0)
        out_->ok = false;
    p.leave(contentEnd);
}

void Walker::walk(const QByteArray& mainName, std::size_t maxHeaders)
{
    Cursor m = at(mainName, 0);
    qsizetype end = m.enter(0x0100);
    m.counted();
    m.u8();
    m.counted();
    m.counted();
    out_->bookInfoName = m.ref().first;
    m.leave(end);
    m.skipRecord(0x0110);
    end = m.enter(0x0120);
    m.u8();
    out_->contentName = m.ref().first;
    m.leave(end);
    // The main entry holds its three records and nothing else, so trailing bytes count as a
    // failure.
    m.leave(m.bytes.size());

    Cursor c = at(out_->contentName, 0);
    const qsizetype wrapperEnd = c.enter(0x0181);
    const qsizetype volumeEnd = c.enter(0x0182);
    if (c.u8() != 0)
        out_->ok = false;
    c.skipRecord(0x0130);
    std::vector<QByteArray> globals;
    variables(c, &globals);
    out_->globalCount = static_cast<std::uint32_t>(globals.size());
    out_->declaredCount = c.be32();
    // maxHeaders bounds the loop when the declared count is spoiled. With a count of 0x7FFFFFFF
    // and two real headers, a limit of 2 stops before the bytes that follow are taken for headers.
    for (std::uint32_t i = 0; i < out_->declaredCount && i < maxHeaders && out_->ok; ++i) {
        WalkedEntry e;
        e.id = c.take(6);
        c.skipRecord(0x0004);
        c.counted();
        const auto pageRef = c.ref();
        e.pageEntry = pageRef.first;
        e.pageOffset = pageRef.second;
        kindRecord(c);
        out_->entries.push_back(e);
    }
    // With a display record this byte is 1 and the volume has its own end byte after that record.
    // Without one the byte just read is already the volume's last, so the else branch checks the
    // position and reads nothing more.
    if (c.u8() == 1) {
        // Looks at the six header bytes as tag, high half and low half of the length, then goes
        // back to the start so that enter can check them in the normal way.
        const qsizetype start = c.at;
        c.be16();
        out_->displayHighHalf = c.be16();
        out_->displayLength = c.be16();
        c.at = start;
        const qsizetype displayEnd = c.enter(0x0184);
        c.take(3);
        for (int i = 0; i < 3; ++i)
            c.counted();
        out_->displayFontNames = c.counted();
        c.counted();
        c.take(6);
        c.counted();
        c.counted();
        out_->displayThirdSet = c.counted();
        c.leave(displayEnd);
        endOf(c, volumeEnd);
    } else {
        c.leave(volumeEnd);
    }
    const qsizetype tocEnd = c.enter(0x0124);
    const std::uint32_t items = c.be16();
    for (std::uint32_t i = 0; i < items && out_->ok; ++i) {
        c.counted();
        QByteArray title = c.counted();
        QByteArray target = c.take(6);
        // A non-zero byte means twelve more bytes belong to the item. The sample has one item with
        // an anchor and one without.
        if (c.u8() != 0)
            c.take(12);
        out_->toc.emplace_back(title, target);
    }
    endOf(c, tocEnd);
    c.leave(wrapperEnd);
    c.leave(c.bytes.size());

    for (WalkedEntry& e : out_->entries) {
        // A page reference without room for a six-byte record header is passed over without
        // clearing ok. The pageOffset case depends on this: its offset is the size of pages.dat
        // plus 1, and its walk must still succeed.
        if (e.pageEntry.isEmpty() || e.pageOffset + 6 > entry(e.pageEntry).size())
            continue;
        page(e);
    }
}

DocTestPlan linkTest()
{
    DocTestPlan test;
    test.kind = DocTestPlan::Kind::Link;
    test.linkType = 0x22;
    test.targetEntryId = "ENT002";
    test.anchorId = "CRAB01";
    test.secondId = "SEC001";
    // The manifest test writes the second point as 65536 and 4096, the same numbers as here. Any
    // change to these values has to be made in both places.
    test.points = { { 4096, 8192 }, { 0x10000, 0x1000 } };
    return test;
}

// Two entries, one per segment form, with every record kind the writer knows.
MainDocumentPlan samplePlan()
{
    MainDocumentPlan plan;
    plan.bookInfoText = "<info/>";
    plan.globals = { { "g1", 5, 2 }, { "g2", -3, 0 } };

    DocEntryPlan first;
    first.id = "ENT001";
    first.textEntry = "p1.xml";
    first.text = "<t>あいう</t><t>えお</t>";
    // Offsets count bytes and last is inclusive, so a segment that ends at 14 is followed by one
    // that starts at 15.
    first.segments = { { 0, 14, "", "", 0 }, { 15, 27, "<x>", "</x>", 0 } };
    first.anchors = { { "ANC001", 3, 9 } };
    first.type = 4;
    first.colourRecord = true;
    first.variables = { { "v1", 1, 2 } };
    DocActionListPlan own;
    DocActionPlan web;
    web.kind = DocActionPlan::Kind::Jump;
    web.targetText = "http://example.invalid/";
    DocActionPlan conditionalItem;
    conditionalItem.kind = DocActionPlan::Kind::Conditional;
    DocConditionalPlan inner;
    inner.condition.test.variable = "v1";
    DocActionPlan assign;
    assign.kind = DocActionPlan::Kind::Assignment;
    assign.variable = "v1";
    assign.value = "7";
    inner.thenList.items = { assign };
    DocConditionPlan all;
    all.kind = 1;
    DocConditionPlan leaf;
    leaf.test.variable = "g1";
    leaf.test.scope = 1;
    all.children = { leaf, leaf };
    inner.branches.push_back({ all, DocActionListPlan {} });
    inner.otherwise = DocActionListPlan {};
    conditionalItem.conditional = { inner };
    DocActionPlan skipped;
    skipped.kind = DocActionPlan::Kind::Skipped;
    skipped.skippedTag = 0x0295;
    own.items = { web, conditionalItem, skipped };
    first.ownActions = own;

    DocObjectPlan object;
    object.block.condition.context = 2;
    object.block.condition.kind = 2;
    DocConditionPlan area;
    area.test = linkTest();
    DocConditionPlan reference;
    reference.test.kind = DocTestPlan::Kind::VariableReference;
    reference.test.variable = "v1";
    object.block.condition.children = { area, reference };
    object.block.thenList.mode = 3;
    DocActionPlan mask;
    mask.kind = DocActionPlan::Kind::Mask;
    mask.secondId = "MASK01";
    mask.variable = "v1";
    mask.maskColour = std::array<std::uint8_t, 3> { 0x10, 0x20, 0x30 };
    DocActionPlan picture;
    picture.kind = DocActionPlan::Kind::Object;
    picture.sourceEntry = "pic.png";
    DocActionPlan show;
    show.kind = DocActionPlan::Kind::ObjectDisplay;
    // The four bits add up to 0xE4, which is how the manifest test gives the same flags.
    show.displayFlags = 0x80 | 0x40 | 0x20 | 0x04;
    show.firstColour = std::array<std::uint8_t, 3> { 9, 9, 9 };
    object.block.thenList.items = { mask, picture, show };
    first.objects = { object };

    DocEntryPlan second;
    second.id = "ENT002";
    second.textEntry = "p2.xml";
    second.text = "<t>かきく</t><t>けこ</t>";
    second.form = DocEntryPlan::SegmentForm::ByReference;
    // The first segment's last is left at 0 because this form doesn't store it. What the walker
    // finds is the closing offset 27, taken from the final segment.
    second.segments = { { 0, 0, "", "</p>", 1 }, { 15, 27, "<p>", "", 0 } };
    second.anchors = { { "AB01", 15, 16 } };

    plan.entries = { first, second };
    plan.toc = { { "第一章", "ENT001", std::nullopt }, { "第二章", "ENT002", QByteArray("CRAB01") } };
    DocDisplayPlan display;
    display.fontNames = "明朝";
    display.thirdLineBreakSet = "、。";
    plan.display = display;
    return plan;
}

// Gives the container's entries by name. If the writer refuses the plan the map is empty and the
// reason is in error, so callers check for an empty map or a missing main.bvf before they walk it.
Entries written(const MainDocumentPlan& plan, QString* error = nullptr)
{
    ContainerPlan container;
    Entries entries;
    if (!addMainDocument(plan, &container, error))
        return entries;
    for (const ContainerEntryPlan& entry : container.entries)
        entries[entry.name] = entry.data;
    return entries;
}

TEST(MainDocumentWriter, RecordsCoverTheirBodiesAndReferencesPointAtTheirRecords)
{
    const MainDocumentPlan plan = samplePlan();
    const Entries entries = written(plan);
    ASSERT_EQ(entries.count("main.bvf"), 1u);
    Walked walked;
    Walker(entries, &walked).walk("main.bvf");
    ASSERT_TRUE(walked.ok);
    EXPECT_EQ(walked.nonZeroEndBytes, 0);
    EXPECT_EQ(walked.bookInfoName, "bookinfo.xml");
    EXPECT_EQ(entries.at("bookinfo.xml"), "<info/>");
    EXPECT_EQ(walked.contentName, "content.dat");
    EXPECT_EQ(walked.globalCount, 2u);
    ASSERT_EQ(walked.declaredCount, 2u);
    ASSERT_EQ(walked.entries.size(), 2u);

    const WalkedEntry& first = walked.entries[0];
    EXPECT_EQ(first.id, "ENT001");
    EXPECT_EQ(first.pageEntry, "pages.dat");
    EXPECT_EQ(first.pageTag, 0x0183u);
    EXPECT_EQ(first.textEntry, "p1.xml");
    EXPECT_EQ(entries.at("p1.xml"), plan.entries[0].text);
    EXPECT_EQ(first.type, 4u);
    EXPECT_EQ(first.variables, std::vector<QByteArray> { "v1" });
    const std::vector<WalkedSegment> inPlace { { 0, 14, "", "" }, { 15, 27, "<x>", "</x>" } };
    EXPECT_EQ(first.segments, inPlace);
    ASSERT_EQ(first.anchors.size(), 1u);
    EXPECT_EQ(first.anchors[0], std::make_pair(QByteArray("ANC001"), 3u));
    // Own list: jump, (comparison, assignment, two comparisons), skipped; the object: link,
    // variable reference, mask, object, object display.
    const std::vector<std::uint32_t> tags { 0x0299, 0x0240, 0x029B, 0x0240, 0x0240, 0x0295, 0x0213, 0x0211,
        0x029E, 0x0292, 0x029A };
    EXPECT_EQ(first.referencedTags, tags);

    const WalkedEntry& second = walked.entries[1];
    EXPECT_EQ(second.id, "ENT002");
    EXPECT_EQ(second.textEntry, "p2.xml");
    const std::vector<WalkedSegment> byReference { { 0, 1, "", "</p>" }, { 15, 0, "<p>", "" } };
    EXPECT_EQ(second.segments, byReference);
    EXPECT_EQ(second.lastByte, 27u);
    ASSERT_EQ(second.anchors.size(), 1u);
    EXPECT_EQ(second.anchors[0], std::make_pair(QByteArray("AB01"), 15u));

    const std::vector<std::pair<QByteArray, QByteArray>> toc { { "第一章", "ENT001" },
        { "第二章", "ENT002" } };
    EXPECT_EQ(walked.toc, toc);
    EXPECT_EQ(walked.displayHighHalf, 0u);
    EXPECT_EQ(walked.displayFontNames, "明朝");
    EXPECT_EQ(walked.displayThirdSet, "、。");
}

// Byte-exact pins of the layout: big-endian numbers at fixed offsets.
TEST(MainDocumentWriter, FieldsAreBigEndianAtTheirOffsets)
{
    MainDocumentPlan plan;
    DocEntryPlan entry;
    entry.id = "ABCDEF";
    entry.textEntry = "t.xml";
    // 258 bytes give a last offset of 257, or 0x0101, which needs two bytes. The entry sets no
    // segments of its own, so the writer has to supply one over the whole text.
    entry.text = QByteArray(0x0102, 'a');
    plan.entries = { entry };
    const Entries entries = written(plan);
    // 0x0110 is empty: tag 01 10, length 00 00 00 00, right after 0x0100.
    const QByteArray main = entries.at("main.bvf");
    // 0x0100's body: three empty counted strings, a byte, and the reference "bookinfo.xml" + u32.
    const int headBody = 2 + 1 + 2 + 2 + (2 + 12 + 4);
    // The head's body is 2 + 1 + 2 + 2 + 18 = 25 bytes, hence the length 0x19. The next record
    // starts at 6 + 25 = 31.
    EXPECT_EQ(main.left(6), QByteArray::fromHex("010000000019"));
    EXPECT_EQ(main.mid(6 + headBody, 6), QByteArray::fromHex("011000000000"));
    // One segment over the whole text: first 0, last 0x0101.
    const QByteArray pages = entries.at("pages.dat");
    // Finds the segment record by its tag. Six bytes further, past the header, come the count
    // 0001, the first offset 00000000 and the last offset 00000101, ten bytes in all.
    const qsizetype segments = pages.indexOf(QByteArray::fromHex("0311"));
    ASSERT_GE(segments, 0);
    EXPECT_EQ(pages.mid(segments + 6, 10),
        QByteArray::fromHex("0001000000000000"
                            "0101"));
}

// One switch with its value, and the check that sees the effect. An empty value stands for the
// switch's default, or for the whole document where a switch takes an entry id.
struct DamageCase {
    const char* name;
    const char* value;
    std::size_t maxHeaders;
    std::function<void(const Walked&, const Entries&)> check;
};

TEST(MainDocumentWriter, DamageSwitchesSpoilTheirField)
{
    const DamageCase cases[] = {
        { "entryCount", "", 2,
            [](const Walked& w, const Entries&) { EXPECT_EQ(w.declaredCount, 0x7FFFFFFFu); } },
        { "entryCount", "21", 2, [](const Walked& w, const Entries&) { EXPECT_EQ(w.declaredCount, 21u); } },
        { "wrongTag", "ENT002", SIZE_MAX,
            [](const Walked& w, const Entries&) {
                EXPECT_EQ(w.entries[0].pageTag, 0x0183u);
                EXPECT_EQ(w.entries[1].pageTag, 0x0193u);
            } },
        { "textEntryName80", "ENT001", SIZE_MAX,
            [](const Walked& w, const Entries& e) {
                // The name in the content record grows to 80 bytes but keeps its beginning, while
                // the container entry keeps the real name p1.xml. The reference therefore no
                // longer names an existing entry.
                EXPECT_EQ(w.entries[0].textEntry.size(), 80);
                EXPECT_TRUE(w.entries[0].textEntry.startsWith("p1.xml"));
                EXPECT_EQ(e.count("p1.xml"), 1u);
                EXPECT_EQ(w.entries[1].textEntry, "p2.xml");
            } },
        { "segmentOrder", "", SIZE_MAX,
            [](const Walked& w, const Entries&) {
                // The switch shows differently in the two forms. In place, a segment starts after
                // its own last byte; by reference, where no last is stored, the first segment
                // starts after the second.
                EXPECT_GT(w.entries[0].segments[0].start, w.entries[0].segments[0].lastOrFlag);
                EXPECT_GT(w.entries[1].segments[0].start, w.entries[1].segments[1].start);
            } },
        { "pageOffset", "ENT001", SIZE_MAX,
            [](const Walked& w, const Entries& e) {
                EXPECT_EQ(w.entries[0].pageOffset, static_cast<std::uint32_t>(e.at("pages.dat").size() + 1));
                EXPECT_EQ(w.entries[1].pageTag, 0x0183u);
            } },
        // The walker skips to each record's end after a non-zero end byte and must find the same
        // document.
        { "nonZeroEndByte", "", SIZE_MAX,
            [](const Walked& w, const Entries&) {
                EXPECT_GT(w.nonZeroEndBytes, 20);
                EXPECT_EQ(w.entries[0].segments.size(), 2u);
                EXPECT_EQ(w.entries[0].referencedTags.size(), 11u);
                EXPECT_EQ(w.toc.size(), 2u);
            } },
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // A fresh plan for each case keeps the switches from adding up.
        MainDocumentPlan plan = samplePlan();
        plan.damage[c.name] = c.value;
        QString error;
        const Entries entries = written(plan, &error);
        ASSERT_FALSE(entries.empty()) << error.toStdString();
        Walked walked;
        Walker(entries, &walked).walk("main.bvf", c.maxHeaders);
        // With a spoiled count the header list and its declared size disagree, so the outcome of
        // the whole walk is left open there. The other cases must still walk through, which shows
        // that nothing but the named field has changed.
        if (std::string(c.name) != "entryCount") {
            EXPECT_TRUE(walked.ok);
        }
        ASSERT_EQ(walked.entries.size(), 2u);
        c.check(walked, entries);
    }
}

TEST(MainDocumentWriter, RefusesPlansItCannotWrite)
{
    // Each case makes one change to a plan that is otherwise accepted, so the refusal can be put
    // down to that change. The long title has 0x10000 bytes, one more than a 16-bit length can
    // express.
    const std::pair<const char*, std::function<void(MainDocumentPlan&)>> cases[] = {
        { "unknown switch", [](MainDocumentPlan& p) { p.damage["crumple"] = ""; } },
        { "short id", [](MainDocumentPlan& p) { p.entries[0].id = "E1"; } },
        { "same id twice", [](MainDocumentPlan& p) { p.entries[1].id = p.entries[0].id; } },
        { "two texts for one entry",
            [](MainDocumentPlan& p) { p.entries[1].textEntry = p.entries[0].textEntry; } },
        { "long counted string", [](MainDocumentPlan& p) { p.toc[0].title = QByteArray(0x10000, 'x'); } },
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        MainDocumentPlan plan = samplePlan();
        spoil(plan);
        ContainerPlan container;
        QString error;
        EXPECT_FALSE(addMainDocument(plan, &container, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// The manifest's keys, each set away from its default, give the same bytes as the same plan
// built in code.
TEST(MainDocumentWriter, ManifestDocumentMatchesThePlanInCode)
{
    const QByteArray json = R"({"bookInfo":"<info/>",
      "globals":[{"name":"g1","value":5,"state":2},{"name":"g2","value":-3,"state":0}],
      "entries":[
        {"id":"ENT001","textEntry":"p1.xml","text":"<t>あいう</t><t>えお</t>",
         "segments":[{"start":0,"last":14},{"start":15,"last":27,"prefix":"<x>","suffix":"</x>"}],
         "anchors":[{"id":"ANC001","start":3,"end":9}],
         "type":4,"colourRecord":true,"variables":[{"name":"v1","value":1}],
         "actions":{"items":[
           {"type":"jump","targetText":"http://example.invalid/"},
           {"type":"conditional","block":{
             "condition":{"test":{"variable":"v1"}},
             "then":{"items":[{"type":"assignment","variable":"v1","value":"7"}]},
             "branches":[{"condition":{"kind":1,"children":[{"test":{"variable":"g1","scope":1}},
                                                           {"test":{"variable":"g1","scope":1}}]},
                          "then":{}}],
             "otherwise":{}}},
           {"type":"skipped","tag":"0x0295"}]},
         "objects":[{"kind":0,"block":{
           "condition":{"context":2,"kind":2,"children":[
             {"test":{"type":"link","linkType":"0x22","target":"ENT002","anchor":"CRAB01","second":"SEC001",
                      "points":[[4096,8192],[65536,4096]]}},
             {"test":{"type":"variable","variable":"v1"}}]},
           "then":{"mode":3,"items":[
             {"type":"mask","secondId":"MASK01","variable":"v1","colour":[16,32,48]},
             {"type":"object","source":"pic.png"},
             {"type":"objectDisplay","flags":"0xE4","firstColour":[9,9,9]}]}}}]},
        {"id":"ENT002","textEntry":"p2.xml","text":"<t>かきく</t><t>けこ</t>","form":"byReference",
         "segments":[{"start":0,"last":0,"suffix":"</p>","flag":1},{"start":15,"last":27,"prefix":"<p>"}],
         "anchors":[{"id":"AB01","start":15,"end":16}]}],
      "toc":[{"title":"第一章","entry":"ENT001"},{"title":"第二章","entry":"ENT002","anchor":"CRAB01"}],
      "display":{"fontNames":"明朝","thirdLineBreakSet":"、。"}})";
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    ASSERT_TRUE(document.isObject()) << parseError.errorString().toStdString();
    MainDocumentPlan fromJson;
    QString error;
    // The folder is empty because the texts stand in the manifest itself and no file has to be
    // found.
    ASSERT_TRUE(mainDocumentPlanFromJson(document.object(), QString(), &fromJson, &error))
        << error.toStdString();
    const Entries expected = written(samplePlan());
    const Entries got = written(fromJson, &error);
    ASSERT_FALSE(got.empty()) << error.toStdString();
    for (const auto& [name, bytes] : expected) {
        ASSERT_EQ(got.count(name), 1u) << name.constData();
        // Compared as spaced hex so that a failure prints readable bytes instead of raw binary.
        EXPECT_EQ(got.at(name).toHex(' '), bytes.toHex(' ')) << name.constData();
    }
    // The loop looks up just the expected names; the size comparison catches an entry that the
    // manifest's plan adds on top.
    EXPECT_EQ(got.size(), expected.size());
}

// The sample book holds the document its manifest describes: a change of the writer or of the
// texts without running the samples generator again shows here.
TEST(MainDocumentWriter, SampleBookHoldsTheDocumentOfItsManifest)
{
    const QString source = qEnvironmentVariable("LUMEN_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    const QString folder = source + QStringLiteral("/tools/samples/src/kazemachi");
    QFile manifest(folder + QStringLiteral("/book.json"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QJsonObject document
        = QJsonDocument::fromJson(manifest.readAll()).object().value("document").toObject();
    MainDocumentPlan plan;
    QString error;
    ASSERT_TRUE(mainDocumentPlanFromJson(document, folder, &plan, &error)) << error.toStdString();
    const Entries expected = written(plan, &error);
    ASSERT_FALSE(expected.empty()) << error.toStdString();

    const std::string book = (source + QStringLiteral("/samples/Book_Files/KAZEMACHI.TLF")).toStdString();
    const int handle = bvfOpen(book.c_str());
    ASSERT_GE(handle, 0);
    // Goes through the document's entries and asks the book for each of them, so the book may hold
    // further entries that the document part does not describe.
    for (const auto& [name, bytes] : expected) {
        const int size = bvfEntrySize(handle, name.constData());
        ASSERT_EQ(size, bytes.size()) << name.constData();
        // One byte more than the entry needs keeps the buffer from being empty, so data() can be
        // handed over even for an entry of size 0.
        std::vector<std::uint8_t> data(static_cast<std::size_t>(size) + 1);
        ASSERT_GE(bvfReadEntry(handle, name.constData(), data.data()), 0) << name.constData();
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data.data()), size), bytes) << name.constData();
    }
    bvfClose(handle);
    Walked walked;
    Walker(expected, &walked).walk("main.bvf");
    EXPECT_TRUE(walked.ok);
    EXPECT_EQ(walked.entries.size(), 4u);
}

TEST(MainDocumentWriter, TextDefaultsAreWrittenAfterTheTextDataStartTag)
{
    // The method is not set here and comes out as normal, while the second plan sets none and no
    // characters, which gives an element without children or a hanging attribute.
    DocKinsokuPlan kinsoku;
    kinsoku.hanging = "yes";
    kinsoku.lineStartProhibited = "、。";
    kinsoku.lineEndProhibited = "「";
    kinsoku.hangingChars = "、。";
    DocKinsokuPlan off;
    off.method = "none";
    struct Case {
        DocTextDefaultsPlan plan;
        QByteArray element;
    };
    const Case cases[] = {
        { {}, "<text_default_attribute/>" },
        { { QByteArray("down"), QByteArray("middle"), std::nullopt, std::nullopt },
            "<text_default_attribute baseline=\"down\" valign=\"middle\"/>" },
        { { std::nullopt, std::nullopt, kinsoku, QByteArray("明朝,\"ゴシック\"") },
            "<text_default_attribute><kinsoku method=\"normal\" hanging_punctuation=\"yes\">"
            "<top_prohibit_char>、。</top_prohibit_char><end_prohibit_char>「</end_prohibit_char>"
            "<hanging_char>、。</hanging_char></kinsoku>"
            "<text_default_font fontname=\"明朝,&quot;ゴシック&quot;\"/></text_default_attribute>" },
        { { std::nullopt, std::nullopt, off, std::nullopt },
            "<text_default_attribute><kinsoku method=\"none\"></kinsoku></text_default_attribute>" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textDefaultAttributeElement(c.plan), c.element);
        QByteArray text
            = "<?xml version=\"1.0\"?>\n<text_data a=\"1\"><text_body><p>本文</p></text_body></text_data>";
        QString error;
        ASSERT_TRUE(insertTextDefaults(&text, c.plan, &error)) << error.toStdString();
        // The start tag keeps its attribute, and the new element must stand directly between it
        // and text_body.
        EXPECT_TRUE(text.contains("<text_data a=\"1\">" + c.element + "<text_body>"));
        // Reading the result to its end proves that it is still well-formed XML, including the
        // quotes in the font name, which are written as entities inside the attribute.
        QXmlStreamReader reader(text);
        while (!reader.atEnd())
            reader.readNext();
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        // A second element is refused, as is a text without text_data.
        EXPECT_FALSE(insertTextDefaults(&text, c.plan, &error));
        QByteArray bare = "<p>本文</p>";
        EXPECT_FALSE(insertTextDefaults(&bare, c.plan, &error));
    }
}

TEST(MainDocumentWriter, ManifestAnchorsByTextAndTextDefaults)
{
    const QByteArray text
        = "<text_data><text_body><p>前<ruby><rbase>潮騒</rbase><rtop>しおさい</rtop></ruby></p>"
          "</text_body></text_data>";
    // The anchors are given by the text they stand at, not by offsets, and out of text order:
    // SIOSAI comes first in the list although its place is later. The checks below rely on the
    // list's order being kept.
    QJsonObject entryObject = QJsonDocument::fromJson(R"({"id":"CH0001","textEntry":"a.xml",
        "textDefaults":{"valign":"middle","kinsoku":{"hanging":"yes","hangingChars":"、"}},
        "anchors":[{"id":"SIOSAI","at":"潮騒"},{"id":"MAE","at":"前"}]})")
                                  .object();
    entryObject.insert("text", QString::fromUtf8(text));
    QJsonObject document;
    document.insert("entries", QJsonArray { entryObject });
    MainDocumentPlan plan;
    QString error;
    ASSERT_TRUE(mainDocumentPlanFromJson(document, QString(), &plan, &error)) << error.toStdString();
    ASSERT_EQ(plan.entries.size(), 1u);
    const DocEntryPlan& entry = plan.entries[0];
    EXPECT_TRUE(entry.text.startsWith("<text_data><text_default_attribute valign=\"middle\"><kinsoku"));
    ASSERT_EQ(entry.anchors.size(), 2u);
    // Offsets count in the text with the inserted element: the first anchor lies in the base.
    EXPECT_EQ(entry.text.mid(entry.anchors[0].start - 7, 7 + 6), QByteArray("<rbase>潮騒"));
    EXPECT_EQ(entry.anchors[0].end, entry.anchors[0].start + 1);
    EXPECT_EQ(entry.text.mid(entry.anchors[1].start, 3), QByteArray("前"));

    struct Refusal {
        const char* json;
        const char* message;
    };
    // The id A is shorter than the writer accepts, but these plans are refused while the manifest
    // is read, and the message must name the reason given here.
    const Refusal refusals[] = {
        { R"({"entries":[{"id":"A","text":"<text_data/>","anchors":[{"id":"X","at":"無い"}]}]})",
            "is not in the text" },
        { R"({"entries":[{"id":"A","text":"<p/>","textDefaults":{}}]})", "no text_data start tag" },
        // Books made by rule are the caller's: without a maker handed in, one is refused, not
        // written empty.
        { R"({"generated":{"kind":"longEntry"}})", "unknown generated book: longEntry" },
    };
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(
            mainDocumentPlanFromJson(QJsonDocument::fromJson(r.json).object(), QString(), &plan, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(r.message))) << error.toStdString();
    }
}

// The sample shows what the page layout reads: entry types that keep paging inside the book, an
// anchor inside a ruby's base, the entry's own kinsoku sets and font, vertical centring, a page
// break with its turning control, and the inline attributes of the golden pages.
TEST(MainDocumentWriter, SampleBookCarriesTheLayoutVocabulary)
{
    const QString source = qEnvironmentVariable("LUMEN_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    const QString folder = source + QStringLiteral("/tools/samples/src/kazemachi");
    QFile manifest(folder + QStringLiteral("/book.json"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    MainDocumentPlan plan;
    QString error;
    ASSERT_TRUE(mainDocumentPlanFromJson(
        QJsonDocument::fromJson(manifest.readAll()).object().value("document").toObject(), folder, &plan,
        &error))
        << error.toStdString();
    ASSERT_EQ(plan.entries.size(), 4u);
    // The types are compared by position, so the order of the entries in the sample's manifest
    // matters as much as their values.
    const std::uint8_t types[] = { 3, 1, 1, 2 };
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(plan.entries[i].type, types[i]) << i;
    const DocEntryPlan& last = plan.entries[3];
    ASSERT_EQ(last.anchors.size(), 1u);
    // The seven bytes just before the anchor are the tag itself, so the anchor sits on the first
    // byte of the ruby's base.
    EXPECT_EQ(last.text.mid(last.anchors[0].start - 7, 7), QByteArray("<rbase>"));
    struct Case {
        std::size_t entry;
        const char* text;
    };
    // The strings are matched byte for byte, odd attribute spelling included, against the text
    // after the manifest has been applied, so elements that come from its text defaults count too.
    const Case cases[] = {
        { 0, "<text_default_attribute valign=\"middle\"/>" },
        { 1, "<kinsoku method=\"normal\" hanging_punctuation=\"yes\">" },
        { 1, "<hanging_char>" },
        { 1, "<text_default_font fontname=" },
        { 1, "<page_break turnning_page_control=\"off\"/>" },
        { 2, "<font color=" },
        { 2, "<yoko>" },
        { 3, "<hr size=" },
        { 3, "――" },
        { 3, "Internationalization" },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(plan.entries[c.entry].text.contains(c.text)) << c.text;
}

#if defined(LUMEN_TLFWRITE) && defined(LUMEN_TLFDUMP)
int run(const char* program, const QStringList& args, QByteArray* output)
{
    QProcess process;
    process.start(QString::fromUtf8(program), args);
    // Waits without a time limit, so a tool that hangs holds up the test. A crash gives -1, which
    // keeps it apart from the tool's own exit codes.
    process.waitForFinished(-1);
    *output = process.readAllStandardOutput() + process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(MainDocumentWriter, ManifestWithDocumentGoesThroughTheTools)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("one.xml")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("<t>一頁目</t>");
    // Closing flushes the buffered bytes to the disk; the tools are separate processes and would
    // otherwise find a short or empty file. The manifest is closed below for the same reason.
    text.close();
    QFile manifest(dir.filePath(QStringLiteral("book.json")));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write(R"({"version":"2.20","info":{"text1":"題名","text2":"著者"},
      "digests":{"entries":1},
      "entries":[{"name":"font/a.tec","text":"F"}],
      "document":{"bookInfo":"<i/>","globals":[{"name":"g","value":3}],
        "display":{"fontNames":"明朝","lineBreakCode2":1},
        "toc":[{"title":"一","entry":"PAGE01","anchor":"A1"}],
        "entries":[{"id":"PAGE01","textEntry":"one.xml","file":"one.xml",
                    "anchors":[{"id":"A1","start":3,"end":4}],
                    "objects":[{"kind":0,"block":{
                      "condition":{"context":2,"test":{"type":"link","linkType":"0x21","target":"PAGE02",
                                                     "points":[[0,0],[4096,4096]]}},
                      "then":{"mode":3,"items":[{"type":"jump","target":"PAGE02"}]}}}]},
                   {"id":"PAGE02","textEntry":"two.xml","text":"<t>二</t>","form":"byReference",
                    "segments":[{"start":0,"prefix":"","suffix":""}]}]}})");
    manifest.close();
    const QString book = dir.filePath(QStringLiteral("book.tlf"));
    QByteArray output;
    ASSERT_EQ(run(LUMEN_TLFWRITE, { book, manifest.fileName() }, &output), 0) << output.toStdString();
    ASSERT_EQ(run(LUMEN_TLFDUMP, { book }, &output), 0) << output.toStdString();
    // The newline in front ties each name to the start of a line, so a name that merely ends in
    // the same letters doesn't count.
    for (const char* line : { "main.bvf\t", "content.dat\t", "pages.dat\t", "segments.dat\t", "refs.dat\t",
             "bookinfo.xml\t", "one.xml\t", "two.xml\t", "font/a.tec\t" })
        EXPECT_TRUE(output.contains(QByteArray("\n") + line)) << line << "\n" << output.toStdString();
    EXPECT_FALSE(output.contains("failed")) << output.toStdString();
    EXPECT_TRUE(output.contains(
        "\none.xml\t" + QByteArray::number(QByteArray("<t>一頁目</t>").size()) + "\tcrc\tverified"))
        << output.toStdString();

    // A document switch on the command line reaches the document.
    ASSERT_EQ(
        run(LUMEN_TLFWRITE,
            { book, manifest.fileName(), QStringLiteral("--damage"), QStringLiteral("wrongTag=PAGE02") },
            &output),
        0)
        << output.toStdString();
    const QString pages = dir.filePath(QStringLiteral("pages.out"));
    ASSERT_EQ(run(LUMEN_TLFDUMP, { book, QStringLiteral("--extract"), QStringLiteral("pages.dat"), pages },
                  &output),
        0);
    QFile extracted(pages);
    ASSERT_TRUE(extracted.open(QIODevice::ReadOnly));
    // The damaged page tag is searched for in the extracted bytes, which shows that the switch
    // passed from the command line through to the written book.
    EXPECT_TRUE(extracted.readAll().contains(QByteArray::fromHex("0193")));
}
#endif

} // namespace
