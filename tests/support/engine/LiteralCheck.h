// The check every table of EUC-JP literals must pass: names are unique, the bytes decode to the
// literal's text, and their Shift_JIS form worked out from the JIS rows and cells equals what the
// codecs make of them (so a literal converted at start-up matches the bytes a book holds).
#pragma once

#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"

#include "JisArithmetic.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace literal_check {

// The bytes as a C string literal, for pasting into a list.
inline std::string asCLiteral(const std::string& bytes)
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

// Checks one literal; `names` collects the names seen so far. Returns the Shift_JIS form worked
// out arithmetically, or nothing when the check already failed.
inline std::optional<std::string> checkLiteral(const EngineLiteral& literal, std::set<std::string>& names)
{
    EXPECT_TRUE(names.insert(literal.name).second) << "name used twice";
    const QString text = QString::fromUtf8(literal.utf8Text);
    MallocPtr<char> expectedEuc(stringToEuc(text));
    EXPECT_EQ(eucToString(literal.eucBytes), text)
        << "the EUC-JP bytes for this text are " << asCLiteral(expectedEuc ? expectedEuc.get() : "");
    const std::optional<std::string> arithmetic = jis::eucToSjisArithmetic(literal.eucBytes);
    EXPECT_TRUE(arithmetic) << "not EUC-JP that Shift_JIS can hold";
    if (!arithmetic)
        return std::nullopt;
    MallocPtr<char> throughCodecs(stringToSjis(fromEuc(literal.eucBytes)));
    EXPECT_TRUE(throughCodecs);
    if (!throughCodecs)
        return std::nullopt;
    EXPECT_EQ(*arithmetic, std::string(throughCodecs.get()));
    return arithmetic;
}

} // namespace literal_check
