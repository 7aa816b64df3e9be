// Kinsoku on rows of ten characters: hanging full stops, characters moved to the next line, runs
// of marks longer than two moves clear (more characters moved, or the run pressed into a row that
// offers no break), the line-start classes, ruby records moving with their base, and ruby bases
// and numbers kept whole.
#include "LayoutFixture.h"

#include "reader/engine/layout/Kinsoku.h"
#include "reader/engine/state/ReaderEngine.h"

namespace layout_test {
namespace {

struct KinsokuCase {
    const char* name;
    const char* text;
    int lineFeedMode;
    const char* cells; // the row as drawn
    const char* nextLine; // the text where the next line begins
    int moved;
    bool hung;
    const char* records;
    int pressed = 0;
};

const KinsokuCase kKinsokuCases[] = {
    { "FullStopHangs", "あいうえおかきくけこ。さし", 0, "あ い う え お か き く け こ 。", "さし", 0, true,
        "" },
    { "CommaHangs", "あいうえおかきくけこ、さ", 0, "あ い う え お か き く け こ 、", "さ", 0, true, "" },
    { "OpeningBracketAtEndMoves", "あいうえおかきくけ「こ」", 0, "あ い う え お か き く け", "「こ」", 1,
        false, "" },
    { "FullWidthCommaPulledBack", "あいうえおかきくけこ，さ", 0, "あ い う え お か き く け", "こ，さ", 1,
        false, "" },
    { "ClosingQuoteMovesOne", "あいうえおかきくけこ」さ", 0, "あ い う え お か き く け", "こ」さ", 1, false,
        "" },
    { "QuoteAndStopMoveTwo", "あいうえおかきくけ」。」", 0, "あ い う え お か き く", "け」。」", 2, false,
        "" },
    { "LongVowelMoves", "あいうえおかきくけこーさ", 0, "あ い う え お か き く け", "こーさ", 1, false, "" },
    { "MarkPairMoves", "あいうえおかきくけこ！？", 0, "あ い う え お か き く け", "こ！？", 1, false, "" },
    { "NothingAfterHardBreak", "あいうえおかきくけこ\r\n」さ", 0, "あ い う え お か き く け こ", "」さ", 0,
        false, "" },
    { "NoHangAfterHardBreakWithoutAdjust", "あいうえおかきくけこ\r\n。さ", 0, "あ い う え お か き く け こ",
        "。さ", 0, false, "" },
    { "RubyRecordMovesWithItsBase", "あいうえおかきくけ漢《かん》」さ", 0, "あ い う え お か き く け",
        "漢《かん》」さ", 1, false, "" },
    { "RubyRecordStaysWithUnmovedBase", "あいうえおかきくけ漢《かん》さ", 0, "あ い う え お か き く け 漢",
        "さ", 0, false, "0/10/1:かん" },
    // Runs of marks longer than two moves clear: the character before the run goes with it.
    { "ThreeClosingMarksTakeTheirCharacter", "あいうえおかきく。」』）〕さ", 0, "あ い う え お か き",
        "く。」』）〕さ", 3, false, "" },
    { "NineCellsMoveBeforeAClosingRun", "あい。」』）〕】》〉｝さ", 0, "あ", "い。」』）〕】》〉｝さ", 9,
        false, "" },
    { "OpeningRunGoesWithItsCharacter", "あいうえおか「『（【こさ", 0, "あ い う え お か", "「『（【こさ", 4,
        false, "" },
    { "RubyRecordMovesWithTheRun", "あいうえおか漢《かん》字《じ》。」』）〕さ", 0, "あ い う え お か 漢",
        "字《じ》。」』）〕さ", 3, false, "0/7/1:かん" },
    // No place to break in the row: the rest of the run is pressed into it.
    { "RunLongerThanTheLineIsPressedIn", "あ」』）〕】》〉｝］’”さ", 0, "あ 」 』 ） 〕 】 》 〉 ｝ ］ ’ ”",
        "さ", 2, false, "", 4 },
};

class KinsokuTable : public LayoutTest, public ::testing::WithParamInterface<KinsokuCase> { };

TEST_P(KinsokuTable, RowEnd)
{
    const KinsokuCase& c = GetParam();
    PageSetup setup;
    setup.height = 168; // ten 16-pixel characters per line
    setup.lineFeedMode = c.lineFeedMode;
    configure(setup);
    ASSERT_EQ(engine().pageMetrics.charsPerLine, 10);
    const SjisBlock block(c.text);
    setPlainTextBlock(block.data());
    resetCharRing();
    int cells = 0;
    int ended = 0;
    const std::uint8_t* next = composeLine(row, block.data(), 0, &cells, &ended);
    const KinsokuResult result = applyKinsoku(row, next);
    EXPECT_EQ(dumpRow(row), c.cells);
    EXPECT_EQ(toUtf8(result.next, static_cast<int>(block.bytes.size()) - 1 - block.offsetOf(result.next)),
        c.nextLine);
    EXPECT_EQ(result.movedCells, c.moved);
    EXPECT_EQ(result.hung, c.hung);
    EXPECT_EQ(result.pressedCells, c.pressed);
    EXPECT_EQ(dumpAnnotations(), c.records);
}

INSTANTIATE_TEST_SUITE_P(Layout, KinsokuTable, ::testing::ValuesIn(kKinsokuCases),
    [](const ::testing::TestParamInfo<KinsokuCase>& info) { return std::string(info.param.name); });

// A ruby base with its reading, and a number, are not broken across lines: when the row would
// end inside one, or kinsoku would move only its last character, the whole of it goes to the
// next line. One longer than a line still breaks where the line ends.
struct KeepTogetherCase {
    const char* name;
    const char* text;
    const char* cells;
    const char* nextLine;
    const char* records;
};

const KeepTogetherCase kKeepTogetherCases[] = {
    { "RubyBaseGoesWhole", "あいうえおかきく東京都《とうきょうと》です", "あ い う え お か き く",
        "東京都《とうきょうと》です", "" },
    { "BarredRubyBaseGoesWhole", "あいうえおかきく｜東京都《とうきょうと》です", "あ い う え お か き く",
        "｜東京都《とうきょうと》です", "" },
    { "BarredLatinBaseGoesWhole", "あいうえおかきくけ｜ABC《エービーシー》", "あ い う え お か き く け",
        "｜ABC《エービーシー》", "" },
    { "RubyBaseFollowedByClosingMark", "あいうえおかきく東京《とうきょう》」です", "あ い う え お か き く",
        "東京《とうきょう》」です", "" },
    { "RubyBaseEndingTheRowStays", "あいうえおかきく東京《とうきょう》です", "あ い う え お か き く 東 京",
        "です", "0/9/2:とうきょう" },
    { "RubyBaseLongerThanALineBreaks", "あいう東西南北上下左右前後中《とうざいなんぼく》",
        "あ い う 東 西 南 北 上 下 左", "右前後中《とうざいなんぼく》", "" },
    { "NumberGoesWhole", "あいうえおかきくけ1999年", "あ い う え お か き く け", "1999年", "" },
    { "DecimalNumberGoesWhole", "あいうえおかきくけ3.14年", "あ い う え お か き く け", "3.14年", "" },
    { "FullWidthNumberGoesWhole", "あいうえおかきくけ１９９９年", "あ い う え お か き く け", "１９９９年",
        "" },
    { "NumberFollowedByClosingMark", "あいうえおかき１９９」です", "あ い う え お か き", "１９９」です",
        "" },
    { "NumberLongerThanALineBreaks", "あ１２３４５６７８９０１２３", "あ １ ２ ３ ４ ５ ６ ７ ８ ９",
        "０１２３", "" },
};

class KeepTogetherTable : public LayoutTest, public ::testing::WithParamInterface<KeepTogetherCase> { };

TEST_P(KeepTogetherTable, RowEnd)
{
    const KeepTogetherCase& c = GetParam();
    PageSetup setup;
    setup.height = 168; // ten 16-pixel characters per line
    configure(setup);
    ASSERT_EQ(engine().pageMetrics.charsPerLine, 10);
    const SjisBlock block(c.text);
    for (int measuring : { 0, 1 }) {
        engine().plainLayout.measureOnly = measuring;
        setPlainTextBlock(block.data());
        resetCharRing();
        int cells = 0;
        int ended = 0;
        const std::uint8_t* next = composeLine(row, block.data(), 0, &cells, &ended);
        const KinsokuResult result = applyKinsoku(row, next);
        EXPECT_EQ(dumpRow(row), c.cells) << (measuring ? "measuring" : "drawing");
        EXPECT_EQ(toUtf8(result.next, static_cast<int>(block.bytes.size()) - 1 - block.offsetOf(result.next)),
            c.nextLine)
            << (measuring ? "measuring" : "drawing");
        if (!measuring) {
            EXPECT_EQ(dumpAnnotations(), c.records);
        }
    }
    engine().plainLayout.measureOnly = 0;
}

INSTANTIATE_TEST_SUITE_P(Layout, KeepTogetherTable, ::testing::ValuesIn(kKeepTogetherCases),
    [](const ::testing::TestParamInfo<KeepTogetherCase>& info) { return std::string(info.param.name); });

TEST_F(LayoutTest, LineStartClasses)
{
    configure(PageSetup {});
    struct Case {
        const char* text;
        int cls;
    };
    const Case cases[] = {
        { "。", 1 },
        { "、", 3 },
        { "，", 5 },
        { "．", 7 },
        { "」", 9 },
        { "ー", 31 },
        { "？", 100 },
        { "＞", 100 },
        { "!?", 100 },
        { "！！", 101 },
        { "あ", 0 },
        { "「", 0 },
        { "!", 0 },
    };
    for (const Case& c : cases) {
        const SjisBlock block(c.text);
        EXPECT_EQ(lineStartClass(block.data()), c.cls) << c.text;
    }
    EXPECT_TRUE(isLineEndProhibited(SjisBlock("「").data()));
    EXPECT_TRUE(isLineEndProhibited(SjisBlock("“").data()));
    EXPECT_FALSE(isLineEndProhibited(SjisBlock("」").data()));
}

TEST_F(LayoutTest, OneCellRowNeverMoves)
{
    PageSetup setup;
    setup.height = 168;
    configure(setup);
    const SjisBlock block("「」");
    setPlainTextBlock(block.data());
    resetCharRing();
    row.clear();
    int advance = 0;
    pushCharPosition(block.data());
    classifyChar(block.data(), row, &advance);
    const KinsokuResult result = applyKinsoku(row, block.data() + 2);
    EXPECT_EQ(result.movedCells, 0);
    EXPECT_EQ(row.cellCount, 1);
}

TEST_F(LayoutTest, HangAllowanceBySize)
{
    struct Case {
        int fontSize;
        int mode;
        int allowance;
    };
    const Case cases[] = { { 12, 0, 6 }, { 16, 0, 5 }, { 24, 0, 8 }, { 24, 3, 12 }, { 16, 3, 5 } };
    for (const Case& c : cases) {
        PageSetup setup;
        setup.fontSize = c.fontSize;
        setup.layoutMode = c.mode;
        configure(setup);
        EXPECT_EQ(hangAllowancePx(), c.allowance) << c.fontSize << " mode " << c.mode;
    }
}

} // namespace
} // namespace layout_test
