// Every engine literal is EUC-JP that means its text, and its Shift_JIS form worked out from the
// JIS rows and cells equals what the codecs make of it, so literals compared with book bytes
// after conversion match the bytes a Shift_JIS book really holds.
#include "reader/engine/text/EngineLiterals.h"

#include "reader/engine/text/TextConversion.h"

#include "tests/support/engine/LiteralCheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace {

TEST(EngineLiterals, EucBytesMatchTheirTextAndTheirShiftJisForm)
{
    ASSERT_TRUE(createTextCodecs());
    ASSERT_GT(kEngineLiteralCount, 0u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < kEngineLiteralCount; ++i) {
        const EngineLiteral& literal = kEngineLiterals[i];
        SCOPED_TRACE(literal.name);
        const QString text = QString::fromUtf8(literal.utf8Text);
        const std::optional<std::string> arithmetic = literal_check::checkLiteral(literal, names);
        ASSERT_TRUE(arithmetic);
        EXPECT_EQ(sjisToString(arithmetic->c_str()), text);
        MallocPtr<char> backToEuc(sjisToEuc(arithmetic->c_str()));
        EXPECT_STREQ(backToEuc.get(), literal.eucBytes);
    }
    std::printf("%zu engine literals checked\n", kEngineLiteralCount);
}

TEST(EngineLiterals, NamedConstantsAreTheListedBytes)
{
    EXPECT_STREQ(kEucFullStop, "\xA1\xA3");
    EXPECT_EQ(fromEuc(kEucFontLoadError), QStringLiteral("%d エラー フォントを組み込めません。%s"));
    EXPECT_EQ(fromEuc(kEucLowMemoryFontsUnloaded),
        QStringLiteral("メモリが不足しています。\nフォントをアンロードしました。"));
}

} // namespace
