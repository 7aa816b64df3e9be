// Character classes of plain-text layout: the converted literal tables and the character tests
// of line composition.
#include "reader/engine/layout/CharClasses.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/layout/LayoutLiterals.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/LocalFiles.h"

#include <algorithm>
#include <cstring>

namespace {

// Where the text buffer the character scans may look back into begins (not a file offset).
const std::uint8_t* scanBlockStart = nullptr;

// How far back prevCharIsDoubleByte looks for a line end to scan from.
constexpr int kLookBackLimitBytes = 512;

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

// A conversion that yields nothing becomes an empty string, which startsWithBytes and
// sjisListOffset both treat as no match.
std::string toSjis(const char* euc)
{
    MallocPtr<char> sjis(stringToSjis(fromEuc(euc)));
    return sjis ? std::string(sjis.get()) : std::string();
}

LayoutTables makeTables()
{
    // Must stay ahead of the first toSjis call, since the tables are built by whichever caller
    // asks for them first.
    createTextCodecs();
    LayoutTables t;
    t.rubyClose = toSjis(kEucRubyClose);
    t.rubyOpen = toSjis(kEucRubyOpen);
    t.rubyBar = toSjis(kEucRubyBar);
    t.parenClose = toSjis(kEucParenClose);
    t.parenOpen = toSjis(kEucParenOpen);
    t.noteClose = toSjis(kEucNoteClose);
    t.noteOpen = toSjis(kEucNoteOpen);
    t.emphasisKeyword = toSjis(kEucEmphasisKeyword);
    t.targetOpen = toSjis(kEucTargetOpen);
    t.targetClose = toSjis(kEucTargetClose);
    t.emphasisMark = toSjis(kEucEmphasisMark);
    t.chapterMark = toSjis(kEucChapterMark);
    t.repeatMark = toSjis(kEucRepeatMark);
    t.longVowel = toSjis(kEucLongVowel);
    t.ideoComma = toSjis(kEucIdeoComma);
    t.fullComma = toSjis(kEucFullComma);
    t.middleDot = toSjis(kEucMiddleDot);
    t.ideoSpace = toSjis(kEucIdeoSpace);
    t.doubleIdeoSpace = toSjis(kEucDoubleIdeoSpace);
    t.asterisk = toSjis(kEucAsterisk);
    t.sharp = toSjis(kEucSharp);
    t.exclamation = toSjis(kEucExclamation);
    t.question = toSjis(kEucQuestion);
    t.contentsHeading = toSjis(kEucContentsHeading);
    t.emphasisEnd = toSjis(kEucEmphasisEnd);
    t.lineEndProhibited = toSjis(kEucLineEndProhibited);
    t.lineStartProhibited = toSjis(kEucLineStartProhibited);
    t.lineStartMarks = toSjis(kEucLineStartMarks);
    t.dashes = toSjis(kEucDashes);
    t.pairNeighbours = toSjis(kEucPairNeighbours);
    t.fullWidthDigits = toSjis(kEucFullWidthDigits);
    t.romanNumerals = toSjis(kEucRomanNumerals);
    t.halfKanaSingles = toSjis(kEucHalfKanaSingles);
    t.halfKanaVoiced = toSjis(kEucHalfKanaVoiced);
    t.halfKanaSemiVoiced = toSjis(kEucHalfKanaSemiVoiced);
    t.voicedU = toSjis(kEucVoicedU);
    // From here on the members keep the form fromEuc returns instead of Shift-JIS bytes, so
    // sjisListOffset and startsWithBytes do not apply to them. The long vowel mark is held in both
    // forms.
    t.verticalPunctuation = fromEuc(kEucVerticalPunctuation);
    t.smallKana = fromEuc(kEucSmallKana);
    t.quotePairs = fromEuc(kEucQuotePairs);
    t.longVowelUnit = fromEuc(kEucLongVowel);
    t.rotatedInVertical = fromEuc(kEucRotatedInVertical);
    t.turnedInVertical = fromEuc(kEucTurnedInVertical);
    return t;
}

// A plain range test, because callers also pass two-byte codes, which the C library's isdigit does
// not accept.
bool isAsciiDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isPairMark(int c)
{
    return c == '!' || c == '?';
}

// Full-width digits "０".."９".
bool isFullWidthDigit(int code)
{
    return code >= 0x824F && code <= 0x8258;
}

// The lowest address a look-back may read: the registered block, else nothing before `p`.
const std::uint8_t* lowerBound(const std::uint8_t* p)
{
    return scanBlockStart && scanBlockStart <= p ? scanBlockStart : p;
}

// The character before p as a code (two-byte code, or the byte), or -1 at the block start.
int prevCharCode(const std::uint8_t* p)
{
    // With no block registered lowerBound gives p itself, so the answer is -1 for each position.
    if (p <= lowerBound(p))
        return -1;
    if (prevCharIsDoubleByte(p))
        return sjisCodeAt(p - 2);
    return p[-1];
}

// A lead byte directly before the terminating 0 is not a character; counting it as one would carry
// a scan past the end of the text.
bool isTwoByteAt(const std::uint8_t* p)
{
    return isSjisLeadByte(p[0]) && p[1] != 0;
}

// The half-width numerals in table order, each replaced by one glyph: the digits by the
// full-width digit of the same index, the Roman numerals by the Roman numeral character.
struct NumeralEntry {
    const char* text;
    bool isRoman;
    // Character index into the glyph list, doubled for the byte offset: "0" has index 9 and takes
    // bytes 18 and 19 of the full-width digits.
    int glyphIndex;
};
// A numeral must come before its own prefixes (VIII, VII, VI, V), because numeralGlyph settles on
// the first match. With "I" ahead of "IV", the text "IV" would match "I", find a V behind it and
// be given up.
constexpr NumeralEntry kNumerals[] = {
    { "1", false, 0 },
    { "2", false, 1 },
    { "3", false, 2 },
    { "4", false, 3 },
    { "5", false, 4 },
    { "6", false, 5 },
    { "7", false, 6 },
    { "8", false, 7 },
    { "9", false, 8 },
    { "0", false, 9 },
    { "VIII", true, 0 },
    { "III", true, 1 },
    { "VII", true, 2 },
    { "IV", true, 3 },
    { "II", true, 4 },
    { "VI", true, 5 },
    { "IX", true, 6 },
    { "X", true, 7 },
    { "I", true, 8 },
    { "V", true, 9 },
};

} // namespace

// Built on the first call and shared afterwards, so references into the tables stay good while the
// program runs.
const LayoutTables& layoutTables()
{
    static const LayoutTables tables = makeTables();
    return tables;
}

// Calling this early moves the cost of the conversions out of the first page layout;
// initKanaTables fills the same tables, so the order of the two does not matter.
void initCharClassTables()
{
    layoutTables();
}

void initKanaTables()
{
    layoutTables();
}

// Keeps the pointer only. It has to be set again when the text buffer moves, as the look-back
// functions read down to this address; null stops them from looking back.
void setPlainTextBlock(const std::uint8_t* start)
{
    scanBlockStart = start;
}

const std::uint8_t* plainTextBlock()
{
    return scanBlockStart;
}

// Gives a byte offset, not an index: the second character of the list is at 2. Stepping by two
// keeps a match from straddling two neighbouring characters.
int sjisListOffset(const std::uint8_t* p, const std::string& list)
{
    if (!isTwoByteAt(p))
        return -1;
    for (std::size_t i = 0; i + 1 < list.size(); i += 2)
        if (p[0] == static_cast<std::uint8_t>(list[i]) && p[1] == static_cast<std::uint8_t>(list[i + 1]))
            return static_cast<int>(i);
    return -1;
}

bool startsWithBytes(const std::uint8_t* p, const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (p[i] != static_cast<std::uint8_t>(bytes[i]))
            return false; // also stops at the text's 0 before reading past it
    return !bytes.empty();
}

bool isVerticalWriting()
{
    return engine().theSettings
        && (engine().theSettings->layoutMode == 0 || engine().theSettings->layoutMode == 2);
}

bool isAtLineStart(const std::uint8_t* position)
{
    // The bound is tested first so that position[-1] is not read in front of the block. The start
    // of the block counts as a line start.
    return position <= lowerBound(position) || position[-1] == kCr || position[-1] == kLf;
}

// A second byte in Shift-JIS can have the value of a lead byte, so the bytes just before the
// position do not settle the question. The function goes back to a line end and decodes forward:
// after LF, 0x83 0x83 is one character and gives true, while a further 0x41 gives false.
bool prevCharIsDoubleByte(const std::uint8_t* position)
{
    const std::uint8_t* floor = lowerBound(position);
    if (position - floor < 2)
        return false;
    const std::uint8_t* start = position - std::min<std::ptrdiff_t>(kLookBackLimitBytes, position - floor);
    // CR and LF lie below the range of second bytes, so a character surely begins right after one.
    for (const std::uint8_t* p = position - 1; p > start; --p) {
        if (p[-1] == kCr || p[-1] == kLf) {
            start = p;
            break;
        }
    }
    const std::uint8_t* p = start;
    bool twoByte = false;
    while (p < position) {
        // A lead byte in the last place before the position counts as one byte, which makes the
        // walk end exactly on the position.
        twoByte = isSjisLeadByte(*p) && p + 1 < position;
        p += twoByte ? 2 : 1;
    }
    return twoByte;
}

// Two full-width marks or digits become two half-width characters in pair, to share one cell.
// Marks pair in both writing directions, digits in vertical writing alone; 0 means no pair, and
// pair is then left untouched.
int pairMarkOrDigits(const std::uint8_t* text, std::uint8_t pair[2])
{
    if (!isTwoByteAt(text) || !isTwoByteAt(text + 2))
        return 0;
    const LayoutTables& t = layoutTables();
    const bool vertical = isVerticalWriting();
    auto markOf = [&](const std::uint8_t* p) -> int {
        if (isSjisChar(p, t.exclamation))
            return '!';
        if (isSjisChar(p, t.question))
            return '?';
        return 0;
    };
    const int first = markOf(text);
    const int second = markOf(text + 2);
    if (first && second) {
        pair[0] = static_cast<std::uint8_t>(first);
        pair[1] = static_cast<std::uint8_t>(second);
        return vertical ? 0x70 : 0x20;
    }
    if (!vertical)
        return 0;
    const int c1 = sjisCodeAt(text);
    const int c2 = sjisCodeAt(text + 2);
    if (!isFullWidthDigit(c1) || !isFullWidthDigit(c2))
        return 0;
    // Digits at the very start of the block are not paired, nor are digits while no block is
    // registered.
    if (text <= lowerBound(text))
        return 0;
    // Exactly two digits may pair. In a run of three, the first two are refused for the digit
    // after them and the last two for the digit before them.
    auto blocksPair = [&](int code, const std::uint8_t* at) {
        if (code < 0)
            return false;
        if (isAsciiDigit(code) || isFullWidthDigit(code))
            return true;
        return at && sjisListOffset(at, t.pairNeighbours) >= 0;
    };
    const int before = prevCharCode(text);
    const std::uint8_t* beforeAt = before > 0xFF ? text - 2 : nullptr;
    const std::uint8_t* after = text + 4;
    // At the end of the text this is 0, which blocks nothing.
    const int afterCode = isTwoByteAt(after) ? sjisCodeAt(after) : after[0];
    if (blocksPair(before, beforeAt) || blocksPair(afterCode, isTwoByteAt(after) ? after : nullptr))
        return 0;
    // 0x8250 and 0x8251 become '1' and '2'.
    pair[0] = static_cast<std::uint8_t>('0' + (c1 - 0x824F));
    pair[1] = static_cast<std::uint8_t>('0' + (c2 - 0x824F));
    return 0x70;
}

// Returns the number of bytes replaced, or 0 for no replacement: "VII" before a two-byte character
// returns 3 and takes bytes 4 and 5 of the Roman numerals.
int numeralGlyph(const std::uint8_t* text, std::uint8_t glyph[2])
{
    if (!isVerticalWriting())
        return 0;
    const int c = text[0];
    if (!isAsciiDigit(c) && c != 'I' && c != 'V' && c != 'X')
        return 0;
    // Keeps a numeral inside a half-width run as it is, such as the 1 in "A1".
    if (!isAtLineStart(text) && !prevCharIsDoubleByte(text))
        return 0;
    const LayoutTables& t = layoutTables();
    for (const NumeralEntry& entry : kNumerals) {
        const std::size_t length = std::strlen(entry.text);
        if (std::memcmp(text, entry.text, 1) != 0 || !startsWithBytes(text, entry.text))
            continue;
        const std::uint8_t after = text[length];
        // Gives up instead of trying shorter entries, since a shorter one would leave part of the
        // numeral behind. The text's final 0 is not accepted as a neighbour here, unlike in
        // halfWidthPair.
        if (!(isSjisLeadByte(after) && text[length + 1] != 0) && after != kCr && after != kLf)
            return 0;
        const std::string& glyphs = entry.isRoman ? t.romanNumerals : t.fullWidthDigits;
        const std::size_t at = static_cast<std::size_t>(entry.glyphIndex) * 2;
        if (glyphs.size() < at + 2)
            return 0;
        glyph[0] = static_cast<std::uint8_t>(glyphs[at]);
        glyph[1] = static_cast<std::uint8_t>(glyphs[at + 1]);
        return static_cast<int>(length);
    }
    return 0;
}

// Spaces and marks pair in either writing direction. Digits need vertical writing and a two-byte
// neighbour, so "123" gives no pair at its first or second digit, and "12" alone on a line gives
// none.
bool halfWidthPair(const std::uint8_t* text)
{
    const int t0 = text[0];
    if (t0 == 0)
        return false;
    const int t1 = text[1];
    if (t0 == ' ' && t1 == ' ')
        return true;
    if (isPairMark(t0) && isPairMark(t1))
        return true;
    if (!isVerticalWriting() || !isAsciiDigit(t0) || !isAsciiDigit(t1))
        return false;
    const std::uint8_t* after = text + 2;
    const bool twoByteAfter = isTwoByteAt(after);
    const bool twoByteBefore = prevCharIsDoubleByte(text);
    if (twoByteBefore && twoByteAfter)
        return true;
    if (isAtLineStart(text) && twoByteAfter)
        return true;
    return twoByteBefore && (after[0] == kCr || after[0] == kLf || after[0] == 0);
}

// Returns how many bytes were used, 2 when a sound mark was merged into the kana. The merged forms
// are tested first; otherwise the plain range below would take the kana and leave its mark behind.
int halfKanaToFull(const std::uint8_t* text, std::uint8_t full[2])
{
    const LayoutTables& t = layoutTables();
    auto put = [&](const std::string& list, std::size_t index) {
        if (list.size() >= index * 2 + 2) {
            full[0] = static_cast<std::uint8_t>(list[index * 2]);
            full[1] = static_cast<std::uint8_t>(list[index * 2 + 1]);
        } else {
            // 0x8140 is the ideographic space, used when a list is too short.
            full[0] = 0x81;
            full[1] = 0x40;
        }
    };
    const int b = text[0];
    const int next = b ? text[1] : 0;
    // JIS X 0201 katakana: 0xB6..0xC4 ka..to, 0xCA..0xCE ha..ho take the voiced mark 0xDE; ha..ho
    // the semi-voiced mark 0xDF; 0xB3 u becomes vu.
    if (next == 0xDE && b >= 0xB6 && b <= 0xC4) {
        put(t.halfKanaVoiced, static_cast<std::size_t>(b - 0xB6));
        return 2;
    }
    if (next == 0xDE && b >= 0xCA && b <= 0xCE) {
        // The fifteen kana 0xB6..0xC4 fill indexes 0 to 14 of the voiced list, so 0xCB lands on
        // 16.
        put(t.halfKanaVoiced, static_cast<std::size_t>(15 + b - 0xCA));
        return 2;
    }
    if (next == 0xDF && b >= 0xCA && b <= 0xCE) {
        put(t.halfKanaSemiVoiced, static_cast<std::size_t>(b - 0xCA));
        return 2;
    }
    if (next == 0xDE && b == 0xB3) {
        put(t.voicedU, 0);
        return 2;
    }
    if (b >= 0xA1 && b <= 0xDD) {
        put(t.halfKanaSingles, static_cast<std::size_t>(b - 0xA1));
        return 1;
    }
    // Other bytes, a lone sound mark and the final 0 included, give a space and a length of 1, so
    // a caller has to test for the end of the text itself.
    put(t.ideoSpace, 0);
    return 1;
}

void applyFontSize(int sizePx)
{
    if (!engine().theSettings)
        return;
    // Stored first because applyCurrentFontSize takes the size from the settings.
    engine().theSettings->fontSize = sizePx;
    applyCurrentFontSize();
}

namespace {
int drawingValues[3] = {};
}

// The three values are kept even when there are no settings, in which case the size is dropped.
void setDrawingValues(int sizePx, int a, int b, int c)
{
    drawingValues[0] = a;
    drawingValues[1] = b;
    drawingValues[2] = c;
    applyFontSize(sizePx);
}

long long fileSizeOf(const char* path)
{
    if (!path)
        return 0;
    // The path's bytes as they are: a name that is not UTF-8 is still found.
    return static_cast<long long>(platform::fileStatus(path).sizeBytes);
}

// Tells equal from different and gives no order: 0 for the same bytes, 1 otherwise, so it cannot
// serve for sorting. Null and the empty string are equal.
int compareLonger(const char* a, const char* b)
{
    const std::size_t la = a ? std::strlen(a) : 0;
    const std::size_t lb = b ? std::strlen(b) : 0;
    if (la != lb)
        return 1;
    return la == 0 ? 0 : std::memcmp(a, b, la) != 0;
}
