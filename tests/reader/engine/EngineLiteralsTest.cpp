// Every engine literal is EUC-JP that means its text, and its Shift_JIS form worked out from the
// JIS rows and cells equals what the codecs make of it, so literals compared with book bytes
// after conversion match the bytes a Shift_JIS book really holds.
#include "reader/engine/EngineLiterals.h"

#include "reader/engine/TextConversion.h"

#include "JisArithmetic.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace {

// The bytes as a C string literal, for pasting into the list.
std::string asCLiteral(const std::string& bytes)
{
    std::string text = "\"";
    bool afterHexEscape = false;
    for (unsigned char byte : bytes) {
        if (byte >= 0x80 || byte < 0x20) {
            char part[8];
            std::snprintf(part, sizeof part, byte == '\n' ? "\\n" : "\\x%02X", byte);
            text += part;
            afterHexEscape = byte != '\n';
            continue;
        }
        if (afterHexEscape && std::isxdigit(byte))
            text += "\" \"";
        if (byte == '"' || byte == '\\')
            text += '\\';
        text += static_cast<char>(byte);
        afterHexEscape = false;
    }
    return text + "\"";
}

TEST(EngineLiterals, EucBytesMatchTheirTextAndTheirShiftJisForm)
{
    ASSERT_TRUE(createTextCodecs());
    ASSERT_GT(kEngineLiteralCount, 0u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < kEngineLiteralCount; ++i) {
        const EngineLiteral& literal = kEngineLiterals[i];
        SCOPED_TRACE(literal.name);
        EXPECT_TRUE(names.insert(literal.name).second) << "name used twice";

        const QString text = QString::fromUtf8(literal.utf8Text);
        MallocPtr<char> expectedEuc(stringToEuc(text));
        ASSERT_TRUE(expectedEuc);
        EXPECT_EQ(eucToString(literal.eucBytes), text)
            << "the EUC-JP bytes for this text are " << asCLiteral(expectedEuc.get());

        const std::optional<std::string> arithmetic = jis::eucToSjisArithmetic(literal.eucBytes);
        ASSERT_TRUE(arithmetic) << "not EUC-JP that Shift_JIS can hold";
        MallocPtr<char> throughCodecs(stringToSjis(fromEuc(literal.eucBytes)));
        ASSERT_TRUE(throughCodecs);
        EXPECT_EQ(*arithmetic, std::string(throughCodecs.get()));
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
