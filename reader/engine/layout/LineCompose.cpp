// Line composition: characters into cells, ruby and emphasis markup into annotation records,
// and the joining of hard line breaks inside a paragraph.
#include "reader/engine/layout/LineCompose.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/GlyphDraw.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/state/EngineState.h"

#include "platform/ByteOrder.h"
#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr int kRubyModeBrackets = 1;
constexpr int kRubyModeParentheses = 2;
// A reading of exactly this many characters still counts as ruby; one more and rubyMarkupLength
// returns 0, which leaves the brackets to be laid out as text.
constexpr int kMaxBracketReading = 20;
constexpr int kMaxParenthesisReading = 10;
// Sizes the look-back arrays in findRubyBase and also bounds how far insideUnbreakableRun searches
// forward for the opening bracket.
constexpr int kMaxRubyBase = 32;
// Characters examined for a bar, the bar included, so a base marked by a bar has at most seven
// characters.
constexpr int kBarLookBackChars = 8;
constexpr int kEmphasisScanLimitBytes = 128;
// The count is rejected on reaching this value, so at most 29 marks are written into the buffer of
// 30.
constexpr int kEmphasisTargetLimit = 30;
constexpr int kMinRubyFontPx = 12;
constexpr int kMinRubySizePx = 10;
// Digits of a number kept whole at a line end; a longer run breaks where the line ends.
constexpr int kMaxNumberRun = 64;
// Look-back limit of the forward scan that finds character boundaries.
constexpr int kBoundaryScanBytes = 512;

// The second test rejects a lead byte standing right before the terminator; reading p[1] is
// allowed because p[0] was then not the terminator.
bool isTwoByteAt(const std::uint8_t* p)
{
    return isSjisLeadByte(p[0]) && p[1] != 0;
}

int rubyMode()
{
    return engine().theSettings ? engine().theSettings->rubyMode : 0;
}

bool joiningEnabled()
{
    return engine().plainBookOpen && engine().theSettings && engine().theSettings->lineFeedMode;
}

// Start addresses of up to `max` characters right before `position`, nearest first, found by one
// forward scan from the last line end (never before the block start); `twoByte` tells which are
// two-byte characters.
int previousCharStarts(const std::uint8_t* position, const std::uint8_t** starts, bool* twoByte, int max)
{
    // Shift_JIS cannot be read backwards, since a trail byte may have the value of a lead byte.
    // Boundaries are therefore found by scanning forward from a known one. Without a registered
    // block the floor is `position` itself and no characters are found.
    const std::uint8_t* block = plainTextBlock();
    const std::uint8_t* floor = block && block <= position ? block : position;
    const std::uint8_t* start = position - std::min<std::ptrdiff_t>(kBoundaryScanBytes, position - floor);
    // CR and LF are below the range of trail bytes, so the byte after one is a sure character
    // boundary to start from.
    for (const std::uint8_t* p = position - 1; p > start; --p) {
        if (p[-1] == kCr || p[-1] == kLf) {
            start = p;
            break;
        }
    }
    // A ring of the most recent character starts and whether each was two-byte.
    constexpr int kRing = 64;
    const std::uint8_t* ring[kRing];
    bool ringTwoByte[kRing];
    int count = 0;
    for (const std::uint8_t* p = start; p < position;) {
        // A lead byte with no partner before `position` counts as one byte, so the scan ends
        // exactly at `position` and does not step over it.
        const bool two = isSjisLeadByte(*p) && p + 1 < position;
        ring[count % kRing] = p;
        ringTwoByte[count % kRing] = two;
        ++count;
        p += two ? 2 : 1;
    }
    // Reads the ring from the newest entry back. After "あい" (four bytes), starts[0] is offset 2
    // and starts[1] is offset 0.
    int found = 0;
    for (int i = count - 1; i >= 0 && i >= count - kRing && found < max; --i) {
        twoByte[found] = ringTwoByte[i % kRing];
        starts[found++] = ring[i % kRing];
    }
    return found;
}

// The base of a ruby whose reading opens at `bracket`: its first character, the bar before it
// (null without one) and its number of characters (0 when there is none).
struct RubyBase {
    const std::uint8_t* first = nullptr;
    const std::uint8_t* bar = nullptr;
    int chars = 0;
};

// Prefers a bar over the run of kanji before the bracket. For "｜東京《" the starts are 京, 東 and the
// bar at index 2, so the base is two characters beginning right after the bar. With neither a bar
// nor kanji, `chars` is 0 and `first` is the bracket.
RubyBase findRubyBase(const std::uint8_t* bracket)
{
    const LayoutTables& t = layoutTables();
    const std::uint8_t* starts[kMaxRubyBase];
    bool twoByte[kMaxRubyBase];
    const int available = previousCharStarts(bracket, starts, twoByte, kMaxRubyBase);
    RubyBase base;
    int kanji = 0;
    while (kanji < available && twoByte[kanji] && isKanjiLike(sjisCodeAt(starts[kanji])))
        ++kanji;
    // A bar within the characters before the reading marks where the base begins, whatever the
    // characters are; the farthest one wins.
    int barAt = -1;
    for (int i = 0; i < std::min(available, kBarLookBackChars); ++i) {
        if (!twoByte[i])
            continue;
        // A closing bracket here belongs to an earlier ruby; a bar before it marked that ruby's
        // base, not this one.
        if (isSjisChar(starts[i], t.rubyClose))
            break;
        if (isSjisChar(starts[i], t.rubyBar))
            barAt = i;
    }
    if (barAt >= 0) {
        // The bar's index equals the number of characters nearer to the bracket, so a bar right
        // before the bracket gives an empty base.
        base.chars = barAt;
        base.bar = starts[barAt];
        base.first = starts[barAt] + 2;
    } else {
        base.chars = kanji;
        base.first = kanji > 0 ? starts[kanji - 1] : bracket;
    }
    return base;
}

// Ruby is drawn in the gap between lines. With a 24-pixel font and 24-pixel glyphs the reading
// needs 12 pixels, so a line step of 36 is enough and 35 is not; the markup then stays as text.
bool rubyHasRoom()
{
    const int s = fontPixelSize();
    return s >= kMinRubyFontPx && engine().pageMetrics.lineStep - s >= rubySizePx();
}

// Record placement: `column` is the 0-based column of the character before the markup, so the
// first base character sits at column + 2 - base (1-based). A base that began on the row before
// moves the record there.
void placeRecord(int column, int baseLength, int line, int* outLine, int* outColumn)
{
    // With column 4 and a base of 2 the record starts at column 4 counted from 1, covering the
    // last two cells. A base of 0 places it on the character before the markup.
    int first = baseLength == 0 ? column + 1 : column + 2 - baseLength;
    int recordLine = line;
    if (first <= 0) {
        if (line > 0) {
            recordLine = line - 1;
            // Columns at or below 0 count back from the end of the previous row. Column 0 with a
            // base of 3 gives -1; with 20 cells on that row the record starts at 19, covering 19,
            // 20 and the first cell here.
            const int previous = engine().plainLayout.previousRowCells > 0
                ? engine().plainLayout.previousRowCells
                : engine().pageMetrics.charsPerLine;
            first += previous;
        }
        // A base that began on the page before: the annotation starts at the top of this line.
        if (first <= 0)
            first = 1;
    }
    *outLine = recordLine;
    *outColumn = first;
}

// Advances of single bytes for one combination of size, font index and family; charAdvance clears
// the `known` flags when any of the three changes.
struct AdvanceCache {
    int pixelSize = -1;
    int fontIndex = -1;
    QString family;
    int widths[256] = {};
    bool known[256] = {};
};

} // namespace

void CellRow::reserveCells(int capacity)
{
    // The additional byte holds the zero that append writes after the last cell.
    const std::size_t bytes = static_cast<std::size_t>(std::max(capacity, 1)) * kCellBytes + 1;
    if (bytes <= cells.size())
        return;
    // Growing discards the cells already in the row, so the capacity must be settled before
    // composing. A smaller or equal request leaves the row as it is.
    cells.assign(bytes, 0);
    cellCount = 0;
}

// A full row drops the cell without a sign, so callers test the room first. The zero type byte
// after the last cell is kept up to date here and in removeLast, so the cells can be walked
// without the count.
void CellRow::append(std::uint8_t type, std::uint8_t b1, std::uint8_t b2)
{
    if (isFull())
        return;
    std::uint8_t* at = cells.data() + cellCount * kCellBytes;
    at[0] = type;
    at[1] = b1;
    at[2] = b2;
    ++cellCount;
    cells[cellCount * kCellBytes] = 0;
}

void CellRow::removeLast()
{
    if (cellCount == 0)
        return;
    --cellCount;
    cells[cellCount * kCellBytes] = 0;
}

int glyphWidthPx()
{
    return std::max(engine().fontCellWidth, 1);
}

int fontPixelSize()
{
    return std::max(engine().actualPixelSize, 1);
}

// Half a glyph, but at least 10 pixels: glyphs of 16 pixels still get ruby of 10.
int rubySizePx()
{
    return std::max(glyphWidthPx() / 2, kMinRubySizePx);
}

// Records where a character begins in the book text, so that kinsoku can step back over it. The
// list grows as needed, and the added 1 lets it grow from empty.
void pushCharPosition(const std::uint8_t* position)
{
    PlainLayoutState& s = engine().plainLayout;
    if (s.charCount >= static_cast<int>(s.charStarts.size()))
        s.charStarts.resize(s.charStarts.size() * 2 + 1, nullptr);
    s.charStarts[static_cast<std::size_t>(s.charCount++)] = position;
}

// Only the count is reset; the storage is kept for the next row.
void resetCharRing()
{
    engine().plainLayout.charCount = 0;
}

const std::uint8_t* lastCharStart()
{
    return charStartAt(engine().plainLayout.charCount - 1);
}

// Gives null outside the recorded characters, which is how lastCharStart reports an empty row.
// classifyChar makes one cell per character, so during composition the index of a character is
// also the index of its cell.
const std::uint8_t* charStartAt(int index)
{
    const PlainLayoutState& s = engine().plainLayout;
    return index >= 0 && index < s.charCount ? s.charStarts[static_cast<std::size_t>(index)] : nullptr;
}

void clearAnnotations()
{
    engine().plainLayout.annotationFill = 0;
    engine().plainLayout.recordCount = 0;
}

// Growing drops all records, so this must not run while a row's records are still needed. The side
// lists get a slot for as many records of minimum length as the area can hold.
void reserveAnnotationArea(int columns)
{
    PlainLayoutState& s = engine().plainLayout;
    const std::size_t bytes
        = static_cast<std::size_t>(std::max(kAnnotationAreaFloor, columns * kAnnotationBytesPerColumn));
    if (bytes <= s.annotations.size())
        return;
    s.annotations.assign(bytes, 0);
    s.recordEnds.assign(bytes / kAnnotationMinRecord + 1, nullptr);
    s.annotationKinds.assign(bytes / kAnnotationMinRecord + 1, plain::AnnotationKind::Ruby);
    clearAnnotations();
}

// Accepts a record only when its length fits the bytes available and is repeated in its last byte.
// On failure `out` is untouched. The returned text points into the record and lasts only as long
// as the area is unchanged.
bool readAnnotation(const std::uint8_t* record, int available, AnnotationRecord* out)
{
    if (!record || available < kAnnotationMinRecord)
        return false;
    const int length = record[0];
    if (length < kAnnotationMinRecord || length > available || record[length - 1] != length)
        return false;
    AnnotationRecord r;
    r.length = length;
    r.line = platform::readBe16(record + kAnnotationLineAt);
    r.column = platform::readBe16(record + kAnnotationColumnAt);
    r.baseLength = record[kAnnotationBaseAt];
    r.text = record + kAnnotationTextAt;
    r.textChars = (length - kAnnotationOverhead) / 2;
    *out = r;
    return true;
}

bool addAnnotation(int line, int column, int baseLength, const std::uint8_t* text, int textChars,
    const std::uint8_t* markupEnd, plain::AnnotationKind kind)
{
    PlainLayoutState& s = engine().plainLayout;
    // The length is stored in a single byte at both ends of the record, hence the limit of 255.
    // The leading copy lets a reader go forward; the trailing one lets dropAnnotationEndingAt find
    // the start of the last record.
    const int length = 2 * textChars + kAnnotationOverhead;
    if (textChars < 1 || length > 255 || s.annotationFill + length > static_cast<int>(s.annotations.size())
        || s.recordCount >= static_cast<int>(s.recordEnds.size()))
        return false;
    std::uint8_t* record = s.annotations.data() + s.annotationFill;
    const auto putU16 = [](std::uint8_t* at, int value) {
        const int v = std::clamp(value, 0, 0xFFFF);
        at[0] = static_cast<std::uint8_t>(v >> 8);
        at[1] = static_cast<std::uint8_t>(v & 0xFF);
    };
    record[0] = static_cast<std::uint8_t>(length);
    putU16(record + kAnnotationLineAt, line);
    putU16(record + kAnnotationColumnAt, column);
    record[kAnnotationBaseAt] = static_cast<std::uint8_t>(std::clamp(baseLength, 0, 255));
    std::memcpy(record + kAnnotationTextAt, text, static_cast<std::size_t>(2 * textChars));
    record[kAnnotationTextAt + 2 * textChars] = 0;
    record[length - 1] = static_cast<std::uint8_t>(length);
    s.annotationFill += length;
    s.annotationKinds[static_cast<std::size_t>(s.recordCount)] = kind;
    // Where the markup ended in the book text identifies the record when kinsoku moves its
    // character to the next line.
    s.recordEnds[static_cast<std::size_t>(s.recordCount++)] = markupEnd;
    return true;
}

// Looks at the last record only, which suits callers that step back through the row one character
// at a time. A record whose markup ended elsewhere stays, and false is returned.
bool dropAnnotationEndingAt(const std::uint8_t* markupEnd)
{
    PlainLayoutState& s = engine().plainLayout;
    if (s.recordCount == 0 || s.annotationFill == 0
        || s.recordEnds[static_cast<std::size_t>(s.recordCount - 1)] != markupEnd)
        return false;
    // The byte just before the fill position is the last record's trailing length, so subtracting
    // it gives that record's start.
    const int length = s.annotations[static_cast<std::size_t>(s.annotationFill - 1)];
    if (length < kAnnotationMinRecord || length > s.annotationFill)
        return false;
    s.annotationFill -= length;
    --s.recordCount;
    return true;
}

// Measures each byte once per font. Bold is not part of the key because halfWidthAdvance adds its
// pixel outside the cache. The minimum of 1 makes every half-width cell move the row forward.
int charAdvance(std::uint8_t byte)
{
    static AdvanceCache cache;
    const int index = currentDrawContext()->fontIndex();
    if (cache.pixelSize != engine().actualPixelSize || cache.fontIndex != index
        || cache.family != engine().fontFamilyName) {
        cache.pixelSize = engine().actualPixelSize;
        cache.fontIndex = index;
        cache.family = engine().fontFamilyName;
        std::fill(std::begin(cache.known), std::end(cache.known), false);
    }
    if (!cache.known[byte]) {
        const char text[2] = { static_cast<char>(byte), 0 };
        cache.widths[byte] = std::max(currentDrawContext()->charWidth(text, 1), 1);
        cache.known[byte] = true;
    }
    return cache.widths[byte];
}

int halfWidthAdvance(std::uint8_t byte)
{
    // A bold glyph is doubled one pixel along the line: a registered font always, the outline
    // font from the size on where the drawing doubles it.
    const bool doubled = engine().theSettings && engine().theSettings->bold
        && (engine().theSettings->fontChoice > 0 || fontPixelSize() >= kBoldMinimumCellPx);
    return charAdvance(byte) + (doubled ? 1 : 0);
}

// The first range runs from hiragana through katakana; the second takes in the iteration marks and
// the long vowel mark, and 0x8145 is the middle dot.
bool isKanaForRuby(int code)
{
    return (code >= 0x829F && code <= 0x8396) || (code >= 0x8152 && code <= 0x815B) || code == 0x8145;
}

// Kanji begin at 0x889F. The repeat mark 0x8158 counts too, so the base of "人々《" is two
// characters.
bool isKanjiLike(int code)
{
    return code >= 0x889F || code == 0x8157 || code == 0x8158;
}

// Tells whether a hard line break may vanish beside this character. `atLineEnd` is true for the
// character before the break, where a middle dot is accepted as well; one that opens the next line
// keeps the break.
bool canJoinAt(int code, bool atLineEnd)
{
    const LayoutTables& t = layoutTables();
    auto is = [code](const std::string& ch) {
        return ch.size() == 2
            && code == ((static_cast<std::uint8_t>(ch[0]) << 8) | static_cast<std::uint8_t>(ch[1]));
    };
    if (code >= 0x829F && code <= 0x82F1)
        return true;
    if (code >= 0x8340 && code <= 0x8396)
        return true;
    if (code >= 0x889F)
        return !is(t.chapterMark);
    if (is(t.repeatMark) || is(t.longVowel) || is(t.ideoComma) || is(t.fullComma))
        return true;
    return atLineEnd && is(t.middleDot);
}

// Returns the bytes to skip after the CR when the break is joined, or -1 when it stays. An LF and
// one ideographic space before a joinable character give 3; composeLine adds 1 for the CR itself.
int joinedBreakLength(const std::uint8_t* afterCr)
{
    const LayoutTables& t = layoutTables();
    const std::uint8_t* cr = afterCr - 1;
    const std::uint8_t* block = plainTextBlock();
    // The character before the break is read at cr - 2, so two bytes of the block must lie before
    // the CR.
    if (!block || cr < block || cr - block < 2)
        return -1;
    const std::uint8_t* q = afterCr;
    int skip = 0;
    if (*q == kLf) {
        ++q;
        ++skip;
    }
    // An empty line or an indent of two ideographic spaces keeps the break. This must come before
    // the single space test, which would otherwise take the first of the two.
    if (*q == kCr || startsWithBytes(q, t.doubleIdeoSpace))
        return -1;
    if (isSjisChar(q, t.ideoSpace)) {
        q += 2;
        skip += 2;
    }
    if (!isTwoByteAt(q) || !canJoinAt(sjisCodeAt(q), false))
        return -1;
    // prevCharIsDoubleByte must confirm the boundary first; only then is cr - 2 the start of a
    // character and not the middle of one.
    if (!prevCharIsDoubleByte(cr) || !canJoinAt(sjisCodeAt(cr - 2), true))
        return -1;
    return skip;
}

// Counts cells, not characters, because a base marked by a bar may hold digits or marks that share
// a cell, and record columns are cell columns.
int rubyBaseLength(const std::uint8_t* bracket)
{
    const RubyBase base = findRubyBase(bracket);
    return base.chars > 0 ? measureSpan(base.first, bracket).cells : 0;
}

// For readings in parentheses, which have no bar to mark a base: the character before must be a
// kanji, the repeat mark or a full-width Latin letter (0x8260 to 0x829A). The boundary test comes
// before the read at bracket - 2.
bool canRubyFollow(const std::uint8_t* bracket)
{
    if (!rubyHasRoom() || !isTwoByteAt(bracket + 2) || !prevCharIsDoubleByte(bracket))
        return false;
    const int before = sjisCodeAt(bracket - 2);
    return before >= 0x889F || before == 0x8158 || (before >= 0x8260 && before <= 0x829A);
}

// Length of the markup with both brackets, or 0 when it is not ruby and stays text. A reading of
// three characters gives 2 + 6 + 2 = 10.
int rubyMarkupLength(const std::uint8_t* bracket)
{
    if (!rubyHasRoom())
        return 0;
    const LayoutTables& t = layoutTables();
    const int mode = rubyMode();
    const std::string& close = mode == kRubyModeBrackets ? t.rubyClose : t.parenClose;
    const int limit = mode == kRubyModeBrackets ? kMaxBracketReading : kMaxParenthesisReading;
    const std::uint8_t* p = bracket + 2;
    int chars = 0;
    while (!isSjisChar(p, close)) {
        // A single-byte character, a line end or the terminator means the bracket does not close
        // as ruby, and this also keeps the loop from running past the text.
        if (!isTwoByteAt(p))
            return 0;
        // Parentheses also enclose ordinary remarks, so only a reading made entirely of kana is
        // accepted.
        if (mode == kRubyModeParentheses && !isKanaForRuby(sjisCodeAt(p)))
            return 0;
        if (++chars > limit)
            return 0;
        p += 2;
    }
    if (chars == 0)
        return 0;
    return static_cast<int>(p + 2 - bracket);
}

int parseRuby(const std::uint8_t* bracket, int column, int line)
{
    const int consumed = rubyMarkupLength(bracket);
    // While only measuring, the markup is consumed just the same, so the rows break at the same
    // places, but no record is written.
    if (consumed == 0 || engine().plainLayout.measureOnly)
        return consumed;
    const int mode = rubyMode();
    // Takes off the two brackets of two bytes each: 10 bytes consumed are three characters.
    const int chars = (consumed - 4) / 2;
    const int base = mode == kRubyModeBrackets ? rubyBaseLength(bracket) : 0;
    int recordLine = 0;
    int recordColumn = 0;
    placeRecord(column, base, line, &recordLine, &recordColumn);
    addAnnotation(recordLine, recordColumn, base, bracket + 2, chars, bracket + consumed);
    return consumed;
}

// Reads a note that quotes its target and ends with the emphasis keyword, and writes one mark per
// quoted two-byte character. The quoted text is only counted, not compared: the marks go on that
// many cells ending at the character before the note. Returns 0 to leave the note as text.
int parseEmphasis(const std::uint8_t* bracket, int column, int line)
{
    const LayoutTables& t = layoutTables();
    const std::uint8_t* p = bracket + 2;
    bool inTarget = false;
    int targetChars = 0;
    for (;;) {
        if (p - bracket > kEmphasisScanLimitBytes || *p == 0)
            return 0;
        if (!isSjisLeadByte(*p)) {
            ++p;
            continue;
        }
        if (p[1] == 0)
            return 0;
        if (isSjisChar(p, t.noteClose))
            break;
        if (isSjisChar(p, t.targetOpen)) {
            inTarget = true;
        } else if (isSjisChar(p, t.targetClose)) {
            inTarget = false;
        } else if (inTarget && ++targetChars >= kEmphasisTargetLimit) {
            return 0;
        }
        p += 2;
    }
    const std::uint8_t* end = p + 2;
    const int keywordBytes = static_cast<int>(t.emphasisKeyword.size());
    // The keyword must stand directly before the closing bracket and must not overlap the first
    // two characters of the note; at least one target character is needed.
    if (end - bracket <= 6 || p - keywordBytes < bracket + 4
        || !startsWithBytes(p - keywordBytes, t.emphasisKeyword) || targetChars < 1)
        return 0;
    const int consumed = static_cast<int>(end - bracket);
    if (engine().plainLayout.measureOnly)
        return consumed;
    std::uint8_t marks[2 * kEmphasisTargetLimit];
    for (int i = 0; i < targetChars; ++i) {
        marks[2 * i] = static_cast<std::uint8_t>(t.emphasisMark[0]);
        marks[2 * i + 1] = static_cast<std::uint8_t>(t.emphasisMark[1]);
    }
    int recordLine = 0;
    int recordColumn = 0;
    placeRecord(column, targetChars, line, &recordLine, &recordColumn);
    addAnnotation(
        recordLine, recordColumn, targetChars, marks, targetChars, end, plain::AnnotationKind::Emphasis);
    return consumed;
}

// Turns the character or group at `text` into one cell and returns the bytes it took, 0 at the end
// of the text. The order matters: shared cells and numeral runs are tried before a single
// half-width cell, which would split them. Counters go to the shared layout state, the advance to
// the caller's variable.
int classifyChar(const std::uint8_t* text, CellRow& row, int* advancePx)
{
    LineCounters& counters = engine().plainLayout.counters;
    const std::uint8_t b = text[0];
    if (b == 0)
        return 0;
    const int step = engine().pageMetrics.charStep;
    if (!isSjisLeadByte(b)) {
        std::uint8_t full[2];
        // A byte from 0x80 up that is no lead byte is treated as half-width katakana; a voiced
        // pair takes two bytes and still fills one cell.
        if (b >= 0x80) {
            const int consumed = halfKanaToFull(text, full);
            row.append(kCellFullWidth, full[0], full[1]);
            ++counters.fullWidthCells;
            *advancePx += step;
            return consumed;
        }
        if (halfWidthPair(text)) {
            row.append(kCellHalfPair, text[0], text[1]);
            ++counters.fullWidthCells;
            *advancePx += step;
            return 2;
        }
        if (const int consumed = numeralGlyph(text, full)) {
            row.append(kCellFullWidth, full[0], full[1]);
            ++counters.fullWidthCells;
            *advancePx += step;
            return consumed;
        }
        row.append(kCellHalfWidth, b, 0);
        if (b == ' ')
            ++counters.halfWidthSpaces;
        else
            ++counters.halfWidthLetters;
        *advancePx += halfWidthAdvance(b);
        return 1;
    }
    // A lead byte right before the terminator ends the text: its trail byte is not there.
    if (text[1] == 0)
        return 0;
    std::uint8_t pair[2];
    if (engine().plainBookOpen) {
        if (const int kind = pairMarkOrDigits(text, pair)) {
            // The pair mark 0x70 or 0x20 becomes the cell type 0x72 or 0x22. Two full-width
            // characters, four bytes, end up in one cell.
            row.append(static_cast<std::uint8_t>(kind | 2), pair[0], pair[1]);
            ++counters.fullWidthCells;
            *advancePx += step;
            return 4;
        }
    }
    row.append(kCellFullWidth, text[0], text[1]);
    ++counters.fullWidthCells;
    *advancePx += step;
    return 2;
}

namespace {

// Markup right after a character: consumed, or left to be laid out as text.
const std::uint8_t* consumeMarkup(const std::uint8_t* p, const CellRow& row, int line)
{
    const LayoutTables& t = layoutTables();
    const int mode = rubyMode();
    // Several pieces of markup may follow one character, such as a ruby and then an emphasis note.
    // The row does not change meanwhile, so they share one column, and the loop ends at the first
    // piece that is not consumed.
    for (;;) {
        const int column = row.cellCount - 1;
        int consumed = 0;
        if (mode == kRubyModeBrackets) {
            if (isSjisChar(p, t.rubyOpen)) {
                consumed = parseRuby(p, column, line);
            } else if (isSjisChar(p, t.noteOpen)
                && (isSjisChar(p + 2, t.asterisk) || isSjisChar(p + 2, t.sharp))) {
                consumed = parseEmphasis(p, column, line);
            }
        } else if (mode == kRubyModeParentheses && isSjisChar(p, t.parenOpen) && canRubyFollow(p)) {
            consumed = parseRuby(p, column, line);
        }
        if (consumed <= 0)
            return p;
        p += consumed;
    }
}

// A ruby bar is never shown when a character follows it on its line (it marks where a base
// begins, of any characters).
bool isHiddenBar(const std::uint8_t* p)
{
    if (rubyMode() != kRubyModeBrackets || !isSjisChar(p, layoutTables().rubyBar))
        return false;
    const std::uint8_t next = p[2];
    // A bar with nothing after it to mark is laid out as an ordinary character. composeLine and
    // measureSpan both ask here, so their cell counts agree.
    return next != 0 && next != kCr && next != kLf && !(isSjisLeadByte(next) && p[3] == 0);
}

bool isDigitByte(std::uint8_t b)
{
    return b >= '0' && b <= '9';
}

bool isFullWidthDigitAt(const std::uint8_t* p)
{
    return isTwoByteAt(p) && sjisCodeAt(p) >= 0x824F && sjisCodeAt(p) <= 0x8258;
}

// One byte of a number written in ASCII: a digit, or a decimal point or thousands comma between
// two digits. (Digits, points and commas are never the second byte of a two-byte character.)
bool isNumberByte(const std::uint8_t* p, const std::uint8_t* floor)
{
    // In "1,000" the comma belongs to the number; in "3. " the point does not, as no digit follows
    // it.
    if (isDigitByte(*p))
        return true;
    return (*p == '.' || *p == ',') && p > floor && isDigitByte(p[-1]) && isDigitByte(p[1]);
}

void rewindCharRing(int chars)
{
    PlainLayoutState& s = engine().plainLayout;
    s.charCount = std::max(0, s.charCount - chars);
}

// The row is full and the next row would begin at `p`: when that splits a ruby base or a number
// that began on this row and fits on one line, its characters leave the row and the next row
// begins where it begins. Returns where the next row begins.
const std::uint8_t* keepRunWhole(CellRow& row, const std::uint8_t* p, int available)
{
    PlainLayoutState& st = engine().plainLayout;
    const std::uint8_t* start = nullptr;
    const std::uint8_t* end = nullptr;
    // A run that began at or before the row's start cannot be moved: the row would be left empty
    // and the next one would begin at the same place.
    if (row.cellCount < 2 || !insideUnbreakableRun(p, &start, &end) || start <= st.rowStart)
        return p;
    if (measureSpan(start, end).advancePx > available)
        return p; // longer than a line: it breaks where the line ends
    // Only the part already on this row is removed. When "12345" splits after "12", two cells
    // leave and the next row begins at "1".
    const SpanMeasure moved = measureSpan(start, p);
    if (moved.cells <= 0 || moved.cells >= row.cellCount)
        return p;
    for (int i = 0; i < moved.cells; ++i)
        row.removeLast();
    LineCounters& counters = st.counters;
    // The counters must keep describing the cells still in the row; the width taken away is kept
    // in heldBackPx.
    counters.fullWidthCells -= moved.counters.fullWidthCells;
    counters.halfWidthLetters -= moved.counters.halfWidthLetters;
    counters.halfWidthSpaces -= moved.counters.halfWidthSpaces;
    counters.advancePx -= moved.advancePx;
    st.heldBackPx += moved.advancePx;
    rewindCharRing(moved.chars);
    return start;
}

} // namespace

// Lays the span out in a scratch row to learn its cells, characters and advance. classifyChar
// writes to the shared counters, so they are set aside and restored. The static scratch row rules
// out nested calls.
SpanMeasure measureSpan(const std::uint8_t* from, const std::uint8_t* to)
{
    SpanMeasure measure;
    static CellRow scratch;
    const LineCounters saved = engine().plainLayout.counters;
    engine().plainLayout.counters = LineCounters {};
    scratch.clear();
    const std::uint8_t* p = from;
    while (p < to) {
        if (isHiddenBar(p)) {
            p += 2;
            continue;
        }
        // A full row would ignore further cells and the difference below would be 0, so it is
        // emptied before the count is taken.
        if (scratch.isFull())
            scratch.clear();
        const int before = scratch.cellCount;
        const int consumed = classifyChar(p, scratch, &measure.advancePx);
        if (consumed == 0)
            break;
        measure.cells += scratch.cellCount - before;
        ++measure.chars;
        p += consumed;
    }
    // The advance went to `measure.advancePx`, so the copied counters hold 0 for theirs; callers
    // must use the separate field.
    measure.counters = engine().plainLayout.counters;
    engine().plainLayout.counters = saved;
    return measure;
}

// Tells whether a row break at `position` would split an ASCII number, a full-width number or a
// ruby base, and gives the run's bounds. The bounds count only when the result is true, since a
// number that is too long sets them and still returns false.
bool insideUnbreakableRun(const std::uint8_t* position, const std::uint8_t** start, const std::uint8_t** end)
{
    const std::uint8_t* block = plainTextBlock();
    const std::uint8_t* floor = block && block <= position ? block : position;
    // Both neighbours must belong to the number; a break right before its first digit or after its
    // last is allowed.
    if (position > floor && isNumberByte(position - 1, floor) && isNumberByte(position, floor)) {
        const std::uint8_t* s = position;
        while (s > floor && isNumberByte(s - 1, floor) && position - s < kMaxNumberRun)
            --s;
        const std::uint8_t* e = position;
        while (isNumberByte(e, floor) && e - s < kMaxNumberRun)
            ++e;
        *start = s;
        *end = e;
        return e - s < kMaxNumberRun;
    }
    // The boundary test makes sure that position - 2 begins a character before its code is
    // compared with the digits.
    if (isFullWidthDigitAt(position) && prevCharIsDoubleByte(position) && isFullWidthDigitAt(position - 2)) {
        const std::uint8_t* s = position - 2;
        while (prevCharIsDoubleByte(s) && isFullWidthDigitAt(s - 2) && position - s < 2 * kMaxNumberRun)
            s -= 2;
        const std::uint8_t* e = position;
        while (isFullWidthDigitAt(e) && e - s < 2 * kMaxNumberRun)
            e += 2;
        *start = s;
        *end = e;
        return e - s < 2 * kMaxNumberRun;
    }
    if (rubyMode() != kRubyModeBrackets)
        return false;
    // A ruby base: the reading follows within the base's reach, with no line end, no other
    // reading and no bar between.
    const LayoutTables& t = layoutTables();
    const std::uint8_t* q = position;
    for (int i = 0; i <= kMaxRubyBase && !isSjisChar(q, t.rubyOpen); ++i) {
        if (*q == 0 || *q == kCr || *q == kLf || isSjisChar(q, t.rubyClose) || isSjisChar(q, t.rubyBar))
            return false;
        if (isSjisLeadByte(*q)) {
            if (q[1] == 0)
                return false;
            q += 2;
        } else {
            ++q;
        }
    }
    // An opening bracket alone is not enough: if the markup is not accepted as ruby, the
    // characters before it may be separated.
    if (!isSjisChar(q, t.rubyOpen) || rubyMarkupLength(q) == 0)
        return false;
    // For "東京《" with the break before 京, the base begins at 東, so the run is the whole base. A
    // base beginning at `position` is not split. A bar is included in the run so that it still
    // marks the base on the next row.
    const RubyBase base = findRubyBase(q);
    if (base.chars == 0 || base.first >= position)
        return false;
    *start = base.bar ? base.bar : base.first;
    *end = q;
    return true;
}

namespace {

// The line end at `cr` (CR, and an LF after it) ends the row, after its last cell. Returns the
// position after it.
const std::uint8_t* takeLineEnd(const std::uint8_t* cr, const CellRow& row)
{
    const std::uint8_t* p = cr + 1;
    if (*p == kLf)
        ++p;
    // The mark takes the cell index right after the last character, so a full row has no place for
    // it.
    if (!row.isFull())
        engine().plainLayout.paragraphAt = row.cellCount;
    return p;
}

} // namespace

const std::uint8_t* composeCharacter(CellRow& row, const std::uint8_t* position, int line)
{
    // The start is recorded before the character is classified and taken back when nothing is
    // consumed. Returning `position` unchanged tells composeLine and the kinsoku code that the
    // text has ended.
    pushCharPosition(position);
    const int consumed = classifyChar(position, row, &engine().plainLayout.counters.advancePx);
    if (consumed == 0) {
        rewindCharRing(1);
        return position;
    }
    return consumeMarkup(position + consumed, row, line);
}

const std::uint8_t* composeLine(
    CellRow& row, const std::uint8_t* position, int lineNumber, int* cellCount, int* endOfText)
{
    // The state below belongs to one row: keepRunWhole and kinsoku rely on rowStart, the counters
    // and the character starts of the latest call. The annotation records are cleared too, so they
    // must be used before the next row is composed.
    row.clear();
    engine().plainLayout.counters = LineCounters {};
    engine().plainLayout.rowStart = position;
    engine().plainLayout.rowLine = lineNumber;
    engine().plainLayout.heldBackPx = 0;
    engine().plainLayout.paragraphAt = -1;
    resetCharRing();
    clearAnnotations();
    if (endOfText)
        *endOfText = 0;
    const int available = engine().pageMetrics.pageAlong - 2 * engine().plainLayout.endMarginPx;
    const int size = isVerticalWriting() ? glyphWidthPx() : fontPixelSize();
    const std::uint8_t* p = position;
    for (;;) {
        // Two cells stay free for what is added after composition, such as a hanging full stop.
        if (row.cellCount >= row.capacity() - 2)
            break;
        const std::uint8_t b = *p;
        // Only a CR ends a line; an LF met on its own is passed over.
        if (b == kLf) {
            ++p;
            continue;
        }
        if (b == 0) {
            if (endOfText)
                *endOfText = 1;
            break;
        }
        if (b == kCr) {
            // A CR within the first two bytes of the row always ends it, so an empty line gives an
            // empty row.
            if (joiningEnabled() && p - position >= 2) {
                const int skip = joinedBreakLength(p + 1);
                if (skip >= 0) {
                    p += 1 + skip;
                    continue;
                }
            }
            p = takeLineEnd(p, row);
            break;
        }
        if (isHiddenBar(p)) {
            p += 2;
            continue;
        }
        const std::uint8_t* after = composeCharacter(row, p, lineNumber);
        if (after == p) {
            if (endOfText)
                *endOfText = 1;
            break;
        }
        p = after;
        // Tests whether one more full-size character would fit. With 480 pixels available and a
        // size of 24, the row goes on at 456 (456 + 24 = 480) and stops at 480, after 20 cells.
        if (engine().plainLayout.counters.advancePx + size > available) {
            const std::uint8_t* kept = keepRunWhole(row, p, available);
            if (kept != p) {
                p = kept;
                break;
            }
            // The line end right after a full row is taken with it; left for the next call, it
            // would produce an empty row.
            if (*p == kCr)
                p = takeLineEnd(p, row);
            break;
        }
    }
    if (cellCount)
        *cellCount = row.cellCount;
    return p;
}
