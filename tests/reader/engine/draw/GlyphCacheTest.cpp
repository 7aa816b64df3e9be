// The glyph cache and the shortcuts of glyph drawing must never change a pixel: a glyph drawn from
// a cache that already holds its neighbours (another colour, bold, rotation, size or font) equals
// the glyph drawn from an empty cache; a font loaded again with other bits is drawn afresh;
// upright outline text skips shaping yet lands exactly where drawText puts it; a clip cell cuts
// the glyph as a clipping painter would. Also the memo tables of one-character conversions.
#include "reader/engine/draw/GlyphCache.h"
#include "reader/engine/draw/GlyphDraw.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/CharCodeMemo.h"

#include "DrawingFixture.h"

#include "reader/engine/text/TextConversion.h"

#include "platform/Fonts.h"

#include <QPainter>

#include <functional>

using namespace drawing_test;

namespace {

struct GlyphCase {
    std::uint32_t ink;
    std::uint32_t paper;
    int bold;
    int boldStyle;
    int rotation;
    bool single;
    const char* name;
};

// Each case differs from the one before in one thing, so a cache that ignores it shows the
// previous case's glyph.
const GlyphCase kGlyphCases[] = {
    { 0x000000, 0xFFFFFF, 0, 0, kRotationUpright, true, "black on white" },
    { 0xC00000, 0xFFFFFF, 0, 0, kRotationUpright, true, "red ink" },
    { 0xC00000, 0xFFFF80, 0, 0, kRotationUpright, true, "yellow paper" },
    { 0xC00000, 0xFFFF80, 1, 0, kRotationUpright, true, "bold" },
    { 0xC00000, 0xFFFF80, 1, 1, kRotationUpright, true, "bold smeared upwards" },
    { 0xC00000, 0xFFFF80, 1, 1, kRotationClockwise, true, "turned clockwise" },
    { 0xC00000, 0xFFFF80, 1, 1, kRotationClockwise, false, "turned clockwise in a run" },
    { 0xC00000, 0xFFFF80, 1, 1, kRotationCounterClockwise, false, "counter-clockwise in a run" },
    { 0xC00000, 0xFFFF80, 1, 1, kRotationMirrored, true, "mirrored" },
    { 0xC00000, 0xFFFF80, 0, 0, kRotationFlipped, true, "flipped" },
};

class GlyphCacheTest : public DrawingTest {
protected:
    void TearDown() override
    {
        engine().boldStyle = 0;
        DrawingTest::TearDown();
    }

    // The page after drawing `text` (or `code`) once at (x, y) on a grey page.
    QImage drawn(GlyphDrawState& state, const QString& text, const QFont& font, int registeredFont,
        const GlyphCase& c, std::uint16_t code = 0)
    {
        engine().currentTextColour = c.ink;
        engine().currentBackgroundColour = c.paper;
        state.bold = c.bold;
        engine().boldStyle = c.boldStyle;
        page.fill(QColor(0x80, 0x80, 0x80));
        QPainter painter(&page);
        drawGlyph(state, &painter, 40, 60, text, font, registeredFont, c.rotation, c.single, code);
        return page.copy();
    }

    // Draws every case with the cache as the earlier cases left it, then again from an empty
    // cache: the two pages must be the same.
    void expectCacheInvisible(const QString& text, const QFont& font, int registeredFont, std::uint16_t code)
    {
        QImage grey(page.size(), page.format());
        grey.fill(QColor(0x80, 0x80, 0x80));
        GlyphDrawState state;
        for (const GlyphCase& c : kGlyphCases) {
            SCOPED_TRACE(c.name);
            const QImage warm = drawn(state, text, font, registeredFont, c, code);
            dropGlyphCache();
            releaseGlyphResources(state);
            const QImage fresh = drawn(state, text, font, registeredFont, c, code);
            EXPECT_EQ(warm, fresh);
            EXPECT_NE(warm, grey) << "nothing was drawn";
        }
        releaseGlyphResources(state);
    }
};

TEST_F(GlyphCacheTest, BitmapGlyphFromAWarmCacheEqualsAFreshOne)
{
    ASSERT_GE(registerTestFont(), 0);
    dropGlyphCache();
    // Twice over: the second round finds every case already kept.
    for (int round = 0; round < 2; ++round) {
        expectCacheInvisible(QString(), QFont(), 1, kFullWidthCode);
        expectCacheInvisible(QString(), QFont(), 1, kHalfWidthCode);
    }
}

TEST_F(GlyphCacheTest, OutlineGlyphFromAWarmCacheEqualsAFreshOne)
{
    QFont small(QString::fromLatin1(platform::kDeviceFontFamily));
    small.setPixelSize(16);
    QFont large(small);
    large.setPixelSize(24);
    for (const QFont& font : { small, large, small }) {
        SCOPED_TRACE(font.pixelSize());
        expectCacheInvisible(QString::fromUtf8("亜"), font, 0, 0);
        expectCacheInvisible(QString::fromUtf8("「"), font, 0, 0);
    }
}

TEST_F(GlyphCacheTest, FontLoadedAgainWithOtherBitsIsDrawnAfresh)
{
    ASSERT_GE(registerTestFont(), 0);
    const GlyphCase plain = kGlyphCases[0];
    GlyphDrawState state;
    const QImage before = drawn(state, QString(), QFont(), 1, plain, kFullWidthCode);

    // The same font id and size, the full-width glyph's bits inverted.
    for (int slot : loadedSlots)
        tecUnloadFont(slot);
    loadedSlots.clear();
    QByteArray file = makeTestFont();
    const int glyphBytes = kTecSize * kTecSize / 8; // the full-width glyph ends the file
    for (int i = file.size() - glyphBytes; i < file.size(); ++i)
        file[i] = static_cast<char>(~file[i]);
    const QString path = fontDir.path() + "/DRAWTEST.TEC";
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    const int slot = tecLoadFont(path.toLocal8Bit().constData());
    ASSERT_GE(slot, 0);
    loadedSlots.push_back(slot);
    engine().theViewState->fontHandles[1] = slot;

    const QImage after = drawn(state, QString(), QFont(), 1, plain, kFullWidthCode);
    releaseGlyphResources(state);
    for (int row = 0; row < kTecSize; ++row)
        for (int col = 0; col < kTecSize; ++col)
            ASSERT_NE(before.pixel(40 + col, 60 - kTecSize + row), after.pixel(40 + col, 60 - kTecSize + row))
                << col << "," << row;
}

// Texts and sizes of page text and of ruby; a combining sequence and a character outside the
// fonts are drawn as text, the others as shaped glyphs.
TEST_F(GlyphCacheTest, UprightOutlineTextLandsWhereDrawTextPutsIt)
{
    const char* texts[] = { "亜", "あ", "ア", "A", "g", "、", "ー", "Å", "e\xCC\x81", "\xF0\x9F\x98\x80" };
    for (int sizePx : { 10, 16, 24 }) {
        for (int bold : { 0, 1 }) {
            for (const char* utf8 : texts) {
                const QString text = QString::fromUtf8(utf8);
                SCOPED_TRACE(testing::Message() << utf8 << " at " << sizePx << " px, bold " << bold);
                QFont font(QString::fromLatin1(platform::kDeviceFontFamily));
                font.setPixelSize(sizePx);
                GlyphDrawState state;
                state.bold = bold;
                QImage shortcut;
                for (int pass = 0; pass < 2; ++pass) { // the second pass draws the kept glyph
                    page.fill(Qt::white);
                    QPainter painter(&page);
                    drawGlyph(state, &painter, 30, 50, text, font, 0, kRotationUpright, true, 0);
                    painter.end();
                    if (pass == 1) {
                        EXPECT_EQ(page, shortcut);
                    }
                    shortcut = page.copy();
                }
                releaseGlyphResources(state);

                page.fill(Qt::white);
                QPainter painter(&page);
                painter.setFont(font);
                painter.setPen(QColor(0, 0, 0));
                painter.drawText(30, 50, text);
                if (bold && sizePx >= kBoldMinimumCellPx)
                    painter.drawText(31, 50, text);
                painter.end();
                EXPECT_EQ(shortcut, page);
            }
        }
    }
}

// The glyph at x = 20 with its cell from x = 24: only its columns 4.. are drawn, also where the
// painter clips on its own or is moved.
TEST_F(GlyphCacheTest, ClipCellCutsLikeAClippingPainter)
{
    ASSERT_GE(registerTestFont(), 0);
    struct Case {
        QRect painterClip; // empty: none
        int translateX;
        int firstColumn;
        int endColumn;
        const char* name;
    };
    const Case cases[] = {
        { QRect(), 0, 4, kTecSize, "cell only" },
        { QRect(0, 0, 30, kPageHeight), 0, 4, 10, "cell and the painter's clip" },
        { QRect(), 10, 4, kTecSize, "translated painter" },
        { QRect(0, 0, 40, kPageHeight), 10, 4, 10, "translated and clipped painter" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.fill(Qt::white);
        GlyphDrawState state;
        state.clipX = 24;
        state.clipY = 40;
        QPainter painter(&page);
        painter.translate(c.translateX, 0);
        if (!c.painterClip.isEmpty())
            painter.setClipRect(c.painterClip.translated(-c.translateX, 0));
        drawGlyph(state, &painter, 20, 40, QString(), QFont(), 1, kRotationUpright, true, kFullWidthCode);
        painter.end();
        releaseGlyphResources(state);
        for (int row = 0; row < kTecSize; ++row) {
            for (int col = 0; col < kTecSize; ++col) {
                const bool ink = col >= c.firstColumn && col < c.endColumn && fullWidthInk(col, row);
                ASSERT_EQ(pixel(20 + c.translateX + col, 40 - kTecSize + row), ink ? kInk : kPaper)
                    << col << "," << row;
            }
        }
        EXPECT_EQ(inkCount(QRect(0, 0, 20 + c.translateX + 4, kPageHeight)), 0);
    }
}

TEST(CharCodeMemo, AnswersAsTheCodecDoes)
{
    ensureApplication();
    // Two-byte Shift_JIS, ASCII pairs, NUL, a lone lead byte, half-width katakana, row 13 and
    // the extension kanji, bytes that decode to nothing or to a replacement.
    static const std::uint8_t pairs[][2] = { { 0x82, 0xA0 }, { 0x88, 0x9F }, { 'A', 'B' }, { 0, 0 },
        { 0x81, 0 }, { 0xB1, 0xDE }, { 0x87, 0x40 }, { 0xED, 0x40 }, { 0x80, 0x41 }, { 0xFF, 0xFF } };
    for (int round = 0; round < 2; ++round) { // the second round answers from the memo
        for (const auto& pair : pairs) {
            const QString direct = sjisToStringN(reinterpret_cast<const char*>(pair), 2);
            QChar first;
            const bool found = firstCharOfSjisPair(pair, &first);
            EXPECT_EQ(found, !direct.isEmpty()) << int(pair[0]) << " " << int(pair[1]);
            if (found) {
                EXPECT_EQ(first, direct.at(0)) << int(pair[0]) << " " << int(pair[1]);
            }

            const QString single = sjisToStringN(reinterpret_cast<const char*>(pair), 1);
            const bool byteFound = firstCharOfSjisByte(pair[0], &first);
            EXPECT_EQ(byteFound, !single.isEmpty()) << int(pair[0]);
            if (byteFound) {
                EXPECT_EQ(first, single.at(0)) << int(pair[0]);
            }
        }
        for (const char* utf8 : { "あ", "A", "", "≒", "～", "〜", "ｱ", "\xF0\x9F\x98\x80", "あい" }) {
            const QString text = QString::fromUtf8(utf8);
            EXPECT_EQ(sjisCodeOfFirstChar(text), stringSjisCode(text)) << utf8;
        }
    }
}

} // namespace
