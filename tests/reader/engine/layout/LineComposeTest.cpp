// Line composition: Shift_JIS text to cells and annotation records, markup, joining of broken
// lines, half-width katakana, numerals and pairs, and the ends of the text block.
#include "LayoutFixture.h"

#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/layout/LayoutLiterals.h"
#include "reader/engine/state/ReaderEngine.h"

namespace layout_test {
namespace {

struct ComposeCase {
    const char* name;
    const char* text; // UTF-8, made Shift_JIS
    int layoutMode;
    int fontSize;
    int lineFeedMode;
    const char* cells; // first row
    const char* records; // annotation records of the row
};

// Vertical writing at 16 px with a line pitch that leaves room for ruby, unless given otherwise.
const ComposeCase kComposeCases[] = {
    { "RubyWithKanjiBase", "漢字《かんじ》です", 0, 16, 0, "漢 字 で す", "0/1/2:かんじ" },
    { "RubyAfterKana", "ここに漢字《かんじ》", 0, 16, 0, "こ こ に 漢 字", "0/4/2:かんじ" },
    { "RubyBarSetsBaseAndHides", "｜東京《とうきょう》", 0, 16, 0, "東 京", "0/1/2:とうきょう" },
    { "RubyBarInsideLine", "あの｜東京《とうきょう》", 0, 16, 0, "あ の 東 京", "0/3/2:とうきょう" },
    // The bar before a one-byte base is hidden too, and the base counts the cells it takes.
    { "RubyBarBeforeLatinBase", "｜ABC《エービーシー》と", 3, 16, 0, "h:A h:B h:C と", "0/1/3:エービーシー" },
    { "RubyBarBeforeLatinBaseVertical", "あ｜ABC《エービーシー》", 0, 16, 0, "あ h:A h:B h:C",
        "0/2/3:エービーシー" },
    { "RubyBarBeforeDigitPairIsOneCell", "第｜12《じゅうに》章", 0, 16, 0, "第 p:12 章", "0/2/1:じゅうに" },
    { "RubyBarBeforeHalfWidthKana", "｜ｶﾀｶﾅ《かたかな》", 3, 16, 0, "カ タ カ ナ", "0/1/4:かたかな" },
    { "LoneBarAtLineEndShows", "字｜\r\n", 0, 16, 0, "字 ｜", "" },
    { "EmptyReadingShowsBrackets", "字《》", 0, 16, 0, "字 《 》", "" },
    { "ReadingOf20IsRuby", "字《ああああああああああああああああああああ》", 0, 16, 0, "字",
        "0/1/1:ああああああああああああああああああああ" },
    { "ReadingOf21IsText", "字《あああああああああああああああああああああ》", 0, 16, 0,
        "字 《 あ あ あ あ あ あ あ あ あ あ あ あ あ あ あ あ あ あ あ あ あ 》", "" },
    { "EmphasisMarksTwoCharacters", "吾輩［＃「吾輩」に傍点］は猫", 0, 16, 0, "吾 輩 は 猫", "0/1/2:ヽヽ" },
    { "EmphasisWithAsterisk", "猫［＊「猫」に傍点］", 0, 16, 0, "猫", "0/1/1:ヽ" },
    { "OtherAnnotationIsText", "本［＃ここから２字下げ］", 0, 16, 0, "本 ［ ＃ こ こ か ら ２ 字 下 げ ］",
        "" },
    { "NoRubyAt11Px", "漢字《かんじ》", 0, 11, 0, "漢 字 《 か ん じ 》", "" },
    { "RubyInHorizontalWriting", "漢字《かんじ》", 3, 16, 0, "漢 字", "0/1/2:かんじ" },
    { "JoinsBrokenLine", "行きました\r\nそれで", 0, 16, 1, "行 き ま し た そ れ で", "" },
    { "JoinDropsOneIndentSpace", "行きました\r\n　それで", 0, 16, 1, "行 き ま し た そ れ で", "" },
    { "ChapterKeepsBreak", "行きました\r\n第二章", 0, 16, 1, "行 き ま し た", "" },
    { "EmptyLineKeepsBreak", "行きました\r\n\r\nそれで", 0, 16, 1, "行 き ま し た", "" },
    { "DoubleIndentKeepsBreak", "行きました\r\n　　それで", 0, 16, 1, "行 き ま し た", "" },
    { "NoJoiningWithoutFlag", "行きました\r\nそれで", 0, 16, 0, "行 き ま し た", "" },
    { "HalfWidthVoicedKana", "ｶﾞｷﾞﾊﾟｳﾞｶ", 0, 16, 0, "ガ ギ パ ヴ カ", "" },
    { "HalfWidthMarks", "｢ｱｲ｣｡ｰ", 0, 16, 0, "「 ア イ 」 。 ー", "" },
    { "LoneVoicedMarkIsSpace", "ﾞ", 0, 16, 0, "　", "" },
    { "RomanNumeralOneGlyph", "第IV章", 0, 16, 0, "第 Ⅳ 章", "" },
    { "RomanNumeralEight", "第VIII章", 0, 16, 0, "第 Ⅷ 章", "" },
    { "XiStaysTwoLetters", "第XI章", 0, 16, 0, "第 h:X h:I 章", "" },
    { "NumeralsOnlyInVertical", "第IV章", 3, 16, 0, "第 h:I h:V 章", "" },
    { "SingleDigitFullWidth", "第5章", 0, 16, 0, "第 ５ 章", "" },
    { "TwoDigitsShareACell", "第12章", 0, 16, 0, "第 p:12 章", "" },
    { "FullWidthDigitPairUpright", "第１２章", 0, 16, 0, "第 u:12 章", "" },
    { "ThreeFullWidthDigitsStay", "第１２３章", 0, 16, 0, "第 １ ２ ３ 章", "" },
    { "DigitPairNotInHorizontal", "第１２章", 3, 16, 0, "第 １ ２ 章", "" },
    { "MarkPairVertical", "何！？", 0, 16, 0, "何 u:!?", "" },
    { "MarkPairHorizontal", "何！？", 3, 16, 0, "何 p:!?", "" },
    { "HalfWidthMarksAndSpaces", "a  b!?", 3, 16, 0, "h:a p:   h:b p:!?", "" },
};

class ComposeTable : public LayoutTest, public ::testing::WithParamInterface<ComposeCase> { };

TEST_P(ComposeTable, CellsAndRecords)
{
    const ComposeCase& c = GetParam();
    PageSetup setup;
    setup.layoutMode = c.layoutMode;
    setup.fontSize = c.fontSize;
    setup.lineFeedMode = c.lineFeedMode;
    configure(setup);
    const SjisBlock block(c.text);
    std::string cells;
    compose(block, &cells);
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(dumpAnnotations(), c.records);

    // A measuring pass composes the same cells and records nothing.
    engine().plainLayout.measureOnly = 1;
    std::string measured;
    compose(block, &measured);
    engine().plainLayout.measureOnly = 0;
    EXPECT_EQ(measured, c.cells);
    EXPECT_EQ(engine().plainLayout.annotationFill, 0);
}

INSTANTIATE_TEST_SUITE_P(Layout, ComposeTable, ::testing::ValuesIn(kComposeCases),
    [](const ::testing::TestParamInfo<ComposeCase>& info) { return std::string(info.param.name); });

// Ruby needs the gap between lines to hold it: the line pitch less the font size must be at least
// the ruby size (half the glyph, at least 10 pixels). At 16 pixels only the two widest spacings
// leave that much; with less the markup stays in the text.
TEST_F(LayoutTest, RubyNeedsTheGapBetweenLines)
{
    struct Case {
        int fontSize;
        int lineSpacing;
        int pitch;
        bool ruby;
    };
    const Case cases[] = {
        { 16, 0, 19, false },
        { 16, 1, 21, false },
        { 16, 2, 24, false },
        { 16, 3, 28, true },
        { 16, 4, 32, true },
        { 24, 1, 32, false },
        { 24, 2, 36, true },
        { 12, 3, 21, false },
        { 12, 4, 24, true },
    };
    for (const Case& c : cases) {
        PageSetup setup;
        setup.fontSize = c.fontSize;
        setup.lineSpacing = c.lineSpacing;
        configure(setup);
        EXPECT_EQ(engine().pageMetrics.lineStep, c.pitch) << c.fontSize << " px, spacing " << c.lineSpacing;
        std::string cells;
        compose(SjisBlock("漢字《かんじ》"), &cells);
        EXPECT_EQ(cells, c.ruby ? "漢 字" : "漢 字 《 か ん じ 》")
            << c.fontSize << " px, spacing " << c.lineSpacing;
    }
}

// A half-width character drawn bold is doubled one pixel along the line, so it advances a pixel
// more, with the outline font as with a registered one; small outline sizes are not doubled.
TEST_F(LayoutTest, BoldHalfWidthCharactersAdvanceOnePixelMore)
{
    for (int fontSize : { 11, 16 }) {
        for (int bold : { 0, 1 }) {
            PageSetup setup;
            setup.fontSize = fontSize;
            configure(setup);
            engine().theSettings->bold = bold;
            recomputeLayoutMetrics();
            ASSERT_EQ(currentDrawContext()->fontIndex(), 0) << "the outline font draws";
            const SjisBlock block("2");
            row.clear();
            int advance = 0;
            classifyChar(block.data(), row, &advance);
            const int doubled = bold && fontSize >= 12 ? 1 : 0;
            EXPECT_EQ(advance, charAdvance('2') + doubled) << fontSize << " px, bold " << bold;
        }
    }
}

TEST_F(LayoutTest, FullAnnotationAreaHidesMarkupButRecordsNothing)
{
    configure(PageSetup {});
    // Each 20-character reading makes a 48-byte record: one reading more than the area holds
    // still hides its markup, and records nothing.
    const int fits = static_cast<int>(engine().plainLayout.annotations.size()) / 48;
    ASSERT_GE(engine().plainLayout.annotations.size(), static_cast<std::size_t>(kAnnotationAreaFloor));
    std::string text;
    std::string expected;
    for (int i = 0; i <= fits; ++i) {
        text += "字《ああああああああああああああああああああ》";
        expected += i == 0 ? "字" : " 字";
    }
    const SjisBlock block(text);
    std::string cells;
    compose(block, &cells);
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(engine().plainLayout.annotationFill, fits * 48);
}

TEST_F(LayoutTest, RubyWhoseBaseBeganOnThePreviousRowMovesThere)
{
    configure(PageSetup {});
    engine().plainLayout.previousRowCells = 30;
    // Composing from the middle of a base: the bar and one base character lie on the row before.
    const SjisBlock text("｜東京都《とうきょうと》");
    setPlainTextBlock(text.data());
    resetCharRing();
    int cells = 0;
    int ended = 0;
    composeLine(row, text.data() + 4, 1, &cells, &ended);
    EXPECT_EQ(dumpRow(row), "京 都");
    EXPECT_EQ(dumpAnnotations(), "0/30/3:とうきょうと");
}

TEST_F(LayoutTest, ParenthesisRubyInModeTwo)
{
    PageSetup setup;
    setup.rubyMode = 2;
    configure(setup);
    std::string cells;
    compose(SjisBlock("漢字（かんじ）と（注）"), &cells);
    EXPECT_EQ(cells, "漢 字 と （ 注 ）");
    EXPECT_EQ(dumpAnnotations(), "0/2/0:かんじ");
}

TEST_F(LayoutTest, RubyModeOffLeavesMarkupAsText)
{
    PageSetup setup;
    setup.rubyMode = 0;
    configure(setup);
    std::string cells;
    compose(SjisBlock("字《じ》｜"), &cells);
    EXPECT_EQ(cells, "字 《 じ 》 ｜");
    EXPECT_EQ(dumpAnnotations(), "");
}

TEST_F(LayoutTest, RowFillsToCharactersPerLineAndSwallowsItsLineEnd)
{
    configure(PageSetup {});
    const int cpl = engine().pageMetrics.charsPerLine;
    std::string text;
    for (int i = 0; i < cpl; ++i)
        text += "あ";
    const SjisBlock block(text + "\r\nい");
    std::string cells;
    const int next = compose(block, &cells);
    EXPECT_EQ(row.cellCount, cpl);
    EXPECT_EQ(next, 2 * cpl + 2) << "the CR LF after a full row is consumed with it";
}

TEST_F(LayoutTest, TextEndsAtTerminatorAndAtLeadByteBeforeIt)
{
    configure(PageSetup {});
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* cells;
        int next;
        int ended;
    };
    const Case cases[] = {
        { { 0x8A, 0xBF }, "漢", 2, 1 },
        { { 0x8A, 0xBF, 0x8E }, "漢", 2, 1 }, // a lead byte right before the 0
        { { 0x8E }, "", 0, 1 },
        { { 'a', 0x0D, 0x0A }, "h:a", 3, 0 },
    };
    for (const Case& c : cases) {
        const SjisBlock block(c.bytes.data(), c.bytes.size());
        std::string cells;
        int ended = 0;
        const int next = compose(block, &cells, &ended);
        EXPECT_EQ(cells, c.cells);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(ended, c.ended);
    }
}

TEST_F(LayoutTest, RubyBaseWalkStopsAtBlockStart)
{
    configure(PageSetup {});
    // Kanji right from the block start: the walk back counts them and reads nothing before.
    std::vector<std::uint8_t> raw(64, 0);
    const SjisBlock text("漢字《かんじ》");
    std::copy(text.bytes.begin(), text.bytes.end(), raw.begin() + 32);
    setPlainTextBlock(raw.data() + 32);
    EXPECT_EQ(rubyBaseLength(raw.data() + 32 + 4), 2);
    EXPECT_FALSE(prevCharIsDoubleByte(raw.data() + 32));
    EXPECT_FALSE(prevCharIsDoubleByte(raw.data() + 33));
    EXPECT_TRUE(prevCharIsDoubleByte(raw.data() + 34));
}

TEST_F(LayoutTest, HalfKanaTable)
{
    struct Case {
        std::vector<std::uint8_t> text;
        const char* full;
        int consumed;
    };
    const Case cases[] = {
        { { 0xB6, 0xDE }, "ガ", 2 },
        { { 0xB6 }, "カ", 1 },
        { { 0xDE }, "　", 1 },
        { { 0xCA, 0xDF }, "パ", 2 },
        { { 0xCE, 0xDE }, "ボ", 2 },
        { { 0xB3, 0xDE }, "ヴ", 2 },
        { { 0xB1, 0xDE }, "ア", 1 }, // a not voiceable
        { { 0xA6 }, "ヲ", 1 },
        { { 0xAF }, "ッ", 1 },
        { { 0xDD }, "ン", 1 },
        { { 0xA1 }, "。", 1 },
        { { 0xA5 }, "・", 1 },
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> text = c.text;
        text.push_back(0);
        std::uint8_t full[2] = {};
        EXPECT_EQ(halfKanaToFull(text.data(), full), c.consumed);
        EXPECT_EQ(toUtf8(full, 2), c.full);
    }
}

TEST_F(LayoutTest, JoinableCharacters)
{
    struct Case {
        const char* ch;
        bool atStart;
        bool atEnd;
    };
    const Case cases[] = {
        { "た", true, true },
        { "カ", true, true },
        { "漢", true, true },
        { "第", false, false },
        { "々", true, true },
        { "ー", true, true },
        { "、", true, true },
        { "，", true, true },
        { "・", false, true },
        { "。", false, false },
        { "「", false, false },
    };
    for (const Case& c : cases) {
        const SjisBlock block(c.ch);
        const int code = sjisCodeAt(block.data());
        EXPECT_EQ(canJoinAt(code, false), c.atStart) << c.ch;
        EXPECT_EQ(canJoinAt(code, true), c.atEnd) << c.ch;
    }
}

} // namespace
} // namespace layout_test
