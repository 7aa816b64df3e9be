// Every layout literal is EUC-JP that means its text, and its Shift_JIS form worked out from the
// JIS rows and cells equals what the codecs make of it and what the layout compares with.
#include "reader/engine/layout/LayoutLiterals.h"

#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/text/TextConversion.h"

#include "tests/support/engine/LiteralCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace {

TEST(LayoutLiterals, EucBytesMatchTheirTextAndTheirShiftJisForm)
{
    ASSERT_TRUE(createTextCodecs());
    ASSERT_GT(kLayoutLiteralCount, 0u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < kLayoutLiteralCount; ++i) {
        const EngineLiteral& literal = kLayoutLiterals[i];
        SCOPED_TRACE(literal.name);
        const std::optional<std::string> arithmetic = literal_check::checkLiteral(literal, names);
        ASSERT_TRUE(arithmetic);
        EXPECT_EQ(arithmetic->size() % 2, 0u) << "lists are compared two bytes at a time";
    }
}

TEST(LayoutLiterals, ConvertedTablesHoldTheListedCharacters)
{
    const LayoutTables& t = layoutTables();
    EXPECT_EQ(t.rubyOpen, "\x81\x73");
    EXPECT_EQ(t.rubyClose, "\x81\x74");
    EXPECT_EQ(t.lineStartProhibited.size(), 32u);
    EXPECT_EQ(t.lineEndProhibited.size(), 24u);
    EXPECT_EQ(t.romanNumerals.size(), 20u);
    EXPECT_EQ(t.halfKanaSingles.size(), 2u * (0xDD - 0xA1 + 1));
    EXPECT_EQ(t.halfKanaVoiced.size(), 40u);
    EXPECT_EQ(t.smallKana.size(), 20);
    EXPECT_EQ(t.quotePairs, QStringLiteral("“”‘’"));
}

} // namespace
