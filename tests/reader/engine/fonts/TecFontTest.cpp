// The TEC font library against fonts made by tecwriter: glyphs extracted in band layout equal the
// bitmaps the writer rasterised, every refusal has its code, and no range or glyph address ever
// reaches past the end of a loaded file.
#include "reader/engine/fonts/TecFont.h"
#include "tests/support/engine/TecFontFixtures.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// These tests load fonts into the registry, from files with tecLoadFont or from memory with
// tecRegister, and then look up or render glyphs. Both loaders return a slot number from 0 upwards
// or a negative refusal code, and the slot is what tecGlyphAddress and tecUnloadFont take.
// Rendering does not name a slot: it finds a font by the size code and id in the request's
// selector. The registry is shared by the whole process, so the fixture empties it before and
// after each test, and slot numbers and load counts start from nothing.
class TecFontTest : public ::testing::Test {
protected:
    void SetUp() override { tecClearRegistry(); }
    void TearDown() override { tecClearRegistry(); }
};

// The rows of a rendered glyph as '#' and '.', read back from the band layout: unit
// (y / 16) * width + x, bit 15 - y % 16.
std::string rowsFromBands(const std::uint16_t* units, int width, int height)
{
    std::string rows;
    for (int y = 0; y < height; ++y) {
        // For a glyph 12 wide, row 17 at x 3 lies in the second band: unit 1 * 12 + 3 = 15, mask
        // 0x8000 >> 1 = 0x4000.
        for (int x = 0; x < width; ++x)
            rows += (units[(y / 16) * width + x] & (0x8000 >> (y % 16))) ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

// Request codes carry the lead byte low: Shift_JIS 0x82A0 is handed over as 0xA082.
std::uint16_t requestCode(std::uint16_t sjis)
{
    // The shift left leaves the lead byte above bit 15 as well: 0x82A0 becomes 0x82A082, and the
    // cast cuts it to 0xA082. Single-byte codes must stay as they are.
    return sjis < 0x100 ? sjis : static_cast<std::uint16_t>((sjis >> 8) | (sjis << 8));
}

TEST_F(TecFontTest, GlyphsRoundTripAgainstTheWriterAtEverySize)
{
    // ASCII with a descender, half-width katakana, the ideographic space, hiragana, the first and
    // last kanji of JIS X 0208, two NEC row 13 characters, and the last codes of a range.
    const std::uint16_t codes[]
        = { 0x41, 0x67, 0x7E, 0xB1, 0xDF, 0x8140, 0x82A0, 0x88A0, 0x8741, 0x8754, 0xEAA4, 0x817E, 0x8180 };
    for (int size : { 12, 16, 20, 24 }) {
        const std::string path = fixtures::buildFontDir() + "/IPAG" + std::to_string(size) + ".TEC";
        const int slot = tecLoadFont(path.c_str());
        ASSERT_GE(slot, 0) << path << ": " << tecStatusText(slot);
        // The selector carries size and id only, so the glyph comes from the font just loaded
        // because the loop keeps no other one.
        const TecFontSelector font { tecCodeForSize(size), 1 };
        for (std::uint16_t sjis : codes) {
            std::uint16_t units[kTecMaxGlyphUnits] = {};
            TecGlyphRequest request;
            request.code = requestCode(sjis);
            request.font = &font;
            request.output = units;
            ASSERT_EQ(tecRenderGlyph(&request), kTecOk) << std::hex << sjis << " at " << std::dec << size;
            // Single-byte codes are drawn half as wide as they are high, two-byte codes square.
            const int width = sjis < 0x100 ? size / 2 : size;
            EXPECT_EQ(request.outHeight, size);
            EXPECT_EQ(request.outWidth, width);
            // outData points at the glyph's packed bits in the loaded font, the same address a
            // direct lookup gives.
            EXPECT_EQ(request.outData, tecGlyphAddress(slot, request.code));
            EXPECT_EQ(rowsFromBands(units, width, size), fixtures::writerDump(size, sjis))
                << "code " << std::hex << sjis << " size " << std::dec << size;
        }
        EXPECT_EQ(tecUnloadFont(slot), kTecOk);
    }
}

TEST_F(TecFontTest, HalfWidthGlyphOfA24PixelFontIsTwelveStripsInTwoBands)
{
    const std::string path = fixtures::buildFontDir() + "/IPAG24.TEC";
    const int slot = tecLoadFont(path.c_str());
    ASSERT_GE(slot, 0);
    // A half-width glyph has 12 strips of 24 bits, 288 bits or 36 bytes, and neighbouring codes
    // lie that far apart.
    EXPECT_EQ(tecGlyphBytes(24, 'A'), 36);
    EXPECT_EQ(tecGlyphAddress(slot, 'B') - tecGlyphAddress(slot, 'A'), 36);

    std::uint16_t units[kTecMaxGlyphUnits];
    // The filler makes a write beyond the glyph's 24 units visible in the check of units[24].
    std::fill(std::begin(units), std::end(units), std::uint16_t { 0xABCD });
    const TecFontSelector font { 0x90, 1 };
    TecGlyphRequest request;
    request.code = 'H';
    request.font = &font;
    request.output = units;
    ASSERT_EQ(tecRenderGlyph(&request), kTecOk);
    EXPECT_EQ(request.outWidth, 12);
    EXPECT_EQ(request.outHeight, 24);
    // 12 units per band, 2 bands: rows 0-15 then rows 16-23 with the 8 bits below cleared.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(units[12 + x] & 0x00FF, 0) << "strip " << x;
    EXPECT_EQ(units[24], 0xABCD) << "nothing written past 24 units";
    // Unit x of band 0 is the top 16 bits of strip x, straight from the file's packed bits.
    const std::uint8_t* data = request.outData;
    for (int x = 0; x < 12; ++x) {
        const int bit = x * 24;
        // Strips are packed without gaps, so strip x starts at bit x * 24. That is always a whole
        // byte here, and the shift is 8: three bytes are joined and the lowest dropped. The last
        // strip starts at byte 33 and reads up to byte 35, the end of the 36-byte glyph.
        const unsigned top16
            = ((data[bit / 8] << 16) | (data[bit / 8 + 1] << 8) | data[bit / 8 + 2]) >> (8 - bit % 8)
            & 0xFFFF;
        EXPECT_EQ(units[x], top16) << "strip " << x;
    }
}

TEST_F(TecFontTest, RefusalsCarryTheirCodes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(
        QDir(dir.path()).mkpath("a") && QDir(dir.path()).mkpath("b") && QDir(dir.path()).mkpath("DIR.TEC"));
    // The two files share a base name but not a folder, which sets up the duplicate check further
    // down.
    fixtures::runWriter({ "--sizes", "12", "--set", "ascii", "--output", root + "/a/SMALL.TEC" });
    fixtures::runWriter({ "--sizes", "12", "--set", "ascii", "--output", root + "/b/SMALL.TEC" });
    fixtures::runWriter(
        { "--sizes", "16", "--set", "ascii", "--break", "header", "--output", root + "/BADHEAD.TEC" });
    fixtures::runWriter(
        { "--sizes", "16", "--set", "small", "--break", "truncate", "--output", root + "/CUT.TEC" });
    // The content is a valid font, so only the extension can be the cause of the refusal.
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(root + "/a/SMALL.TEC"), QString::fromStdString(root + "/small.txt")));

    struct Case {
        const char* what;
        std::string path;
        int expected;
    };
    const Case cases[] = {
        { "byte 16 is not 3", root + "/BADHEAD.TEC", kTecBadHeader },
        { "ranges run past the end", root + "/CUT.TEC", kTecBadHeader },
        { "not a .TEC name", root + "/small.txt", kTecCannotLoad },
        { "no such file", root + "/NONE.TEC", kTecCannotLoad },
        { "a folder", root + "/DIR.TEC", kTecCannotLoad },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tecLoadFont(c.path.c_str()), c.expected) << c.what;
        EXPECT_FALSE(tecAnyLoaded()) << c.what << ": nothing stays loaded";
    }

    const int first = tecLoadFont((root + "/a/SMALL.TEC").c_str());
    EXPECT_EQ(first, 0);
    // A duplicate gets its own code, kTecRefused, unlike a full registry, which answers
    // kTecCannotLoad below.
    EXPECT_EQ(tecLoadFont((root + "/b/SMALL.TEC").c_str()), kTecRefused) << "same base name, other folder";
    EXPECT_EQ(tecLoadedCount(), 1);

    // Extension in any case; fill the registry to 31, the 32nd is refused.
    for (int i = 1; i < kTecSlotCount; ++i) {
        // Each copy gets a new base name, or it would be refused as a duplicate. Odd numbers take
        // the lower-case extension; i starts at 1 because slot 0 is already taken.
        const std::string copy = root + "/F" + std::to_string(i) + (i % 2 ? ".tec" : ".TEC");
        ASSERT_TRUE(QFile::copy(QString::fromStdString(root + "/a/SMALL.TEC"), QString::fromStdString(copy)));
        ASSERT_EQ(tecLoadFont(copy.c_str()), i);
    }
    const std::string extra = root + "/EXTRA.TEC";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(root + "/a/SMALL.TEC"), QString::fromStdString(extra)));
    EXPECT_EQ(tecLoadFont(extra.c_str()), kTecCannotLoad);
    EXPECT_EQ(tecLoadedCount(), 31);

    // Slots run from 0 to 30, so 31 is the first number past the end.
    EXPECT_EQ(tecUnloadFont(31), kTecBadSlot);
    EXPECT_EQ(tecUnloadFont(-1), kTecBadSlot);
    EXPECT_EQ(tecUnloadFont(7), kTecOk);
    // Unloading the same slot twice is reported, not ignored.
    EXPECT_EQ(tecUnloadFont(7), kTecBadSlot);
    EXPECT_EQ(tecLoadFont(extra.c_str()), 7) << "the first free slot";
}

TEST_F(TecFontTest, SizeCodes)
{
    struct Case {
        std::uint8_t code;
        int pixels;
    };
    // Valid codes here have a zero low digit; 0x65 and 0x01 are refused for theirs, while 0xE0 and
    // 0xF0 lie above the largest accepted code, 0xD0.
    const Case cases[] = {
        { 0x00, 4 },
        { 0x40, 12 },
        { 0x60, 16 },
        { 0x80, 20 },
        { 0x90, 24 },
        { 0xD0, 48 },
        { 0x65, kTecBadSizeCode },
        { 0x01, kTecBadSizeCode },
        { 0xE0, kTecBadSizeCode },
        { 0xF0, kTecBadSizeCode },
    };
    for (const Case& c : cases)
        EXPECT_EQ(tecSizeForCode(c.code), c.pixels) << std::hex << int(c.code);

    const std::string path = fixtures::buildFontDir() + "/IPAG16.TEC";
    ASSERT_GE(tecLoadFont(path.c_str()), 0);
    std::uint16_t units[kTecMaxGlyphUnits];
    TecFontSelector font { 0x65, 1 };
    TecGlyphRequest request;
    request.code = 'A';
    request.font = &font;
    request.output = units;
    // A 16 pixel font is loaded, yet the answer is kTecBadSizeCode: a malformed size code is told
    // apart from a valid one that no loaded font serves, which gives kTecNoGlyph.
    EXPECT_EQ(tecRenderGlyph(&request), kTecBadSizeCode);
    // The request holds a pointer to the selector, so changing font in place is enough for the
    // next call.
    font.sizeCode = 0x60;
    EXPECT_EQ(tecRenderGlyph(&request), kTecOk);
    EXPECT_EQ(request.outHeight, 16);
    font.sizeCode = 0x90;
    EXPECT_EQ(tecRenderGlyph(&request), kTecNoGlyph) << "no 24 px font loaded";
    font = { 0x60, 2 };
    EXPECT_EQ(tecRenderGlyph(&request), kTecNoGlyph) << "no font with id 2";
    tecClearRegistry();
    font = { 0x60, 1 };
    EXPECT_EQ(tecRenderGlyph(&request), kTecNoGlyph) << "nothing loaded";
}

TEST_F(TecFontTest, FolderScanCataloguesValidFontsInNameOrderAndKeepsLoadedFonts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    // The id 5 differs from the usual 1, so the check of catalogue[1].fontId shows that the id was
    // read from the file.
    fixtures::runWriter({ "--sizes", "12", "--set", "ascii", "--id", "5", "--output", root + "/B.TEC" });
    fixtures::runWriter(
        { "--sizes", "12", "--set", "ascii", "--break", "header", "--output", root + "/C.TEC" });
    // Unlike C.TEC with its broken header, this shortened font is expected in the catalogue: the
    // scan lists it although its file has been cut.
    fixtures::runWriter(
        { "--sizes", "12", "--set", "ascii", "--break", "truncate", "--output", root + "/D.tec" });
    for (const char* name :
        { "A.TEC", "E.TEC", "F.TEC", "G.TEC", "H.TEC", "I.TEC", "J.TEC", "K.TEC", "L.TEC" })
        ASSERT_TRUE(QFile::copy(dir.path() + "/B.TEC", dir.path() + "/" + name));
    ASSERT_TRUE(QFile::copy(dir.path() + "/B.TEC", dir.path() + "/.TEC")); // name too short
    ASSERT_TRUE(QFile::copy(dir.path() + "/B.TEC", dir.path() + "/M.TEX"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("Z.TEC"));
    // A FIFO named like a font is passed over unopened: opening it would block the scan for ever.
    ASSERT_EQ(::mkfifo((root + "/C2.TEC").c_str(), 0600), 0);

    const int loaded = tecLoadFont(fixtures::buildFontDir().append("/IPAG16.TEC").c_str());
    ASSERT_GE(loaded, 0);

    TecCatalogEntry catalogue[kTecCatalogCapacity];
    // The capacity includes the end entry, so 10 leaves room for nine of the eleven valid fonts.
    ASSERT_EQ(tecScanFolder(root.c_str(), catalogue, 10), kTecOk);
    std::string names;
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(catalogue[i].flags, kTecEntryValid) << i;
        const std::string path = catalogue[i].path;
        names += path.substr(path.rfind('/') + 1) + " ";
    }
    // B.TEC was written first but A.TEC leads, so the order comes from the names and not from
    // creation. D.tec sorts among the others despite its lower-case extension.
    EXPECT_EQ(names, "A.TEC B.TEC D.tec E.TEC F.TEC G.TEC H.TEC I.TEC J.TEC ") << "capacity 10 keeps 9";
    EXPECT_EQ(catalogue[9].flags, kTecEntryEnd);
    EXPECT_EQ(catalogue[1].fontId, 5u);
    EXPECT_EQ(catalogue[1].sizes[0], 12);
    EXPECT_EQ(std::string(catalogue[1].path), root + "/B.TEC");

    // The scan leaves the loaded font alone.
    EXPECT_EQ(tecLoadedCount(), 1);
    // Loading by name has to refuse the FIFO as well, without waiting for a writer.
    EXPECT_EQ(tecLoadFont((root + "/C2.TEC").c_str()), kTecCannotLoad);
    EXPECT_NE(tecGlyphAddress(loaded, 'A'), nullptr);

    ASSERT_EQ(tecScanFolder((root + "/.").c_str(), catalogue, 32), kTecOk);
    EXPECT_EQ(std::string(catalogue[0].path), root + "/A.TEC") << "a trailing '.' of the folder is dropped";
    EXPECT_EQ(catalogue[11].flags, kTecEntryEnd) << "11 valid fonts";

    // Capacity 1 would hold nothing but the end entry, and 33 is one more than the 32 accepted
    // above. Bad arguments give kTecScanFailed, a missing folder kTecCannotLoad.
    EXPECT_EQ(tecScanFolder(root.c_str(), catalogue, 1), kTecScanFailed);
    EXPECT_EQ(tecScanFolder(root.c_str(), catalogue, 33), kTecScanFailed);
    EXPECT_EQ(tecScanFolder("", catalogue, 10), kTecScanFailed);
    EXPECT_EQ(tecScanFolder((root + "/missing").c_str(), catalogue, 10), kTecCannotLoad);
}

TEST_F(TecFontTest, RangeTablesAreBoundedByTheFile)
{
    using fixtures::TecImage;
    // First entry 0xFFFF: a valid font without glyphs.
    TecImage empty(16);
    EXPECT_GE(tecRegister("EMPTY.TEC", empty.bytes(), empty.size()), 0);
    const int emptySlot = tecFindLoaded(1, 0x60);
    ASSERT_GE(emptySlot, 0);
    EXPECT_EQ(tecGlyphAddress(emptySlot, 'A'), nullptr);
    // 0xFFFF is the value that ends the range table, so looking it up must not match the end entry
    // as if it were a range.
    EXPECT_EQ(tecGlyphAddress(emptySlot, 0xFFFF), nullptr);

    struct Case {
        const char* what;
        TecImage image;
        bool accepted;
    };
    std::vector<Case> cases;
    cases.push_back({ "header only, no table end", TecImage(16, TecImage::NoTerminator), false });
    cases.push_back({ "shorter than a header", TecImage(16).truncated(40), false });
    // A half-width glyph of 16 pixels takes 8 strips of 16 bits, 16 bytes. The codes 0x41 and 0x42
    // need 32, so 31 is refused and the next case with exactly 32 is accepted.
    cases.push_back(
        { "glyph data one byte short", TecImage(16).withRange(0x41, 0x42, 16, 2 * 16 - 1), false });
    cases.push_back({ "glyph data exactly present", TecImage(16).withRange(0x41, 0x42, 16, 2 * 16), true });
    // Offset 0xFFFFFFF0 plus 16 bytes is 0x100000000, which wraps to 0 in 32 bits. A bounds check
    // adding in that width would take the range for one inside the file.
    cases.push_back(
        { "offset far past the end", TecImage(16).withRange(0x41, 0x41, 0xFFFFFFF0u, 16), false });
    cases.push_back({ "last code below first", TecImage(16).withRange(0x42, 0x41, 16, 32), false });
    // The cut leaves 64 bytes and only six more of the first range entry, so the table cannot be
    // read to its end.
    cases.push_back(
        { "range entry cut short", TecImage(16).withRange(0x41, 0x41, 16, 16).truncated(64 + 6), false });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Separate names keep the duplicate check from refusing a case for the wrong reason.
        const std::string name = "CASE" + std::to_string(i) + ".TEC";
        const int slot = tecRegister(name.c_str(), cases[i].image.bytes(), cases[i].image.size());
        EXPECT_EQ(slot >= 0, cases[i].accepted) << cases[i].what;
        if (slot >= 0) {
            // The accepted case covers 0x41 to 0x42: its last code must have a glyph and the code
            // after it none.
            EXPECT_NE(tecGlyphAddress(slot, 0x42), nullptr) << cases[i].what;
            EXPECT_EQ(tecGlyphAddress(slot, 0x43), nullptr) << cases[i].what;
            tecUnloadFont(slot);
        }
    }
}

TEST_F(TecFontTest, BaseNameSplitsAtSeparatorsButNotInsideTwoByteCharacters)
{
    using fixtures::TecImage;
    // The second font is refused exactly when both paths give the same base name, and the
    // comparison respects case. Pairs are read from the left: in 0x81 0x95 0x5C the first two
    // bytes belong together and the third separates. In the UTF-8 folder name 0xE3 0x81 pair up,
    // and 0x82 cannot pair with '/', which is too low for a second byte.
    struct Case {
        const char* first;
        const char* second;
        bool secondAccepted;
    };
    // 0x95 0x5C is one two-byte character whose second byte is '\'.
    const Case cases[] = {
        { "/a/X.TEC", "/b/X.TEC", false }, { "C:\\fonts\\X.TEC", "/b/X.TEC", false },
        { "card:X.TEC", "X.TEC", false }, { "/a/\x95\x5CX.TEC", "/b/X.TEC", true },
        { "/a/x.TEC", "/b/X.TEC", true },
        { "/a/\x81\x95\x5CX.TEC", "/b/X.TEC", false }, // 0x95 is a second byte here: the '\' splits
        { "/a/\xE3\x81\x82/X.TEC", "/b/X.TEC", false }, // a UTF-8 folder name before the '/'
    };
    for (const Case& c : cases) {
        // Only the two names of one case may meet in the registry.
        tecClearRegistry();
        const TecImage image(16);
        EXPECT_GE(tecRegister(c.first, image.bytes(), image.size()), 0) << c.first;
        const int second = tecRegister(c.second, image.bytes(), image.size());
        EXPECT_EQ(second >= 0, c.secondAccepted) << c.first << " then " << c.second;
        if (!c.secondAccepted) {
            EXPECT_EQ(second, kTecRefused);
        }
    }
}

// The committed fonts that golden images are drawn with must be exactly the reviewed ones.
TEST_F(TecFontTest, PinnedFontsMatchTheirDigests)
{
    // The test needs this environment variable; without it the path starts at the root directory
    // and opening the list fails.
    const QString dir
        = QString::fromLocal8Bit(qgetenv("LUMEN_SOURCE_DIR")) + QStringLiteral("/tests/data/fonts/");
    QFile list(dir + QStringLiteral("SHA256SUMS"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    int checked = 0;
    while (!list.atEnd()) {
        // Digest lists put two spaces between digest and name; simplified() reduces them to one,
        // so a proper line splits into two fields. A blank line does not and is skipped.
        const QList<QByteArray> fields = list.readLine().simplified().split(' ');
        if (fields.size() != 2)
            continue;
        QFile font(dir + QString::fromLatin1(fields[1]));
        ASSERT_TRUE(font.open(QIODevice::ReadOnly)) << fields[1].toStdString();
        // The comparison is of text, and toHex() gives lower-case digits, so the list must use
        // them too.
        EXPECT_EQ(QCryptographicHash::hash(font.readAll(), QCryptographicHash::Sha256).toHex(), fields[0])
            << fields[1].toStdString();
        const int slot = tecLoadFont((dir + QString::fromLatin1(fields[1])).toLocal8Bit().constData());
        EXPECT_GE(slot, 0) << fields[1].toStdString();
        EXPECT_NE(tecGlyphAddress(slot, requestCode(0x88A0)), nullptr);
        ++checked;
    }
    // Skipped lines raise no error, so the fixed count is what notices a list that is empty or has
    // lost an entry.
    EXPECT_EQ(checked, 2);
}

TEST_F(TecFontTest, HalfWidthTestTable)
{
    struct Case {
        std::uint16_t sjis;
        bool doubleByte;
        bool fullWidth;
    };
    // In these rows a full-width code is always a valid pair, but not the reverse: 0xEBA0 is a
    // pair and not full-width, 0xEBA1 is both. Valid second bytes depend on the lead byte: 0x7F is
    // refused after 0x81 but accepted after 0xFE, which takes second bytes from 0x20 on, so 0xFE1F
    // fails.
    const Case cases[] = {
        { 0x41, false, false },
        { 0xB1, false, false },
        { 0x8140, true, true },
        { 0x817F, false, false },
        { 0x813F, false, false },
        { 0x81FC, true, true },
        { 0x81FD, false, false },
        { 0xEAA4, true, true },
        { 0xEB9F, true, false },
        { 0xEBA0, true, false },
        { 0xEBA1, true, true },
        { 0xEBAE, true, false },
        { 0xEC93, true, false },
        { 0xEC94, true, true },
        { 0xEC9F, true, false },
        { 0xECF5, true, false },
        { 0xECF6, true, true },
        { 0xFB20, true, false },
        { 0xFD40, true, false },
        { 0xFE20, true, false },
        { 0xFE7F, true, false },
        { 0xFE80, true, true },
        { 0xFE1F, false, false },
        { 0xA0A1, false, false },
        { 0xFF40, false, false },
    };
    // The table is written in ordinary Shift_JIS order, while both functions expect the lead byte
    // low, hence the conversion.
    for (const Case& c : cases) {
        EXPECT_EQ(sjisIsDoubleByte(requestCode(c.sjis)), c.doubleByte) << std::hex << c.sjis;
        EXPECT_EQ(tecIsFullWidthCode(requestCode(c.sjis)), c.fullWidth) << std::hex << c.sjis;
    }
}

} // namespace
