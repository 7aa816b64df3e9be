// The document tree: golden dumps of whole passes, the text accessors in both encodings, window
// and target passes, the element table, attribute limits and the full text buffer.
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocumentTree.h"

#include "reader/engine/text/TextConversion.h"
#include "reader/engine/xml/DocumentWalk.h"
#include "tests/reader/engine/xml/TreeBuild.h"
#include "tests/support/engine/RecordingFrontEnd.h"
#include "tools/support/xml/TreeDump.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using xml_test::Pass;
using xml_test::TreeBuild;

namespace {

// A file that cannot be opened reads as empty, so a missing golden shows up as a mismatch against
// the dump.
std::string readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Each golden/<name>.xml, built in a full pass, dumps as golden/<name>.tree.
// LUMEN_UPDATE_GOLDENS=1 rewrites the dumps; review the diff.
TEST(DocumentTreeTest, GoldenDumps)
{
    const QString folder = qEnvironmentVariable("LUMEN_SOURCE_DIR") + "/tests/reader/engine/xml/golden";
    const QStringList sources = QDir(folder).entryList({ "*.xml" }, QDir::Files, QDir::Name);
    // An unset LUMEN_SOURCE_DIR or a wrong folder would give an empty list, and the loop would
    // pass without testing anything.
    ASSERT_GE(sources.size(), 3);
    for (const QString& source : sources) {
        // A new build per source; its destructor frees the tree, so the dump has to be taken
        // within the same round.
        TreeBuild tree;
        EXPECT_EQ(tree.build(readFile(folder + "/" + source), Pass::Full), kXmlEnded) << qPrintable(source);
        const std::string dump = dumpDocumentTree();
        const QString goldenPath = folder + "/" + QString(source).replace(".xml", ".tree");
        if (qEnvironmentVariableIsSet("LUMEN_UPDATE_GOLDENS")) {
            // QSaveFile replaces the old golden only on commit, so a failed write leaves the
            // previous dump in place.
            QSaveFile golden(goldenPath);
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            ASSERT_EQ(golden.write(dump.data(), static_cast<qint64>(dump.size())),
                static_cast<qint64>(dump.size()));
            ASSERT_TRUE(golden.commit());
        }
        // Also runs after an update, which proves that the file just written reads back as the
        // same dump.
        EXPECT_EQ(dump, readFile(goldenPath)) << qPrintable(source);
    }
}

// Returns the first text node in document order whose whole text equals the argument, or null.
// Tests that look a node up this way need texts that are unique in their document.
DocNode* findText(const char* utf8)
{
    const QString wanted = QString::fromUtf8(utf8);
    for (DocNode* n = documentTreeRoot(); n; n = nextNodeInOrder(n)) {
        // textStart indexes the buffer shared by all text nodes, so the length must be passed
        // along. The units are read directly as UTF-16, in host order, unlike the high-byte-first
        // units of the text conversion functions.
        if (n->type == kDocText
            && QString::fromUtf16(reinterpret_cast<const char16_t*>(documentTreeText() + n->textStart),
                   static_cast<qsizetype>(n->textLength))
                == wanted)
            return n;
    }
    return nullptr;
}

TEST(DocumentTreeTest, BrWithoutAttributesIsOnlyALineBreakUnit)
{
    TreeBuild tree;
    tree.build("<t><p>a<br/>b<br c=\"1\"/></p></t>", Pass::Full);
    // An element's offset is one byte before its '<', and the line-break unit uses the same offset
    // as its br. The first br starts at byte 7, so its "\r" is at 6; the second starts at 13, so
    // both its "\r" and its element are at 12.
    EXPECT_EQ(dumpDocumentTree(),
        "element 8 t @0 flag\n"
        "  element 14 p @2 flag\n"
        "    text @6 \"a\"\n"
        "    text @6 \"\\r\"\n"
        "    text @12 \"b\"\n"
        "    text @12 \"\\r\"\n"
        "    element 6 br @12 flag c=\"1\"\n");
}

struct CharCase {
    const char* node; // the text node's units (UTF-8)
    // Counted from the node's first unit: negative values look before the node, and values from
    // its length on look after it.
    int i;
    std::uint16_t expected;
};

TEST(DocumentTreeTest, CharAtOffsetReachesOneContentNodeBeyondEitherEnd)
{
    const QString text
        = QStringLiteral("<t><p>a\u3042<br x=\"1\"/>cd<yoko>!?</yoko><object/>ef</p><p>\uFF71h</p></t>");
    MallocPtr<char> sjis(stringToSjis(text));
    ASSERT_NE(sjis, nullptr);
    // The same content in UTF-8 and in Shift_JIS with a declaration; the expected characters are
    // identical for both.
    const std::string documents[]
        = { text.toStdString(), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + std::string(sjis.get()) };
    // "cd" has two units, so index 2 is the first unit of the yoko after it and index 3 the
    // second. Index 4 would need a second neighbour and gives 0. The neighbour may lie in another
    // paragraph: -1 from "ｱh" is the "f" that ends the first p.
    static const CharCase cases[] = {
        { "cd", 0, 'c' },
        { "cd", 1, 'd' },
        { "cd", 2, 0xFF01 }, // the yoko after it: '!' made full-width
        { "cd", 3, 0xFF1F },
        { "cd", 4, 0 },
        { "cd", -1, 13 }, // the br element before it
        { "a\u3042", 1, 0x3042 },
        { "a\u3042", 2, 13 }, // the line-break unit of the br
        { "a\u3042", -1, 0 }, // nothing before
        { "ef", -1, 0 }, // an object before: not text
        { "ef", 2, 0xFF71 },
        { "\uFF71h", -1, 'f' },
        { "\uFF71h", -2, 'e' },
        { "\uFF71h", 2, 0 },
    };
    for (const std::string& document : documents) {
        TreeBuild tree;
        tree.build(document, Pass::Full);
        for (const CharCase& c : cases) {
            const DocNode* node = findText(c.node);
            // Ends the test before a null node reaches charAtOffset.
            ASSERT_NE(node, nullptr) << c.node;
            EXPECT_EQ(charAtOffset(node, c.i), c.expected)
                << c.node << " " << c.i << " Shift_JIS " << engine().xmlEncodingIsSjis;
        }
        EXPECT_EQ(firstCharOfNextText(findText("ef")), 0xFF71);
        EXPECT_EQ(firstCharOfNextText(findText("a\u3042")), 13);
    }
}

struct OffsetCase {
    const char* name;
    std::string xml;
    std::vector<std::uint32_t> offsets; // sourceOffsetOfChar(node, n) for n = 0, 1, ...
};

TEST(DocumentTreeTest, SourceOffsetsOfCharactersInBothEncodings)
{
    // The literal is split before "b" because a hex escape takes in every hex digit that follows
    // it, and \x9Fb would be read as one number.
    const std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><p>a\x82\xA0\xB1\x88\x9F"
                             "b</p>";
    // The last entry of each list is the offset just past the text. The second unit of the emoji
    // already reports the offset after the character, hence 11 twice. In the other case the
    // declaration takes 42 bytes and the p tag 3, so the text starts at 45.
    static const OffsetCase cases[] = {
        // a(1) あ(3) 😀(4, two units) b(1), from offset 3
        { "UTF-8",
            "<p>a\xE3\x81\x82\xF0\x9F\x98\x80"
            "b</p>",
            { 3, 4, 7, 11, 11, 12 } },
        // a(1) あ(2) ｱ(1) 亜(2) b(1)
        { "Shift_JIS", sjis, { 45, 46, 48, 49, 51, 52 } },
    };
    for (const OffsetCase& c : cases) {
        TreeBuild tree;
        tree.build(c.xml, Pass::Full);
        const DocNode* node = documentTreeRoot()->firstChild;
        ASSERT_NE(node, nullptr) << c.name;
        ASSERT_EQ(node->type, kDocText) << c.name;
        for (std::size_t n = 0; n < c.offsets.size(); ++n)
            EXPECT_EQ(sourceOffsetOfChar(node, static_cast<int>(n)), c.offsets[n]) << c.name << " " << n;
        const std::uint16_t* units = documentTreeText() + node->textStart;
        const int count = static_cast<int>(node->textLength);
        // Checks the way back, from a byte distance to a unit count: in the UTF-8 case, 7 - 3 = 4
        // bytes cover "a" and あ, so 2 units.
        for (std::size_t n = 0; n + 1 < c.offsets.size(); ++n) {
            // Two indexes share one offset here, so the byte distance cannot lead back to the
            // first of them.
            if (c.offsets[n] == c.offsets[n + 1])
                continue; // inside a pair
            EXPECT_EQ(unitsForSourceBytes(units, count, c.offsets[n] - c.offsets[0]), n)
                << c.name << " " << n;
        }
    }
}

// The text starts at offset 6, after the two tags, and each line takes unitsPerLine + 1 bytes. The
// tests below count one text node per line, and the newline adds nothing to textUsed.
std::string longBody(int lines, int unitsPerLine)
{
    std::string body = "<t><p>";
    for (int i = 0; i < lines; ++i)
        body += std::string(static_cast<std::size_t>(unitsPerLine), 'a') + "\n";
    return body + "</p></t>";
}

int textNodeCount()
{
    int count = 0;
    for (DocNode* n = documentTreeRoot(); n; n = nextNodeInOrder(n))
        count += n->type == kDocText ? 1 : 0;
    return count;
}

TEST(DocumentTreeTest, WindowPassStopsAfterTheRunCrossing3072Units)
{
    TreeBuild tree;
    EXPECT_EQ(tree.build(longBody(40, 100), Pass::Window), kXmlStopped);
    EXPECT_EQ(textNodeCount(), 31); // 3000 units go on, 3100 stop
    EXPECT_EQ(documentTree()->textUsed, 3100u);

    // Uses the same TreeBuild again: 40 nodes, not 71, shows that a new pass replaces the old
    // tree. A full pass is not held to the window limit.
    EXPECT_EQ(tree.build(longBody(40, 100), Pass::Full), kXmlEnded);
    EXPECT_EQ(textNodeCount(), 40);
}

TEST(DocumentTreeTest, TargetPassFindsTheRunAndUnitThenReadsAWindowPastIt)
{
    TreeBuild tree;
    // Target inside the third line's run (lines of 101 bytes from offset 6), at its 10th unit.
    tree.book.jump = { 7, 6 + 2 * 101 + 10, 0 };
    // The third line begins at 6 + 202 = 208 and the target is 218, hence unit 10 of that run.
    EXPECT_EQ(tree.build(longBody(60, 100), Pass::Target), kXmlStopped);
    // The jump is used once, so a later pass needs it set again, as the builds below do.
    EXPECT_EQ(tree.book.jump.targetStartOffset, 0u); // taken and cleared
    const DocumentTree& t = *documentTree();
    ASSERT_NE(t.targetNode, nullptr);
    EXPECT_EQ(t.targetNode->sourceOffset, 6u + 2 * 101);
    EXPECT_EQ(t.targetUnitIndex, 10u);
    EXPECT_EQ(textNodeCount(), 2 + 31); // two before it, then the target's run and 30 more

    // A target at or before a run's start: that run. At an element (whose offset is one byte
    // before its '<'): the element.
    tree.book.jump = { 0, 3, 0 };
    tree.build("<t>x<p>y</p></t>", Pass::Target);
    ASSERT_NE(documentTree()->targetNode, nullptr);
    EXPECT_EQ(documentTree()->targetNode->type, kDocText);
    EXPECT_EQ(documentTree()->targetNode->sourceOffset, 3u);
    // The p tag's '<' is at byte 3, so the element's offset is 2 and matches the target exactly.
    tree.book.jump = { 0, 2, 0 };
    tree.build("<t><p>y</p></t>", Pass::Target);
    ASSERT_NE(documentTree()->targetNode, nullptr);
    EXPECT_EQ(documentTree()->targetNode->type, kDocP);
}

TEST(DocumentTreeTest, CharIdTargetIsTheMatchingElement)
{
    TreeBuild tree;
    // Two elements carry an id and only the second matches "k2", so taking the first candidate
    // would fail.
    tree.build("<t><p><c c=\"k1\">x</c><char_id char_id=\"k2\">y</char_id></p></t>", Pass::Window, "k2");
    ASSERT_NE(documentTree()->targetNode, nullptr);
    EXPECT_STREQ(documentTree()->targetNode->name, "char_id");
    EXPECT_STREQ(findAttribute(documentTree()->targetNode, "char_id", "c"), "k2");
}

TEST(DocumentTreeTest, ElementTextFlagByName)
{
    static const struct {
        const char* name;
        int flag;
    } cases[] = { { "y", 1 }, { "yoko", 1 }, { "rtop", 0 }, { "a", 0 }, { "p", 1 }, { "zz", 0 }, { "", 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(elementTextFlagByName(c.name), c.flag) << c.name;
    EXPECT_EQ(elementTextFlagByName(nullptr), 0);
    // matchAttribute returns 0 when the name equals either of the two spellings and -1 otherwise;
    // a mere prefix such as "al" or a null name does not match.
    EXPECT_EQ(matchAttribute("a", "alt", "a"), 0);
    EXPECT_EQ(matchAttribute("alt", "alt", "a"), 0);
    EXPECT_EQ(matchAttribute("al", "alt", "a"), -1);
    EXPECT_EQ(matchAttribute(nullptr, "alt", "a"), -1);
}

TEST(DocumentTreeTest, AttributeCountIsClampedToWhatTheNodeHolds)
{
    std::string tag = "<font";
    for (int i = 0; i < 300; ++i)
        tag += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    TreeBuild tree;
    tree.build(tag + ">x</font>", Pass::Full);
    const DocNode* font = documentTreeRoot();
    ASSERT_EQ(font->type, kDocFont);
    // Of 300 attributes the first 255 are kept, a0 to a254. The rest are dropped without stopping
    // the parse, and looking one up gives null.
    EXPECT_EQ(font->attributeCount, kDocMaxAttributes);
    EXPECT_STREQ(findAttribute(font, "a254", "a254"), "254");
    EXPECT_EQ(findAttribute(font, "a255", "a255"), nullptr);
}

TEST(DocumentTreeTest, FullTextBufferStopsWithAWarningAndWritesNothingPastIt)
{
    // Created before the build so that the warning raised during the pass is recorded.
    RecordingFrontEnd frontEnd;
    TreeBuild tree;
    EXPECT_EQ(tree.build(longBody(400, 100), Pass::Full), kXmlStopped);
    EXPECT_LT(documentTree()->textUsed, kDocTextBufferUnits);
    // Exactly 348 runs of 100 units: the run that no longer fits is left out whole, not cut to
    // fill the buffer.
    EXPECT_EQ(documentTree()->textUsed, 34800u);
    // The pass stops at the first run that does not fit, so the lines after it add no further
    // warnings.
    ASSERT_EQ(frontEnd.warnings.size(), 1u);
    EXPECT_EQ(frontEnd.warnings[0].text, QStringLiteral("error Buffer Over"));
}

TEST(DocumentTreeTest, DeepNestingIsBuiltAndFreedWithoutRecursion)
{
    // Deep enough that a builder, walker or release function using one stack frame per level would
    // be likely to overflow the stack.
    constexpr int depth = 200000;
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<p>";
    xml += "x";
    TreeBuild tree;
    // The p elements are never closed, yet the reader still reports the normal end of input.
    EXPECT_EQ(tree.build(xml, Pass::Full), kXmlEnded);
    int nodes = 0;
    for (DocNode* n = documentTreeRoot(); n; n = nextNodeInOrder(n))
        ++nodes;
    EXPECT_EQ(nodes, depth + 1);
    // Called here, not left to the destructor, so that freeing the deep tree happens inside the
    // test and the empty root can be checked.
    resetDocumentTree();
    EXPECT_EQ(documentTreeRoot(), nullptr);
}

TEST(DocumentTreeTest, WalkersInDocumentOrder)
{
    TreeBuild tree;
    tree.build("<t><p>a<rtop>r</rtop><hr/>b</p><p>c</p></t>", Pass::Full);
    EXPECT_EQ(nextFlaggedText(findText("a")), findText("b")); // "r" is under rtop
    // prevTextInBlock stops at the hr, while nextContentNode below goes from "a" to "b" past both
    // the rtop and the hr.
    EXPECT_EQ(prevTextInBlock(findText("b")), nullptr); // the hr comes first
    EXPECT_EQ(prevTextInBlock(findText("r")), findText("a"));
    EXPECT_EQ(prevNodeInOrder(textBodyNode()), nullptr);
    EXPECT_EQ(prevNodeInOrder(findText("c"))->type, kDocP);
    EXPECT_EQ(nextContentNode(findText("a")), findText("b"));
    // Content nodes are followed across paragraphs: the one before "c" is the last text of the
    // first p.
    EXPECT_EQ(prevContentNode(findText("c")), findText("b"));
    // The copy is zero-terminated and belongs to the caller, who releases it with std::free.
    std::uint16_t* copy = copyNodeText(findText("b"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], 'b');
    EXPECT_EQ(copy[1], 0);
    std::free(copy);
    EXPECT_EQ(copyNodeText(textBodyNode()), nullptr);
}

TEST(DocumentTreeTest, BookInfoAllocAdvancesByTheRecordSize)
{
    TreeBuild tree;
    tree.book.bookInfoArea.resize(300);
    char* first = bookInfoAlloc(10);
    char* second = bookInfoAlloc(0);
    ASSERT_NE(first, nullptr);
    // A record takes 128 bytes plus two for each unit asked for: 128 + 2 * 10 = 148. The second,
    // with 0, ends at 148 + 128 = 276, so a third does not fit in the 300 bytes and gives null.
    EXPECT_EQ(second, first + 148);
    EXPECT_EQ(bookInfoAlloc(0), nullptr); // 276 + 128 > 300
}

} // namespace
