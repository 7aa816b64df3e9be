// The XML reader as a log of its callbacks: markup, entities, runs, offsets and source lengths,
// both encodings, block boundaries, the prefix string, stops and read failures.
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/XmlReader.h"

#include "tests/reader/engine/xml/XmlEventLog.h"
#include "tests/support/engine/RecordingFrontEnd.h"

#include "reader/engine/xml/GuardedEntryReads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using xml_test::commentPadding;
using xml_test::ParseOptions;
using xml_test::XmlRun;

namespace {

// 42 bytes long, so a tag straight after it starts at byte 42.
const std::string kSjisDeclaration = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";

// One input and its expected log. A start tag is logged as <name@offset key=value>, an end tag as
// </name>, and a run as 'text'@offset+length. The length counts source bytes, not characters: "a
// &lt; b" comes out as five characters but is logged with +8.
struct LogCase {
    const char* name;
    std::string xml;
    std::string expected;
    // What xmlAtEnd reports once the parse has returned.
    int status;
    ParseOptions options;
};

// The rows with broken markup show that a dropped start tag loses just its own callback: the text
// after it and the end tag are still logged, as in "'t'@11+1 </p>" for the unquoted attribute.
// Names and values may have up to 1022 bytes; the rows with 1023 lose the tag.
std::vector<LogCase> logCases()
{
    // Blocks end after byte 2047. The padding fills the text up to byte 2044, <p> takes bytes 2044
    // to 2046, and so the first byte of the pair is the last of its block and the second opens the
    // next one.
    const std::string sjisAtBoundary = kSjisDeclaration + commentPadding(2044 - kSjisDeclaration.size())
        + "<p>\x82\xA0</p>"; // the pair at 2047-2048
    const std::string decl = std::to_string(kSjisDeclaration.size());
    ParseOptions keepBlanks;
    keepBlanks.keepBlanks = true;
    ParseOptions lineBreaks;
    lineBreaks.lineBreaks = true;
    // A tag's offset is one less than the position of its '<', except that a tag at the very start
    // has 0: in <p><br/></p> the br begins at byte 3 and is logged as @2. A run's offset is the
    // exact position of its first byte. With the line-break flag the length also covers the break,
    // so "a\r\n" at byte 3 is logged as +3 and the next run starts at 6.
    return {
        { "entity lt kept in the run", "<p>a &lt; b</p>", "<p@0> 'a < b'@3+8 </p>", kXmlEnded, {} },
        { "numeric reference dropped", "<p>&#x41;</p>", "<p@0> </p>", kXmlEnded, {} },
        { "all five entities", "<p>&amp;&lt;&gt;&apos;&quot;</p>", "<p@0> '&<>'\"'@3+25 </p>", kXmlEnded,
            {} },
        { "stray ampersand keeps what follows", "<p>a & b</p><q/>", "<p@0> 'a  b'@3+5 </p> <q@11> </q>",
            kXmlEnded, {} },
        { "empty-element br", "<p><br/></p>", "<p@0> <br@2> </br> </p>", kXmlEnded, {} },
        { "unquoted attribute drops the tag", "<p class=x>t</p>", "'t'@11+1 </p>", kXmlEnded, {} },
        { "attributes in order, either quote", "<t><font size=\"3\" face='m s'>x</font></t>",
            "<t@0> <font@2 size=3 face=m s> 'x'@29+1 </font> </t>", kXmlEnded, {} },
        { "blanks and line breaks inside a tag", "<font\n size = \"3\"\t/>", "<font@0 size=3> </font>",
            kXmlEnded, {} },
        { "empty value", "<p a=\"\">x</p>", "<p@0 a=> 'x'@8+1 </p>", kXmlEnded, {} },
        { "end tag with blanks", "<p>x</p  >", "<p@0> 'x'@3+1 </p>", kXmlEnded, {} },
        { "comment, CDATA and doctype skipped", "<p>a<!-- <q>x</q> -->b<![CDATA[<z>]]>c<!DOCTYPE x></p>",
            "<p@0> 'a'@3+1 'b'@21+1 'c'@37+1 </p>", kXmlEnded, {} },
        { "processing instruction skipped", "<?style x?><p>x</p>", "<p@10> 'x'@14+1 </p>", kXmlEnded, {} },
        { "300 characters come as 255 and 45", "<p>" + std::string(300, 'a') + "</p>",
            "<p@0> '" + std::string(255, 'a') + "'@3+255 '" + std::string(45, 'a') + "'@258+45 </p>",
            kXmlEnded, {} },
        { "EUC-JP declaration refused", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><p>x</p>", "",
            kXmlEncodingRefused, {} },
        { "no declaration reads UTF-8", "<p>\xE3\x81\x82</p>", "<p@0> '\xE3\x81\x82'@3+3 </p>", kXmlEnded,
            {} },
        { "leading blanks skipped, a tab becomes a space", "<p>  a\tb</p>", "<p@0> 'a b'@5+3 </p>", kXmlEnded,
            {} },
        { "keep-blanks flag keeps them", "<p>  a\tb</p>", "<p@0> '  a b'@3+5 </p>", kXmlEnded, keepBlanks },
        { "line breaks end runs", "<p>a\r\nb\nc</p>", "<p@0> 'a'@3+1 'b'@6+1 'c'@8+1 </p>", kXmlEnded, {} },
        { "line-break flag appends 13 once per break", "<p>a\r\nb\nc</p>",
            "<p@0> 'a\\r'@3+3 'b\\r'@6+2 'c'@8+1 </p>", kXmlEnded, lineBreaks },
        { "four-byte UTF-8 gives a surrogate pair", "<p>\xF0\x9F\x98\x80x</p>",
            "<p@0> '\xF0\x9F\x98\x80x'@3+5 </p>", kXmlEnded, {} },
        { "stray and cut UTF-8 bytes give U+FFFD and keep the next character",
            "<p>\x80x\xE3\x81y\xF0<b/></p>",
            "<p@0> '\xEF\xBF\xBDx\xEF\xBF\xBDy\xEF\xBF\xBD'@3+6 <b@8> </b> </p>", kXmlEnded, {} },
        { "Shift_JIS declaration with half-width kana", kSjisDeclaration + "<p>\xB1\xB2\x82\xA0</p>",
            "<p@" + std::to_string(kSjisDeclaration.size() - 1) + "> '\xEF\xBD\xB1\xEF\xBD\xB2\xE3\x81\x82'@"
                + std::to_string(kSjisDeclaration.size() + 3) + "+4 </p>",
            kXmlEnded, {} },
        { "Shift_JIS lead byte before markup keeps the markup", kSjisDeclaration + "<p>\x82</p>",
            "<p@" + std::to_string(kSjisDeclaration.size() - 1) + "> '\xEF\xBF\xBD'@"
                + std::to_string(kSjisDeclaration.size() + 3) + "+1 </p>",
            kXmlEnded, {} },
        { "UTF-8 character split by the block boundary", commentPadding(2044) + "<p>\xE3\x81\x82</p>",
            "<p@2043> '\xE3\x81\x82'@2047+3 </p>", kXmlEnded, {} },
        { "Shift_JIS pair split by the block boundary", sjisAtBoundary, "<p@2043> '\xE3\x81\x82'@2047+2 </p>",
            kXmlEnded, {} },
        { "tag split by the block boundary", commentPadding(2040) + "<font size=\"3\">x</font>",
            "<font@2039 size=3> 'x'@2055+1 </font>", kXmlEnded, {} },
        { "over-long name drops the tag", "<p><" + std::string(1023, 'n') + ">t</p>", "<p@0> 't'@1028+1 </p>",
            kXmlEnded, {} },
        { "longest name kept", "<" + std::string(1022, 'n') + "/>",
            "<" + std::string(1022, 'n') + "@0> </" + std::string(1022, 'n') + ">", kXmlEnded, {} },
        { "over-long value drops the tag", "<p a=\"" + std::string(1023, 'v') + "\">t</p>", "'t'@1031+1 </p>",
            kXmlEnded, {} },
        { "input cut inside a tag", "<p>x</p><font size=\"3", "<p@0> 'x'@3+1 </p>", kXmlEnded, {} },
    };
}

// One recording front end spans the whole table, so the last check proves that malformed markup,
// cut input and the refused encoding are all handled without a warning to the user.
TEST(XmlReaderTest, EventLogTable)
{
    RecordingFrontEnd frontEnd;
    for (const LogCase& c : logCases()) {
        // A new run for each case, so no encoding, status or log carries over from the row before.
        XmlRun run(c.xml, c.options);
        EXPECT_EQ(run.parse(), c.expected) << c.name;
        EXPECT_EQ(xmlAtEnd(), c.status) << c.name;
    }
    EXPECT_TRUE(frontEnd.warnings.empty());
}

// The prefix stands in for what precedes the range: its declaration sets the encoding and its <p>
// opens the element the range's text belongs to.
TEST(XmlReaderTest, PrefixIsReadBeforeTheRange)
{
    ParseOptions options;
    const std::string prefix = kSjisDeclaration + "<p>";
    options.prefix = prefix.c_str();
    // Skips "abcd", which would otherwise show up in the run. The run's offset still counts from
    // the start of the entry, hence 4.
    options.rangeStart = 4;
    XmlRun run("abcd\x82\xA0</p>", options);
    EXPECT_EQ(run.parse(), "<p@2> '\xE3\x81\x82'@4+2 </p>");
    EXPECT_EQ(xmlAtEnd(), kXmlEnded);
    // The range itself declares no encoding, so this can come only from the prefix.
    EXPECT_TRUE(engine().xmlEncodingIsSjis);
}

// The callback asks for a stop at the second run, before the third run and the end tag have been
// reported.
TEST(XmlReaderTest, CallbackStopIsStatus99AndTheParseContinues)
{
    ParseOptions options;
    options.stopAfterRuns = 2;
    XmlRun run("<p>a\nb\nc</p>", options);
    EXPECT_EQ(run.parse(), "<p@0> 'a'@3+1 'b'@5+1");
    EXPECT_EQ(xmlAtEnd(), kXmlStopped);
    // Goes on from where the stop left off. The log keeps growing, so the joined text shows that
    // nothing was repeated or skipped.
    xmlParseAll();
    EXPECT_EQ(run.log.joined(), "<p@0> 'a'@3+1 'b'@5+1 'c'@7+1 </p>");
    EXPECT_EQ(xmlAtEnd(), kXmlEnded);
}

// A run holds at most 255 characters, so the 256 letters cannot fit into one. The stop falls
// exactly where the first run is full, the place where a character already read could get lost.
TEST(XmlReaderTest, StopInsideALongRunLosesNoCharacter)
{
    ParseOptions options;
    options.stopAfterRuns = 1;
    XmlRun run("<p>" + std::string(256, 'a') + "b</p>", options);
    run.parse();
    EXPECT_EQ(xmlAtEnd(), kXmlStopped);
    xmlParseAll();
    // The first run covers bytes 3 to 257; the 256th 'a' opens the second at byte 258, together
    // with the 'b'.
    EXPECT_EQ(run.log.joined(), "<p@0> '" + std::string(255, 'a') + "'@3+255 'ab'@258+2 </p>");
}

// The warning names the entry, once while its book is open, however many passes meet the
// failure; a book closed and opened again hears of it again.
TEST(XmlReaderTest, FailedReadWarnsOnceNamingTheEntryAndEndsTheInput)
{
    // The record of unreadable entries outlasts a single run, and an earlier mark on "text" would
    // suppress the first warning expected here.
    xmlForgetUnreadableEntries();
    RecordingFrontEnd frontEnd;
    // The first paragraph takes 8 bytes and the padding 3000, so <q> begins at byte 3008. With
    // reads failing from 2048 on, the first paragraph is delivered and the second is not.
    const std::string text = "<p>x</p>" + commentPadding(3000) + "<q>y</q>";
    const QString named
        = QString::fromUtf8("本文「text」を読み込めません。\nデータが壊れているか、欠けています。");
    // The second pass meets the same failure with a new reader and must leave the count of
    // warnings at one.
    for (int pass = 0; pass < 2; ++pass) {
        XmlRun run(text);
        run.book.failReadsFrom = 2048;
        EXPECT_EQ(run.parse(), "<p@0> 'x'@3+1 </p>");
        EXPECT_EQ(xmlAtEnd(), kXmlEnded);
        ASSERT_EQ(frontEnd.warnings.size(), 1u);
        EXPECT_EQ(frontEnd.warnings[0].text, named);
    }
    EXPECT_TRUE(xmlEntryUnreadable("text"));
    // Has the effect of closing the book: the next failure on the same entry warns again, which
    // brings the count to two.
    xmlForgetUnreadableEntries();
    XmlRun again(text);
    again.book.failReadsFrom = 2048;
    again.parse();
    EXPECT_EQ(frontEnd.warnings.size(), 2u);
}

// Twenty attributes with values of 1000 bytes are more than the attribute buffer holds. The tag is
// still reported, with the attributes that fit, and reading goes on after it.
TEST(XmlReaderTest, ManyAttributesStopAtTheBufferAndTheTextGoesOn)
{
    std::string tag = "<p";
    for (int i = 0; i < 20; ++i)
        tag += " a" + std::to_string(i) + "=\"" + std::string(1000, 'v') + "\"";
    XmlRun run(tag + ">x</p>");
    int starts = 0;
    // A static member of a local struct can be passed as a plain function pointer, which the
    // callback field needs.
    struct Seen {
        static int start(const char*, int count, const char*, int bytes, std::uint32_t)
        {
            EXPECT_EQ(count, 16); // 2 + 16 * (4 + 1001) bytes fit in 16382, a 17th does not
            EXPECT_LE(bytes + 2, static_cast<int>(kXmlAttributeBytes));
            return 1;
        }
    };
    // Replaces the logging callback, so the start tag is missing from the expected log. It has to
    // come after the XmlRun is built, because the run supplies the reader state changed here.
    engine().xmlReaderState->startElement = Seen::start;
    const std::string log = run.parse();
    ++starts;
    // The position after the whole tag and its '>': the attributes that did not fit were still
    // read past.
    EXPECT_EQ(log, "'x'@" + std::to_string(tag.size() + 1) + "+1 </p>");
}

// A refusal is lasting. Asking the reader to go on afterwards yields no events and leaves the
// status as it was.
TEST(XmlReaderTest, RefusedEncodingIsNotReadOn)
{
    XmlRun run("<?xml version='1.0' encoding='EUC-JP'?><p>x</p>");
    EXPECT_EQ(run.parse(), "");
    xmlParseAll();
    EXPECT_EQ(run.log.joined(), "");
    EXPECT_EQ(xmlAtEnd(), kXmlEncodingRefused);
    EXPECT_TRUE(engine().xmlReaderState->encodingRefused);
}

// A second thread (as the sound thread does) reads the container while a parse reads it block by
// block: the reads take turns, never overlapping.
TEST(XmlReaderTest, GuardedReadsFromASecondThreadTakeTurnsWithAParse)
{
    // The text comes to nearly 59,000 bytes, about 29 blocks of 2048, so the parse returns to the
    // container many times while the other thread is reading.
    std::string xml = "<t>";
    for (int i = 0; i < 4000; ++i)
        xml += "<p>\xE3\x81\x82" + std::to_string(i) + "</p>\n";
    XmlRun run(xml + "</t>");
    std::atomic<bool> parsed { false };
    std::atomic<int> soundReads { 0 };
    std::thread sound([&] {
        char buffer[512];
        // Runs until the parse is over and 50 reads have succeeded, so even a very quick parse
        // leaves the thread with enough reads to count.
        while (!parsed || soundReads < 50) {
            std::uint32_t count = 0;
            // Counts a read only when it reports success and fills the whole buffer.
            if (readContainerEntryGuarded(InMemoryBook::kHandle, "text", 100, sizeof buffer, &count, buffer)
                    == 0
                && count == sizeof buffer)
                ++soundReads;
        }
    });
    const std::string log = run.parse();
    // Has to be set before the join, since the thread's loop waits for it.
    parsed = true;
    sound.join();
    EXPECT_EQ(xmlAtEnd(), kXmlEnded);
    // The last paragraph has arrived intact. The literal is in two pieces because a hex escape
    // swallows every hex digit after it, and "\x82" followed directly by "3999" would be read as
    // one escape.
    EXPECT_NE(log.find("'\xE3\x81\x82"
                       "3999'"),
        std::string::npos);
    EXPECT_GE(soundReads.load(), 50);
    EXPECT_FALSE(run.book.readsOverlapped.load());
    // The guard has been released by both threads.
    EXPECT_FALSE(containerBusy());
}

// A null entry name makes the reader take the book's current entry, which is why this calls
// xmlParse directly after setting that entry.
TEST(XmlReaderTest, NoEntryNameReadsTheCurrentEntryItem)
{
    XmlRun run("<p>x</p>");
    run.book.currentEntry = "text";
    xmlParse(nullptr);
    EXPECT_EQ(run.log.joined(), "<p@0> 'x'@3+1 </p>");
    EXPECT_EQ(xmlAtEnd(), kXmlEnded);
}

// A whole-entry read returns the number of bytes read. A buffer of exactly the entry's size is
// enough; one byte less gives a negative result instead of a cut copy, and so does an unknown
// name.
TEST(XmlReaderTest, GuardedWholeEntryRead)
{
    InMemoryBook book;
    book.setEntry("image", std::string(1000, 'i'));
    char buffer[1000];
    EXPECT_EQ(readContainerBlockGuarded(InMemoryBook::kHandle, "image", buffer, sizeof buffer), 1000);
    EXPECT_EQ(buffer[999], 'i');
    EXPECT_LT(readContainerBlockGuarded(InMemoryBook::kHandle, "image", buffer, 999), 0);
    EXPECT_LT(readContainerBlockGuarded(InMemoryBook::kHandle, "none", buffer, sizeof buffer), 0);
    // Starts at an arbitrary value so that a read which leaves the count alone can be told from
    // one that sets it to 0.
    std::uint32_t count = 7;
    EXPECT_EQ(readContainerEntryGuarded(InMemoryBook::kHandle, "image", 1000, 10, &count, buffer), 0);
    EXPECT_EQ(count, 7u); // at the end: nothing read, the count left as it was
    EXPECT_FALSE(containerBusy());
}

// Bytes 4 to 15 hold exactly "</p><q>b</q>". The end tag is reported although its start lies
// before the range, offsets still count from the start of the entry, and <r> at byte 16 is not
// reached.
TEST(XmlReaderTest, RangeInsideTheEntry)
{
    ParseOptions options;
    options.rangeStart = 4;
    options.rangeLength = 12;
    XmlRun run("<p>a</p><q>b</q><r>c</r>", options);
    EXPECT_EQ(run.parse(), "</p> <q@7> 'b'@11+1 </q>");
}

} // namespace
