// Japanese text conversion: the one place where the engine's four text forms meet. EUC-JP byte
// strings (the engine's literals), Shift_JIS byte strings (plain-text books, font names, the
// settings record), UTF-8 byte strings (structured-book text, stored titles) and 0-terminated
// arrays of 16-bit units, each unit holding a UTF-16 code high byte first ("stored form").
// GUI thread only. Every function takes a null text pointer as an empty string.
//
// Mapping. Both byte codecs follow the code page 932 conventions, so that Shift_JIS bytes,
// EUC-JP bytes and Unicode agree for every JIS X 0208 code and the row 13 special characters:
//   - 0x8160 (EUC 0xA1C1) is U+FF5E, 0x815C is U+2015, 0x8161 U+2225, 0x817C U+FF0D, 0x8191
//     U+FFE0, 0x8192 U+FFE1, 0x81CA U+FFE2. On encoding, the other Unicode spelling of those
//     seven codes (U+301C, U+2014, U+2016, U+2212, U+00A2, U+00A3, U+00AC, as found in UTF-8 text
//     from many other sources) is folded onto them rather than lost as '?', and
//     `utf8ToString` folds them too, so that units from UTF-8 books compare equal with units
//     decoded from the engine's literals.
//   - Row 13 (Shift_JIS 0x8740-0x879C, EUC 0xADA1-0xADFC) decodes; nine of its cells are
//     duplicates of JIS X 0208 codes (13-80 ≒, 13-81 ≡, 13-82 ∫, 13-85 √, 13-86 ⊥, 13-87 ∠,
//     13-90 ∵, 13-91 ∩, 13-92 ∪) and encode back to their row 2 twins.
//   - The extension kanji of rows 89-92 (Shift_JIS 0xED40-0xEEFC, EUC 0xF9A1-0xFCFE) decode; into
//     Shift_JIS they encode to the other copy of the same kanji at 0xFA40-0xFC4B, as code page 932
//     does.
//   - The platform's Shift_JIS decoder exchanges the control bytes 0x1A, 0x1C and 0x7F (an old
//     PC convention); this layer undoes that, so bytes 0x00-0x7F are ASCII in every form.
// Malformed input is left to the platform codec (replacement characters, or a dangling lead
// byte at the end dropped); unit counts are counts of decoded UTF-16 units, never of input bytes.
//
// Memory. Byte strings and unit arrays handed out are allocated with malloc; the caller frees
// them with free (or holds them in a MallocPtr). Functions that write into caller arrays have a
// bounded form taking the capacity. The unbounded forms need room for strlen(text) + 1 units,
// which always suffices: no input byte yields more than one unit (a 4-byte UTF-8 sequence gives
// a surrogate pair, two units).
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Owner of a malloc'ed result: `MallocPtr<char> euc(stringToEuc(s));`.
struct MallocFree {
    void operator()(void* pointer) const noexcept { std::free(pointer); }
};
template <typename T> using MallocPtr = std::unique_ptr<T, MallocFree>;

// A stored-form unit: the 16-bit value whose first byte in memory is the code's high byte. On a
// little-endian host it reads as the code with its bytes swapped ("あ" U+3042 reads as 0x4230).
std::uint16_t storedUnitFromCode(char16_t code) noexcept;
char16_t codeFromStoredUnit(std::uint16_t unit) noexcept;

// Finds both codecs. Called once at engine start; every conversion also calls it when needed.
// False when the platform lacks a codec: conversions then give empty results.
bool createTextCodecs() noexcept;

// Decoders into QString.
QString fromEuc(const char* text);
QString eucToString(const char* text);
QString sjisToString(const char* text);
// Decodes exactly `length` bytes (0 bytes inside are characters U+0000); length < 0 counts as 0.
QString sjisToStringN(const char* text, int length);

// Decoders into a caller's unit array. The result is the number of units written before the
// terminator unit 0. The bounded forms write at most `capacityUnits` units, terminator included,
// cutting the text at a character boundary; a capacity of 0 writes nothing and returns 0.
int sjisToUcs2(const char* text, std::uint16_t* units, std::size_t capacityUnits) noexcept;
int utf8ToString(const char* text, std::uint16_t* units, std::size_t capacityUnits) noexcept;
// Unbounded forms: `units` must hold strlen(text) + 1 units.
int sjisToUcs2(const char* text, std::uint16_t* units) noexcept;
int utf8ToString(const char* text, std::uint16_t* units) noexcept;

// The first character of a Shift_JIS string in stored form; 0 for an empty or null string.
std::uint16_t sjisFirstChar(const char* text) noexcept;
// Writes the Shift_JIS bytes of one stored-form unit and a 0 into `buffer`, which holds 3 bytes.
// Returns the byte length (1 or 2), or 0 with an empty buffer when nothing could be encoded.
int sjisCharToString(std::uint16_t unit, char* buffer) noexcept;
// The Shift_JIS code of the string's first character: first byte in the low 8 bits, second byte
// (0 for a one-byte character) in the high 8 bits. "A" gives 0x0041, "あ" 0xA082.
std::uint16_t stringSjisCode(const QString& string) noexcept;
// Encodes UTF-8 into Shift_JIS in `buffer` of `size` bytes, always 0-terminated when size > 0.
// Returns the bytes written before the terminator: the whole encoding, or as many whole
// characters as fit in size - 1 bytes (never a lone lead byte).
int utf8ToSjis(const char* text, char* buffer, int size) noexcept;

// Encoders returning a new malloc'ed, 0-terminated byte string (null only when malloc fails).
// The output stops at its first 0 byte.
char* sjisToEuc(const char* text) noexcept;
char* stringToEuc(const QString& string) noexcept;
char* stringToSjis(const QString& string) noexcept;

// One QChar (U+0000-U+00FF) per byte of the string's EUC-JP encoding, or of its local 8-bit
// encoding (UTF-8 on Linux): the form in which byte strings travel inside QStrings.
QString stringToEucBytes(const QString& string);
QString localRoundTrip(const QString& string);

// 0 when the first n bytes agree after folding ASCII letters to upper case, 1 otherwise. Compares
// exactly n positions and does not stop at a 0 byte, so both arrays must hold n bytes (a null
// pointer counts as n zero bytes). n <= 0 gives 0.
int strnCaseDiffer(const char* a, const char* b, int n) noexcept;

// Helpers of the engine's start-up, each returning a new malloc'ed 0-terminated result:
// the string's UTF-16 units in stored form; an EUC-JP string's units in stored form; an EUC-JP
// string in the local 8-bit encoding (UTF-8 on Linux).
std::uint16_t* qstringToUcs2(const QString& string) noexcept;
std::uint16_t* eucToUcs2(const char* text) noexcept;
char* eucToLocal(const char* text) noexcept;
