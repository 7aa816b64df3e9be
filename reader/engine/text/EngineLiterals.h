// The engine's Japanese literals, kept as 0-terminated EUC-JP byte strings (the form the engine
// compares and converts at start-up), each beside its text in UTF-8. A test checks every entry:
// the EUC-JP bytes decode to the text, and their Shift_JIS form worked out from the JIS row and
// cell equals the form the codecs give.
//
// To add a literal, add one line to the list below: X(name, "EUC-JP bytes", "text"). Leave the
// bytes "" at first and run the textconv tests: the literal test fails and prints the bytes to
// paste. Beware that a \x escape swallows a following hex digit: close the string there
// ("\xA4\xA2" "1").
#pragma once

#include <cstddef>

// clang-format off
#define LUMEN_ENGINE_LITERALS(X) \
    X(kEucFullStop, "\xA1\xA3", "。") \
    X(kEucCannotLoadFont, "\xA5\xD5\xA5\xA9\xA5\xF3\xA5\xC8\xA4\xF2\xC1\xC8\xA4\xDF\xB9\xFE\xA4\xE1\xA4\xDE\xA4\xBB\xA4\xF3", "フォントを組み込めません") \
    X(kEucFontLoadError, "%d \xA5\xA8\xA5\xE9\xA1\xBC \xA5\xD5\xA5\xA9\xA5\xF3\xA5\xC8\xA4\xF2\xC1\xC8\xA4\xDF\xB9\xFE\xA4\xE1\xA4\xDE\xA4\xBB\xA4\xF3\xA1\xA3%s", "%d エラー フォントを組み込めません。%s") \
    X(kEucPleaseWait, "\xA4\xAA\xC2\xD4\xA4\xC1\xA4\xAF\xA4\xC0\xA4\xB5\xA4\xA4...", "お待ちください...") \
    X(kEucLowMemoryFontsUnloaded, "\xA5\xE1\xA5\xE2\xA5\xEA\xA4\xAC\xC9\xD4\xC2\xAD\xA4\xB7\xA4\xC6\xA4\xA4\xA4\xDE\xA4\xB9\xA1\xA3\n\xA5\xD5\xA5\xA9\xA5\xF3\xA5\xC8\xA4\xF2\xA5\xA2\xA5\xF3\xA5\xED\xA1\xBC\xA5\xC9\xA4\xB7\xA4\xDE\xA4\xB7\xA4\xBF\xA1\xA3", "メモリが不足しています。\nフォントをアンロードしました。") \
    X(kEucSettingsWriteFailed, "\xC0\xDF\xC4\xEA\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xA4\xCE\xBD\xF1\xA4\xAD\xA4\xB3\xA4\xDF\xA4\xCB\xBC\xBA\xC7\xD4\xA4\xB7\xA4\xDE\xA4\xB7\xA4\xBF\xA1\xA3", "設定ファイルの書きこみに失敗しました。") \
    X(kEucCannotAllocateMemory, "\xA5\xE1\xA5\xE2\xA5\xEA\xA4\xF2\xB3\xCE\xCA\xDD\xA4\xC7\xA4\xAD\xA4\xDE\xA4\xBB\xA4\xF3\xA1\xA3", "メモリを確保できません。") \
    X(kEucReadFailed, "\xC6\xC9\xA4\xDF\xA4\xB3\xA4\xDF\xA4\xCB\xBC\xBA\xC7\xD4\xA4\xB7\xA4\xDE\xA4\xB7\xA4\xBF\xA1\xA3", "読みこみに失敗しました。") \
    X(kEucUnsupportedModel, "\xA4\xB3\xA4\xCE\xB5\xA1\xBC\xEF\xA4\xC7\xA4\xCF\xBC\xC2\xB9\xD4\xA4\xC7\xA4\xAD\xA4\xDE\xA4\xBB\xA4\xF3", "この機種では実行できません") \
    X(kEucFileNameTooLong, "\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xCC\xBE\xA4\xAC\xC4\xB9\xA4\xB9\xA4\xAE\xA4\xDE\xA4\xB9", "ファイル名が長すぎます")
// clang-format on

#define LUMEN_DECLARE_ENGINE_LITERAL(name, eucBytes, utf8Text) inline constexpr char name[] = eucBytes;
LUMEN_ENGINE_LITERALS(LUMEN_DECLARE_ENGINE_LITERAL)
#undef LUMEN_DECLARE_ENGINE_LITERAL

// One row of the list, for tests and tools that walk every literal.
struct EngineLiteral {
    const char* name;
    const char* eucBytes;
    const char* utf8Text;
};

extern const EngineLiteral kEngineLiterals[];
extern const std::size_t kEngineLiteralCount;
