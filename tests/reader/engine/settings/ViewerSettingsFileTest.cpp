// The settings file: field offsets, read over defaults with repairs and range checks, atomic
// writing and its failure, against a fresh HOME per test.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"

#include "tests/support/engine/EngineFixture.h"
#include "tests/support/files/DeepFolder.h"
#include "tests/support/files/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Assembles the value byte by byte, lowest first, so the result does not depend on the host's byte
// order: bytes 34 12 give 0x1234. Signed fields come back as their bit pattern, -1 as 0xFFFFFFFF.
// The caller must keep p + width inside the image.
std::uint32_t readLe(const std::uint8_t* p, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

// Stores the low width bytes of value and drops the rest: 21 with width 2 becomes the bytes 21 and
// 0. The image must already have its full size, since indexing a vector does not make it grow.
void writeLe(Bytes& image, int offset, std::uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        image[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One numeric field of the file: where it is, how wide, and how to reach it in the record.
struct FieldCase {
    std::string name;
    int offset;
    int width;
    // Both functions deal in unsigned bit patterns, so signed and unsigned members of different
    // widths can share one table and one comparison.
    std::function<void(ViewerSettings&, std::uint32_t)> set;
    std::function<std::uint32_t(const ViewerSettings&)> get;
};

// A macro, because #expr turns the member into the name printed on failure. The lambdas capture by
// value, since they outlive the loop index used in the expression. The getter masks off sign
// extension: a 16-bit 0x8001 widens to 0xFFFF8001 and is cut back to 0x8001. Width 4 has its own
// branch because shifting a 32-bit value by 32 is undefined.
#define FIELD(expr, off, w)                                                                                                       \
    FieldCase                                                                                                                     \
    {                                                                                                                             \
#expr, off, w, [=](ViewerSettings& s, std::uint32_t v) { s.expr = static_cast<std::remove_reference_t<decltype(s.expr)>>(v); }, \
            [=](const ViewerSettings& s) {                                                              \
                return static_cast<std::uint32_t>(s.expr) & (w == 4 ? 0xFFFFFFFFu : (1u << (8 * w)) - 1); \
            } \
    }

// The offsets are written out as literals and not taken from the encoder, so a field that moves in
// the file makes the tests fail. Adding or moving a field means changing this table, and the count
// of unlisted bytes in the record test if coverage changes.
std::vector<FieldCase> numericFields()
{
    std::vector<FieldCase> f = {
        FIELD(fontSize, 8, 4),
        FIELD(lineSpacing, 12, 4),
        FIELD(charSpacing, 16, 4),
        FIELD(lineFeedMode, 20, 4),
        FIELD(bold, 24, 4),
        FIELD(fontOption, 300, 4),
        FIELD(autoPlayInterval, 304, 4),
        FIELD(enterKeyCommand, 308, 2),
        FIELD(escapeKeyCommand, 310, 2),
        FIELD(fontChoice, 323, 1),
        FIELD(linkColour, 325, 1),
        FIELD(settingsLoaded, 326, 1),
        FIELD(markColour, 328, 4),
        FIELD(textColour, 332, 4),
        FIELD(scrollBarShown, 336, 4),
        FIELD(searchMode, 340, 4),
        FIELD(margin, 344, 4),
        FIELD(backgroundColour, 348, 4),
        FIELD(bookListSort, 352, 4),
        FIELD(textStart, 356, 4),
        FIELD(bookSize, 360, 4),
        FIELD(textLength, 364, 4),
        FIELD(rubyMode, 380, 4),
        FIELD(layoutMode, 384, 4),
        FIELD(listFontSize, 388, 4),
        FIELD(fullScreen, 10928, 4),
        FIELD(linkUnderlineOff, 10932, 1),
        FIELD(freeBrowsing, 10936, 4),
        FIELD(spaceKeyCommand, 10940, 2),
        FIELD(imageEnlarge, 11390, 2),
        FIELD(fitMode, 11392, 2),
    };
    for (int i = 0; i < 8; ++i)
        f.push_back(FIELD(touchCommands[i], 284 + 2 * i, 2));
    for (int i = 0; i < 4; ++i)
        f.push_back(FIELD(cursorKeyCommands[i], 312 + 2 * i, 2));
    for (int i = 0; i < 3; ++i)
        f.push_back(FIELD(bookPosition[i], 368 + 4 * i, 4));
    // An entry takes 316 bytes: a 256-byte path, three words (12) and four slots of three numbers
    // (48). Thirty-two entries from 392 end at 10504, where the presets begin.
    for (int k = 0; k < kRecentBookCount; ++k) {
        const int base = 392 + 316 * k;
        for (int w = 0; w < 3; ++w)
            f.push_back(FIELD(recentBooks[k].bookWords[w], base + 256 + 4 * w, 4));
        for (int j = 0; j < 4; ++j) {
            f.push_back(FIELD(recentBooks[k].jumpSlots[j].entry, base + 268 + 12 * j, 4));
            f.push_back(FIELD(recentBooks[k].jumpSlots[j].node, base + 272 + 12 * j, 4));
            f.push_back(FIELD(recentBooks[k].jumpSlots[j].offset, base + 276 + 12 * j, 4));
        }
    }
    // A preset takes 24 bytes, three 4-byte numbers and then twelve single bytes, so six of them
    // fill 10504 to 10647. Mark and link colour take one byte here but text and background colour
    // take four. The unused byte is listed as well, so all 24 are checked.
    for (int n = 0; n < kPresetCount; ++n) {
        const int base = 10504 + 24 * n;
        f.push_back(FIELD(presets[n].fontSize, base + 0, 4));
        f.push_back(FIELD(presets[n].backgroundColour, base + 4, 4));
        f.push_back(FIELD(presets[n].textColour, base + 8, 4));
        f.push_back(FIELD(presets[n].lineSpacing, base + 12, 1));
        f.push_back(FIELD(presets[n].charSpacing, base + 13, 1));
        f.push_back(FIELD(presets[n].lineFeedMode, base + 14, 1));
        f.push_back(FIELD(presets[n].bold, base + 15, 1));
        f.push_back(FIELD(presets[n].margin, base + 16, 1));
        f.push_back(FIELD(presets[n].rubyMode, base + 17, 1));
        f.push_back(FIELD(presets[n].layoutMode, base + 18, 1));
        f.push_back(FIELD(presets[n].fontOption, base + 19, 1));
        f.push_back(FIELD(presets[n].markColour, base + 20, 1));
        f.push_back(FIELD(presets[n].fontChoice, base + 21, 1));
        f.push_back(FIELD(presets[n].linkColour, base + 22, 1));
        f.push_back(FIELD(presets[n].unused, base + 23, 1));
    }
    return f;
}

// Text fields: where each starts and its size.
struct TextCase {
    std::string name;
    int offset;
    int size;
    std::function<char*(ViewerSettings&)> field;
};

std::vector<TextCase> textFields()
{
    std::vector<TextCase> t = {
        { "magic", 0, 8, [](ViewerSettings& s) { return s.magic; } },
        { "bookPath", 28, 256, [](ViewerSettings& s) { return s.bookPath; } },
        { "savedAt", 10905, 20, [](ViewerSettings& s) { return s.savedAt; } },
        { "fontFamily", 10942, 64, [](ViewerSettings& s) { return s.fontFamily; } },
    };
    // Each path opens its 316-byte entry, ahead of the words listed in numericFields. The index is
    // captured by value because the function is called after the loop has ended.
    for (int k = 0; k < kRecentBookCount; ++k)
        t.push_back({ "recent path " + std::to_string(k), 392 + 316 * k, 256,
            [k](ViewerSettings& s) { return s.recentBooks[k].path; } });
    // Six names of 64 bytes run from 11006, straight after the current font family, to 11389, just
    // before the image-enlarge field.
    for (int n = 0; n < kPresetCount; ++n)
        t.push_back({ "preset family " + std::to_string(n), 11006 + 64 * n, 64,
            [n](ViewerSettings& s) { return s.presetFontFamilies[n]; } });
    return t;
}

// Gives each field a value derived from its place in the table, with the top bit set so that wrong
// sign handling shows. Index 1 gives 0x80011235, 0x8001 or 0x81 for widths 4, 2 and 1. One-byte
// values repeat every 128 indexes, so the record test also needs its map of covered bytes to tell
// fields apart.
std::uint32_t distinctiveValue(std::size_t index, int width)
{
    const auto i = static_cast<std::uint32_t>(index);
    if (width == 4)
        return 0x80000000u | (i * 0x10001u + 0x1234u); // negative as i32, every byte matters
    if (width == 2)
        return 0x8000u | (i & 0x7FFF);
    return 0x80u | (i & 0x7F);
}

// Puts raw bytes in the settings file and reads them back with plain Qt file calls, so what
// loadSettings and saveSettings do is judged against the file itself and not against each other.
class SettingsFileTest : public engine_test::EngineTest {
protected:
    void writeFile(const Bytes& bytes)
    {
        QFile file(home->settingsFile());
        // Truncation matters in the loops that write one case after another: a shorter image must
        // not keep the tail of the one before. A failed ASSERT leaves only this helper, and the
        // test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())),
            static_cast<qint64>(bytes.size()));
    }
    // Gives an empty vector when the file cannot be opened, so a caller may index the result only
    // after making sure that a file was written.
    Bytes readFile()
    {
        QFile file(home->settingsFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray data = file.readAll();
        return Bytes(data.begin(), data.end());
    }
    // The image of the record as engine start left it with no file (defaults, repaired).
    Bytes defaultImage()
    {
        // Encodes the record as it is at the moment of the call. A test that wants the defaults
        // has to call this before it loads or changes anything.
        Bytes image(kSettingsFileSize);
        encodeSettings(*engine().theSettings, image.data());
        return image;
    }
};

} // namespace

// Needs no running engine: it encodes a hand-filled record, checks each field at its literal
// offset, then decodes the image and compares. Checking the bytes in between matters, since an
// encoder and a decoder that share a wrong offset would still agree with each other.
TEST(SettingsRecordTest, EveryFieldSitsAtItsOffsetAndReadsBackEqual)
{
    const std::vector<FieldCase> fields = numericFields();
    const std::vector<TextCase> texts = textFields();
    ViewerSettings written;
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i].set(written, distinctiveValue(i, fields[i].width));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        char* field = texts[i].field(written);
        // Clears the whole buffer first, because the comparison at the end covers its full size,
        // including the bytes after the terminator.
        std::memset(field, 0, static_cast<std::size_t>(texts[i].size));
        std::snprintf(field, static_cast<std::size_t>(texts[i].size), "t%zu", i);
    }

    Bytes image(kSettingsFileSize);
    encodeSettings(written, image.data());
    // Marks each byte a listed field claims. A byte claimed twice is an overlap, and the bytes
    // left over must add up to the ranges nobody lists: 3 + 1 + 1 + 257 + 3 + 3 + 2 = 270.
    std::vector<bool> covered(kSettingsFileSize, false);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldCase& f = fields[i];
        EXPECT_EQ(readLe(image.data() + f.offset, f.width), distinctiveValue(i, f.width)) << f.name;
        for (int b = 0; b < f.width; ++b) {
            EXPECT_FALSE(covered[static_cast<std::size_t>(f.offset + b)]) << f.name << " overlaps";
            covered[static_cast<std::size_t>(f.offset + b)] = true;
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TextCase& t = texts[i];
        const std::string expected = "t" + std::to_string(i);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + t.offset)), expected) << t.name;
        for (int b = 0; b < t.size; ++b) {
            EXPECT_FALSE(covered[static_cast<std::size_t>(t.offset + b)]) << t.name << " overlaps";
            covered[static_cast<std::size_t>(t.offset + b)] = true;
        }
    }
    // Unlisted: 320-322, 324, 327, 10648-10904, 10925-10927, 10933-10935, 11394-11395.
    EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 270);

    ViewerSettings read;
    // Decoding alone changes no value: a negative text colour comes back as written. Repairs and
    // range checks happen in loadSettings.
    decodeSettings(image.data(), read);
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i].get(read), distinctiveValue(i, fields[i].width)) << fields[i].name;
    for (const TextCase& t : texts)
        EXPECT_EQ(std::memcmp(t.field(read), t.field(written), static_cast<std::size_t>(t.size)), 0)
            << t.name;
}

TEST_F(SettingsFileTest, SaveCreatesTheFullRecordWithMagicAndFactoryValues)
{
    // Starting the engine must not create the file by itself; otherwise the checks below could be
    // reading a file that the save did not write.
    ASSERT_FALSE(QFileInfo::exists(home->settingsFile()));
    ASSERT_TRUE(saveSettings(false, false));
    const Bytes file = readFile();
    ASSERT_EQ(file.size(), static_cast<std::size_t>(kSettingsFileSize));
    // Compares the six characters and their terminator; the eighth byte of the field is left out.
    EXPECT_EQ(std::memcmp(file.data(), "RUD2.2\0", 7), 0);
    static const std::uint16_t touch[8] = { 15, 5, 4, 4, 15, 6, 3, 3 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(readLe(&file[284 + 2 * i], 2), touch[i]) << i;
    static const std::uint8_t presetLayout[6] = { 0, 2, 0, 3, 1, 3 };
    static const std::uint32_t presetSize[6] = { 24, 16, 12, 16, 12, 12 };
    for (int n = 0; n < 6; ++n) {
        // Start of preset n. Within it, byte 18 is the layout mode, 13 the character spacing, 15
        // bold, 16 the margin and 22 the link colour. The last preset differs from the others in
        // having no spacing, bold or margin.
        const std::uint8_t* p = &file[static_cast<std::size_t>(10504 + 24 * n)];
        EXPECT_EQ(p[18], presetLayout[n]) << n;
        EXPECT_EQ(readLe(p, 4), presetSize[n]) << n;
        EXPECT_EQ(p[13], n == 5 ? 0 : 2) << n; // character spacing
        EXPECT_EQ(p[15], n == 5 ? 0 : 1) << n; // bold
        EXPECT_EQ(p[16], n == 5 ? 0 : 1) << n; // margin
        EXPECT_EQ(p[22], 10) << n; // link colour
    }
    EXPECT_EQ(readLe(&file[352], 4), 1u); // book list sorted by time
    EXPECT_EQ(readLe(&file[11390], 2), 1u);
    EXPECT_EQ(file[326], 1);
    // "%04d-%02d-%02dT%02d:%02d:%02d"
    const std::string stamp(reinterpret_cast<const char*>(&file[10905]));
    EXPECT_EQ(stamp.size(), 19u);
    EXPECT_EQ(stamp[10], 'T');
    // Hidden files are listed too, so a temporary file left over from the save would show here.
    EXPECT_TRUE(QDir(home->homePath).entryList(QDir::Files | QDir::Hidden) == QStringList { "lumenReader" });
}

// Bytes that no field covers have to come back unchanged, which means the record must carry them
// from load to save. The test patches those ranges and a few fields, loads, saves, and compares
// the two images.
TEST_F(SettingsFileTest, UnlistedBytesAndListedFieldsSurviveLoadAndSave)
{
    Bytes image = defaultImage();
    const int unlisted[][2]
        = { { 320, 3 }, { 324, 1 }, { 327, 1 }, { 10648, 257 }, { 10925, 3 }, { 10933, 3 }, { 11394, 2 } };
    // The pattern changes from byte to byte (0xA5, 0xA4, 0xA7 and so on), so bytes that were
    // shifted or filled with one value are noticed.
    for (const auto& range : unlisted)
        for (int b = 0; b < range[1]; ++b)
            image[static_cast<std::size_t>(range[0] + b)] = static_cast<std::uint8_t>(0xA5 ^ b);
    std::strcpy(reinterpret_cast<char*>(&image[28]), "/books/長い本.txt");
    writeLe(image, 368 + 8, 4242, 4);
    // Works out to 392 + 2212 + 268 + 36 + 8 = 2916, the offset number of slot 3 in entry 7.
    writeLe(image, 392 + 316 * 7 + 268 + 12 * 3 + 8, 777, 4); // recent 7, bookmark 2 offset
    writeLe(image, 308, 21, 2);
    writeFile(image);

    ASSERT_TRUE(loadSettings());
    EXPECT_STREQ(engine().theSettings->bookPath, "/books/長い本.txt");
    EXPECT_EQ(engine().theSettings->bookPosition[2], 4242);
    EXPECT_EQ(engine().theSettings->recentBooks[7].jumpSlots[3].offset, 777);
    EXPECT_EQ(engine().theSettings->enterKeyCommand, 21);
    ASSERT_TRUE(saveSettings(false, false));

    const Bytes saved = readFile();
    ASSERT_EQ(saved.size(), image.size());
    for (const auto& range : unlisted)
        for (int b = 0; b < range[1]; ++b)
            EXPECT_EQ(
                saved[static_cast<std::size_t>(range[0] + b)], image[static_cast<std::size_t>(range[0] + b)])
                << "byte " << range[0] + b;
    // Only ranges are compared, not the whole image, because a successful save writes a new time
    // stamp at 10905. The second range covers all 32 recent entries.
    EXPECT_EQ(std::memcmp(&saved[28], &image[28], 256), 0);
    EXPECT_EQ(std::memcmp(&saved[392], &image[392], 316 * 32), 0);
}

TEST_F(SettingsFileTest, ShortEmptyAndLongFilesLoadOverTheDefaults)
{
    const Bytes defaults = defaultImage();
    // Changes fields on both sides of byte 100: offsets 12, 20 and 28 lie before the cut, while
    // 284, 344 and 10522 lie after it. A short file must supply the first group and leave the
    // second at its defaults.
    Bytes distinct = defaults;
    writeLe(distinct, 12, 4, 4); // line spacing
    writeLe(distinct, 20, 1, 4); // line feed mode
    std::strcpy(reinterpret_cast<char*>(&distinct[28]), "/b/x.txt");
    writeLe(distinct, 344, 2, 4); // margin, beyond the first 100 bytes
    writeLe(distinct, 284, 9, 2); // first touch command, beyond 100
    writeLe(distinct, 10504 + 18, 3, 1);

    // prefixKept tells whether the fields below byte 100 come from the file, restKept whether
    // those beyond it do. The file one byte short loses only byte 11395, which no field covers, so
    // it expects the same as the full record.
    struct Case {
        const char* name;
        std::size_t size;
        bool prefixKept;
        bool restKept;
    } cases[] = {
        { "empty", 0, false, false },
        { "first 100 bytes", 100, true, false },
        { "one byte short", kSettingsFileSize - 1, true, true },
        { "longer than the record", kSettingsFileSize + 500, true, true },
    };
    for (const Case& c : cases) {
        Bytes file = distinct;
        // Cuts the image, or extends it with filler that must not reach any field.
        file.resize(c.size, 0x77);
        writeFile(file);
        // An empty file still counts as loaded; a missing one makes loadSettings return false.
        EXPECT_TRUE(loadSettings()) << c.name;
        const ViewerSettings& s = *engine().theSettings;
        EXPECT_EQ(s.lineSpacing, c.prefixKept ? 4 : 2) << c.name;
        EXPECT_EQ(s.lineFeedMode, c.prefixKept ? 1 : 0) << c.name;
        EXPECT_STREQ(s.bookPath, c.prefixKept ? "/b/x.txt" : "") << c.name;
        EXPECT_EQ(s.margin, c.restKept ? 2 : 1) << c.name;
        EXPECT_EQ(s.touchCommands[0], c.restKept ? 9 : 15) << c.name;
        EXPECT_EQ(s.touchCommands[7], 3) << c.name;
        EXPECT_EQ(s.presets[0].layoutMode, c.restKept ? 3 : 0) << c.name;
        EXPECT_EQ(s.presets[1].layoutMode, 2) << c.name;
        EXPECT_EQ(s.bookListSort, 1) << c.name;
        EXPECT_EQ(s.settingsLoaded, 1) << c.name;
        EXPECT_STREQ(s.magic, "RUD2.2") << c.name;
    }
}

// The false result only says that there was nothing to read: the record holds usable defaults, and
// the current colours are set from them.
TEST_F(SettingsFileTest, NoFileKeepsDefaultsAndReportsIt)
{
    EXPECT_FALSE(loadSettings());
    const ViewerSettings& s = *engine().theSettings;
    EXPECT_EQ(s.lineSpacing, 2);
    EXPECT_EQ(s.charSpacing, 2);
    EXPECT_EQ(s.bold, 1);
    EXPECT_EQ(s.margin, 1);
    EXPECT_EQ(s.linkColour, 10); // 0 would equal the text colour
    EXPECT_EQ(s.escapeKeyCommand, 7);
    EXPECT_EQ(s.spaceKeyCommand, 15);
    EXPECT_EQ(s.imageEnlarge, 1);
    EXPECT_EQ(s.fitMode, 1);
    EXPECT_EQ(engine().currentTextColour, 0x000000u);
    EXPECT_EQ(engine().currentBackgroundColour, 0xFFFFFFu);
}

TEST_F(SettingsFileTest, RepairsAndRangeChecks)
{
    // One patch to the image. A case can hold several, because some repairs depend on two fields,
    // such as a link colour equal to the text colour.
    struct Write {
        int offset;
        int width;
        std::uint32_t value;
    };
    struct Case {
        const char* name;
        std::vector<Write> writes;
        // Some cases pack two fields into one number: 402 means text colour 4 and link colour 2,
        // and 1503 means touch commands 15 and 3.
        std::function<long long(const ViewerSettings&)> field;
        long long expected;
    };
    // Each case patches the default image and names the value expected after loading. Cases marked
    // as kept guard the other side of a check, so that a limit drawn too tight fails as well:
    // layout mode 3 stays while 4 falls back to 0. A single zero touch command is a legal choice
    // and stays; the wider run of zeros brings the defaults back.
    const Case cases[] = {
        { "search mode 2 reads as 0", { { 340, 4, 2 } }, [](auto& s) { return s.searchMode; }, 0 },
        { "search mode 1 kept", { { 340, 4, 1 } }, [](auto& s) { return s.searchMode; }, 1 },
        { "link equal to text moves to 10", { { 332, 4, 3 }, { 325, 1, 3 } },
            [](auto& s) { return s.linkColour; }, 10 },
        { "link equal to background moves to 10", { { 348, 4, 5 }, { 325, 1, 5 } },
            [](auto& s) { return s.linkColour; }, 10 },
        { "text equal to background allowed", { { 332, 4, 4 }, { 348, 4, 0 }, { 325, 1, 2 } },
            [](auto& s) { return s.textColour * 100 + s.linkColour; }, 402 },
        { "zero touch commands get defaults", { { 284, 4, 0 }, { 288, 4, 0 }, { 298, 2, 0 } },
            [](auto& s) { return s.touchCommands[0] * 100 + s.touchCommands[7]; }, 1503 },
        { "one zero touch command stays", { { 284, 2, 0 }, { 286, 2, 9 } },
            [](auto& s) { return s.touchCommands[0]; }, 0 },
        { "zero enter key", { { 308, 2, 0 } }, [](auto& s) { return s.enterKeyCommand; }, 15 },
        { "zero escape key", { { 310, 2, 0 } }, [](auto& s) { return s.escapeKeyCommand; }, 7 },
        { "zero third cursor key", { { 316, 2, 0 } }, [](auto& s) { return s.cursorKeyCommands[2]; }, 5 },
        { "zero space key", { { 10940, 2, 0 } }, [](auto& s) { return s.spaceKeyCommand; }, 15 },
        { "preset white text becomes 0", { { 10504 + 48 + 8, 4, 0xFFFFFF } },
            [](auto& s) { return s.presets[2].textColour; }, 0 },
        { "preset link equal to text", { { 10504 + 24 + 8, 4, 7 }, { 10504 + 24 + 22, 1, 7 } },
            [](auto& s) { return s.presets[1].linkColour; }, 10 },
        { "image enlarge 0", { { 11390, 2, 0 } }, [](auto& s) { return s.imageEnlarge; }, 1 },
        { "fit mode 0", { { 11392, 2, 0 } }, [](auto& s) { return s.fitMode; }, 1 },
        { "fit mode 2 kept", { { 11392, 2, 2 } }, [](auto& s) { return s.fitMode; }, 2 },
        // Values no dialog can store: brought back into range so that no table is overrun.
        { "text colour 99", { { 332, 4, 99 } }, [](auto& s) { return s.textColour; }, 0 },
        { "text colour -1", { { 332, 4, 0xFFFFFFFF } }, [](auto& s) { return s.textColour; }, 0 },
        { "background 10", { { 348, 4, 10 } }, [](auto& s) { return s.backgroundColour; }, 0 },
        { "mark colour 14", { { 328, 4, 14 } }, [](auto& s) { return s.markColour; }, 0 },
        { "link colour 200", { { 325, 1, 200 } }, [](auto& s) { return s.linkColour; }, 10 },
        { "font choice 200", { { 323, 1, 200 } }, [](auto& s) { return s.fontChoice; }, 0 },
        { "font choice above the registered count", { { 323, 1, 5 } }, [](auto& s) { return s.fontChoice; },
            0 },
        { "layout mode 4", { { 384, 4, 4 } }, [](auto& s) { return s.layoutMode; }, 0 },
        { "layout mode 3 kept", { { 384, 4, 3 } }, [](auto& s) { return s.layoutMode; }, 3 },
        { "line spacing 9", { { 12, 4, 9 } }, [](auto& s) { return s.lineSpacing; }, 2 },
        { "char spacing huge", { { 16, 4, 100000 } }, [](auto& s) { return s.charSpacing; }, 2 },
        { "margin 3", { { 344, 4, 3 } }, [](auto& s) { return s.margin; }, 1 },
        { "ruby 3", { { 380, 4, 3 } }, [](auto& s) { return s.rubyMode; }, 0 },
        { "search mode 7", { { 340, 4, 7 } }, [](auto& s) { return s.searchMode; }, 0 },
        { "list font size 3", { { 388, 4, 3 } }, [](auto& s) { return s.listFontSize; }, 0 },
        { "book list sort 5", { { 352, 4, 5 } }, [](auto& s) { return s.bookListSort; }, 1 },
        { "book list sort 4 kept", { { 352, 4, 4 } }, [](auto& s) { return s.bookListSort; }, 4 },
        { "image enlarge 7", { { 11390, 2, 7 } }, [](auto& s) { return s.imageEnlarge; }, 1 },
        { "negative text start", { { 356, 4, 0xFFFFFF00 } }, [](auto& s) { return s.textStart; }, 0 },
        { "preset layout 9", { { 10504 + 18, 1, 9 } }, [](auto& s) { return s.presets[0].layoutMode; }, 0 },
        { "preset background 50", { { 10504 + 4, 4, 50 } },
            [](auto& s) { return s.presets[0].backgroundColour; }, 0 },
        { "preset font choice 77", { { 10504 + 21, 1, 77 } }, [](auto& s) { return s.presets[0].fontChoice; },
            0 },
        { "preset mark colour 30", { { 10504 + 20, 1, 30 } }, [](auto& s) { return s.presets[0].markColour; },
            0 },
    };
    const Bytes defaults = defaultImage();
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the patches of one do not carry over into the next.
        Bytes image = defaults;
        for (const Write& w : c.writes)
            writeLe(image, w.offset, w.value, w.width);
        writeFile(image);
        ASSERT_TRUE(loadSettings()) << c.name;
        EXPECT_EQ(c.field(*engine().theSettings), c.expected) << c.name;
        // The current colours must match the repaired indexes, so they have to be looked up after
        // the range checks and not from the raw file values.
        EXPECT_EQ(engine().currentTextColour, textColourTable[engine().theSettings->textColour]) << c.name;
        EXPECT_EQ(
            engine().currentBackgroundColour, backgroundColourTable[engine().theSettings->backgroundColour])
            << c.name;
    }
}

// Fills text fields to their last byte with no terminator. Loading has to end each one inside its
// own buffer, giving lengths of 255, 63 and 7; otherwise strlen would run on into the next field.
// The magic overwritten here does not make the load fail.
TEST_F(SettingsFileTest, UnterminatedTextsAreCut)
{
    Bytes image = defaultImage();
    std::memset(&image[28], 'x', 256);
    // Uses the last recent entry, and below it the last preset name, so a loop that stops one
    // short is caught.
    std::memset(&image[392 + 316 * 31], 'p', 256);
    std::memset(&image[11006 + 64 * 5], 'f', 64);
    std::memset(&image[0], 'm', 8);
    writeFile(image);
    ASSERT_TRUE(loadSettings());
    EXPECT_EQ(std::strlen(engine().theSettings->bookPath), 255u);
    EXPECT_EQ(std::strlen(engine().theSettings->recentBooks[31].path), 255u);
    EXPECT_EQ(std::strlen(engine().theSettings->presetFontFamilies[5]), 63u);
    EXPECT_EQ(std::strlen(engine().theSettings->magic), 7u);
    EXPECT_LT(std::strlen(engine().theSettings->fontFamily), 64u);
}

TEST_F(SettingsFileTest, CorruptFilesLoadWithEveryIndexInRange)
{
    // The fixed seed gives the same images in each run, so a failing round can be repeated.
    std::mt19937 random(20261212);
    for (int round = 0; round < 40; ++round) {
        Bytes image(kSettingsFileSize);
        // The first round sets all bits, which makes signed fields -1 and single bytes 255. The
        // other 39 rounds use random bytes.
        if (round == 0)
            std::fill(image.begin(), image.end(), 0xFF);
        else
            for (auto& b : image)
                b = static_cast<std::uint8_t>(random());
        writeFile(image);
        ASSERT_TRUE(loadSettings());
        const ViewerSettings& s = *engine().theSettings;
        EXPECT_GE(s.textColour, 0);
        EXPECT_LT(s.textColour, kTextColourCount);
        EXPECT_LT(s.markColour, kTextColourCount);
        EXPECT_LT(s.linkColour, kTextColourCount);
        EXPECT_GE(s.backgroundColour, 0);
        EXPECT_LT(s.backgroundColour, kBackgroundColourCount);
        EXPECT_LE(s.fontChoice, 9);
        // Cast to unsigned, a negative number becomes very large, so one comparison checks both
        // ends of the range.
        EXPECT_LE(static_cast<unsigned>(s.layoutMode), 3u);
        EXPECT_LE(static_cast<unsigned>(s.lineSpacing), 4u);
        EXPECT_LE(static_cast<unsigned>(s.margin), 2u);
        EXPECT_LE(static_cast<unsigned>(s.charSpacing), 8u);
        EXPECT_LE(static_cast<unsigned>(s.searchMode), 1u);
        for (const Preset& p : s.presets) {
            EXPECT_LT(static_cast<unsigned>(p.textColour), static_cast<unsigned>(kTextColourCount));
            EXPECT_LT(
                static_cast<unsigned>(p.backgroundColour), static_cast<unsigned>(kBackgroundColourCount));
            EXPECT_LE(p.layoutMode, 3);
        }
        for (const RecentBookEntry& e : s.recentBooks)
            EXPECT_LT(std::strlen(e.path), 256u);

        // Recomputes the page layout with the loaded values in force. Whatever the file held, a
        // page must have at least one line, and must not exceed the line table or the longest line
        // allowed.
        engine().viewWidth = 480;
        engine().viewHeight = 640;
        recomputeLayoutMetrics();
        EXPECT_GE(engine().pageMetrics.linesPerPage, 1);
        EXPECT_LE(engine().pageMetrics.linesPerPage, engine().lineTableCapacity);
        EXPECT_LE(engine().pageMetrics.charsPerLine, kMaxCharsPerLine);
    }
}

// The second argument asks for the window state to be stored. It is taken over only when that is
// requested and the window is not in the middle of a change: the first save fails the second
// condition, the next one the first, and the last meets both. All three saves succeed.
TEST_F(SettingsFileTest, WindowStateIsSavedOnlyWhenSettled)
{
    frontEndFake->fullScreen = true;
    frontEndFake->stateChanging = true;
    ASSERT_TRUE(saveSettings(false, true));
    EXPECT_EQ(engine().theSettings->fullScreen, 0);
    frontEndFake->stateChanging = false;
    ASSERT_TRUE(saveSettings(false, false));
    EXPECT_EQ(engine().theSettings->fullScreen, 0);
    ASSERT_TRUE(saveSettings(false, true));
    EXPECT_EQ(engine().theSettings->fullScreen, 1);
    EXPECT_EQ(readLe(&readFile()[10928], 4), 1u);
}

TEST_F(SettingsFileTest, SavingWithPositionStoresTheAutomaticBookmark)
{
    addRecentBook("/books/a.txt");
    // The position is stored in the entry this pointer names, so it must be set before a save with
    // position.
    engine().theViewState->currentBookEntry = &engine().theSettings->recentBooks[0];
    engine().theSettings->bookPosition[0] = 0;
    engine().theSettings->bookPosition[1] = 3;
    engine().theSettings->bookPosition[2] = 6000;
    ASSERT_TRUE(saveSettings(true, false));
    const Bytes file = readFile();
    // Slot 0 of the first entry starts at 660, so its node is at 664 and its offset at 668. The
    // check further down reads the offset of slot 2 at 692, where 0xFFFFFFFF is the -1 of an unset
    // slot.
    EXPECT_EQ(readLe(&file[392 + 268 + 4], 4), 3u);
    EXPECT_EQ(readLe(&file[392 + 268 + 8], 4), 6000u);
    // Bookmark slots that were never set stay empty.
    EXPECT_EQ(readLe(&file[392 + 268 + 24 + 8], 4), 0xFFFFFFFFu);
}

TEST_F(SettingsFileTest, FailedWriteIsReportedAndLeavesNoFile)
{
    struct Case {
        const char* name;
        std::function<void(EngineTestHome&)> prepare;
    } cases[] = {
        { "file name is a folder", [](EngineTestHome& h) { QDir().mkpath(h.settingsFile()); } },
        { "home folder missing", [](EngineTestHome& h) { h.setHome(h.root.path() + "/absent"); } },
    };
    for (const Case& c : cases) {
        // A home of its own for each case, so the folder made by the first cannot affect the
        // second.
        EngineTestHome caseHome;
        c.prepare(caseHome);
        frontEndFake->clear();
        // A save that fails must leave the stamp as it was. Otherwise the record would carry the
        // time of a save that did not happen, and reading a book's user data compares that stamp
        // with the automatic bookmark.
        const std::string savedAt = engine().theSettings->savedAt;
        EXPECT_FALSE(saveSettings(false, false)) << c.name;
        ASSERT_EQ(frontEndFake->warnings.size(), 1u) << c.name;
        EXPECT_EQ(frontEndFake->warnings[0].text, QString::fromUtf8("設定ファイルの書きこみに失敗しました。"))
            << c.name;
        EXPECT_EQ(engine().theSettings->savedAt, savedAt) << c.name;
        // No temporary file left behind.
        EXPECT_EQ(QDir(caseHome.homePath).entryList(QDir::Files | QDir::Hidden).size(), 0) << c.name;
    }
}

TEST_F(SettingsFileTest, ShortWriteKeepsThePreviousFile)
{
    ASSERT_TRUE(saveSettings(false, false));
    const Bytes before = readFile();

    // A file-size limit below the record makes the write come up short (EFBIG).
    bool saved1 = true;
    {
        // The limit holds only inside this block, so the result is kept in a variable and checked
        // after the limit is lifted. 1000 bytes is far less than the record needs.
        const testfiles::FileSizeLimit limit(1000);
        ASSERT_TRUE(limit.isSet());
        // Makes the new image differ from the saved one; with equal contents, the comparison below
        // could not tell whether the old file had been touched.
        engine().theSettings->layoutMode = 3;
        saved1 = saveSettings(false, false);
    }

    EXPECT_FALSE(saved1);
    EXPECT_TRUE(frontEndFake->sawWarning(QString::fromUtf8("設定ファイルの書きこみに失敗しました。")));
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(QDir(home->homePath).entryList(QDir::Files | QDir::Hidden), QStringList { "lumenReader" });
}

// Declining to save a book in error is not a write failure: the result is false, but no file
// appears and the user sees no warning.
TEST_F(SettingsFileTest, StructuredBookInErrorIsNotSaved)
{
    struct ErrorBook : StructuredServices {
        bool documentHasError() override { return true; }
    } book;
    setStructuredServices(&book);
    chooseBook(BookKind::Structured);
    EXPECT_FALSE(saveSettings(true, true));
    chooseBook(BookKind::PlainText);
    EXPECT_FALSE(QFileInfo::exists(home->settingsFile()));
    EXPECT_TRUE(frontEndFake->warnings.empty());
}

TEST_F(SettingsFileTest, StructuredBookValuesAreSwappedAroundTheWrite)
{
    struct Book : StructuredServices {
        // Records the calls in the order they arrive, because the order is what the test checks.
        std::vector<std::string> calls;
        void exitBookInfoView(int flag) override { calls.push_back("exit " + std::to_string(flag)); }
        void restoreUserDisplayAttributes(int) override { calls.push_back("restore"); }
        void applyEffectiveDisplayAttributes(int redraw) override
        {
            calls.push_back("apply " + std::to_string(redraw));
        }
        // The book's own files come last, after the display values have been put back. Returning
        // true here is needed for the save to report success.
        bool writeBookFiles() override
        {
            calls.push_back("book files");
            return true;
        }
    } book;
    setStructuredServices(&book);
    chooseBook(BookKind::Structured);
    // Puts the book-information view up, the state in which the save has to exchange display
    // values.
    engine().theViewState->bookInfoMode = 1;
    EXPECT_TRUE(saveSettings(false, true));
    chooseBook(BookKind::PlainText);
    // The book-information view's values are exchanged for the user's before the write and back
    // after it, so that the view goes on as it was.
    EXPECT_EQ(
        book.calls, (std::vector<std::string> { "exit 1", "restore", "apply 1", "exit 1", "book files" }));
}

// The low byte of the layout mode in the file.
constexpr std::size_t kLayoutModeByte = 384;

TEST_F(SettingsFileTest, FilePathIsHomeFollowedByTheFileName)
{
    EXPECT_EQ(QString::fromLocal8Bit(settingsFilePath()), home->settingsFile());
    // Without HOME the file goes to the account's home, never to the root folder.
    home->setHome(QString());
    // The expected folder comes from the system's account record, so it does not depend on the
    // HOME that was just removed.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(settingsFilePath().toStdString(), std::string(account->pw_dir) + "/lumenReader");
}

// A home folder of any length: the settings file read and written is the one in it, named whole.
// (Its path cut to 1,023 bytes named a file outside the home folder, which was read as the
// settings and replaced by them.) The longest path the system names is PATH_MAX - 1 bytes, and a
// save names its fresh file beside the file, 7 bytes longer; in a home folder too long for that,
// the start says so and no settings file is read or written.
// A settings file of other values lies where the cut path pointed.
TEST_F(SettingsFileTest, LongHomeKeepsTheSettingsFileInsideIt)
{
    const std::string base = home->root.path().toStdString() + "/deep";
    ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
    // The name begins with a slash, which counts towards the path; subtracting 1 takes off only
    // the terminator. On Linux, with PATH_MAX at 4096, the longest usable home is 4096 - 1 - 7 -
    // 12 = 4076 bytes, and one byte more must be refused.
    constexpr std::size_t kFileNameBytes = sizeof kSettingsFileName - 1;
    const struct {
        const char* name;
        std::size_t homeBytes;
        bool isUsable;
    } cases[] = {
        { "1,100 bytes", 1100, true },
        { "the longest", PATH_MAX - 1 - 7 - kFileNameBytes, true },
        { "one byte more", PATH_MAX - 7 - kFileNameBytes, false },
        { "far past the limit", 3 * PATH_MAX, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testfiles::DeepFolder folder(base, c.homeBytes);
        ASSERT_EQ(folder.path().size(), c.homeBytes);
        const std::string cut = (folder.path() + kSettingsFileName).substr(0, 1023);
        // If the cut fell right after a slash, the path would name a folder and no decoy file
        // could be created there.
        ASSERT_NE(cut.back(), '/');
        Bytes decoy = defaultImage();
        // Layout mode 3 is the decoy's mark: finding it in the settings after the start means the
        // wrong file was read.
        writeLe(decoy, static_cast<int>(kLayoutModeByte), 3, 4);
        {
            QFile file(QString::fromStdString(cut));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(reinterpret_cast<const char*>(decoy.data()), static_cast<qint64>(decoy.size()));
        }

        home->setHome(QString::fromStdString(folder.path()));
        frontEndFake->clear();
        ASSERT_TRUE(engineStart());
        EXPECT_NE(engine().theSettings->layoutMode, 3) << "the file outside the home folder was read";
        // A home path that is too long is reported by its own message and does not count as an
        // unreadable settings file.
        EXPECT_FALSE(settingsFileUnreadable());
        EXPECT_EQ(saveSettings(false, false), c.isUsable);
        if (c.isUsable) {
            EXPECT_TRUE(frontEndFake->warnings.empty());
        } else {
            // The one warning comes from the start. The save that follows fails silently, so the
            // user is not told the same thing twice.
            ASSERT_EQ(frontEndFake->warnings.size(), 1u) << "the save is not reported again";
            EXPECT_EQ(frontEndFake->warnings[0].text, eucToString(kEucHomePathTooLong));
        }
        struct stat info = {};
        // Looks the file up relative to the open folder, which works even where the full path is
        // too long to name. The + 1 skips the leading slash, since fstatat ignores the descriptor
        // when given an absolute path.
        const bool isWritten = ::fstatat(folder.descriptor(), kSettingsFileName + 1, &info, 0) == 0;
        EXPECT_EQ(isWritten, c.isUsable);
        if (isWritten) {
            EXPECT_EQ(info.st_size, kSettingsFileSize);
        }
        QFile file(QString::fromStdString(cut));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        EXPECT_TRUE(
            after == QByteArray(reinterpret_cast<const char*>(decoy.data()), static_cast<int>(decoy.size())))
            << "the file outside the home folder was written";
        file.close();
        ASSERT_TRUE(QFile::remove(QString::fromStdString(cut)));
    }
    // Points HOME back to the fixture's own folder, away from the last deep folder.
    home->setHome(home->homePath);
}

// A settings file that is there but cannot be read may still hold the recent books and
// bookmarks: the start warns, runs on the defaults, and nothing is written over it.
TEST_F(SettingsFileTest, UnreadableFileIsWarnedAboutAndLeftAlone)
{
    const QByteArray path = home->settingsFile().toLocal8Bit();
    struct Case {
        const char* name;
        // Returns 0 on success, as mkdir and mkfifo do, so the loop can assert it directly.
        std::function<int()> make;
        bool isFolder;
    } cases[] = {
        { "a folder in its place", [&] { return ::mkdir(path.constData(), 0700); }, true },
        // Opened as a file, it would block the start for ever.
        { "a FIFO in its place", [&] { return ::mkfifo(path.constData(), 0600); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.make(), 0);
        frontEndFake->clear();
        ASSERT_TRUE(engineStart());
        EXPECT_TRUE(settingsFileUnreadable());
        ASSERT_EQ(frontEndFake->warnings.size(), 1u);
        EXPECT_EQ(frontEndFake->warnings[0].text, eucToString(kEucSettingsUnreadable));
        // Asks for position and window state as well, to show that no combination of arguments
        // gets past the refusal. The warning count must stay at the one given by the start.
        EXPECT_FALSE(saveSettings(true, true));
        EXPECT_EQ(frontEndFake->warnings.size(), 1u) << "the failed save is not reported twice";
        struct stat info = {};
        // Looks at the entry without opening it, as opening the FIFO would block. An unchanged
        // type shows that no regular file was renamed over it.
        ASSERT_EQ(::lstat(path.constData(), &info), 0);
        EXPECT_EQ(S_ISDIR(info.st_mode), c.isFolder);
        EXPECT_EQ(S_ISFIFO(info.st_mode), !c.isFolder);
        // The System filter is needed for the FIFO to be listed at all. A single name also rules
        // out a leftover temporary file.
        EXPECT_EQ(QDir(home->homePath)
                      .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "lumenReader" });
        // remove deletes an empty folder as well as a FIFO, so one call clears the place for the
        // next case.
        ASSERT_EQ(::remove(path.constData()), 0);
    }
}

// A file its user may not read (mode 000) under a home folder he may write: the save used to
// rename a file of defaults over it. Run as an unprivileged user in a child process (the tests
// run as root, who reads any file).
TEST_F(SettingsFileTest, FileTheUserMayNotReadIsNotReplacedByDefaults)
{
    // The mark of the saved file. The child inherits this value in memory through fork, so its
    // start must also reset the record to defaults for the later check to pass.
    engine().theSettings->layoutMode = 3;
    ASSERT_TRUE(saveSettings(false, false));
    const Bytes before = readFile();
    const QByteArray path = home->settingsFile().toLocal8Bit();
    ASSERT_EQ(::chmod(path.constData(), 0), 0);
    // Lets the unprivileged child enter and write to the folders. Replacing a file by rename needs
    // write permission on the folder only, so the file's own mode would not prevent it.
    for (const QString& folder : { home->root.path(), home->homePath })
        ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0777), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The group goes first: after setuid the process no longer has the right to change it.
        // Exit code 77 tells the parent that the conditions could not be set up, and the test is
        // then skipped.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(77);
        // Confirms that the file really cannot be read by this user; if it can, the test would
        // prove nothing.
        if (std::FILE* readable = std::fopen(path.constData(), "rb")) {
            std::fclose(readable);
            ::_exit(77);
        }
        frontEndFake->clear();
        // Collects one bit for each failed check and passes them out as the exit status, so a
        // status of 10 means both the warning (2) and the save (8) went wrong. The child leaves
        // through _exit, which skips the exit handlers and buffered output inherited from the
        // parent.
        int failures = 0;
        if (!engineStart())
            failures |= 1;
        if (!settingsFileUnreadable() || !frontEndFake->sawWarning(eucToString(kEucSettingsUnreadable)))
            failures |= 2;
        if (engine().theSettings->layoutMode == 3)
            failures |= 4;
        if (saveSettings(true, true))
            failures |= 8;
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False if a signal ended the child, so a crash is not mistaken for a result.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 start, 2 warning, 4 file read, 8 saved";
    struct stat info = {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    // The mode is still 000 and the contents are unchanged, so the original file is in place and
    // not a new one under its name.
    EXPECT_EQ(info.st_mode & 07777, 0u);
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(
        QDir(home->homePath).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { "lumenReader" });
}

// A save cut short leaves its temporary file ("lumenReader.XXXXXX") beside the settings file;
// the next start removes it, and only what matches that pattern. Saves never name their file with
// six lower-case letters, so such a name ("lumenReader.zzzzzz", "lumenReader.backup") is the
// user's and stays.
TEST_F(SettingsFileTest, LeftoversOfAnInterruptedSaveAreRemovedAtStart)
{
    ASSERT_TRUE(saveSettings(false, false));
    // Six letters or digits after the dot, with at least one that is not a lower-case letter. The
    // names to keep each miss the pattern in one way: too short, too long, a hyphen, another base
    // name, or lower-case letters only.
    const QStringList leftovers { "lumenReader.Ab12Cd", "lumenReader.zz34zz" };
    const QStringList kept { "lumenReader.bak", "lumenReader.Ab12Cde", "lumenReader.Ab-2Cd", "notes.Ab12Cd",
        "lumenReader.zzzzzz" };
    for (const QString& name : leftovers + kept) {
        QFile file(home->homePath + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("partial");
    }
    ASSERT_TRUE(engineStart());
    QStringList expected = kept;
    expected << "lumenReader";
    // The folder is listed in name order, so the expected names must be sorted too before the two
    // lists are compared.
    expected.sort();
    EXPECT_EQ(QDir(home->homePath).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    EXPECT_FALSE(settingsFileUnreadable());
}

// Saving replaces the contents of the file a link points to (the link stays) and keeps the
// file's permission bits.
TEST_F(SettingsFileTest, SavingWritesThroughALinkAndKeepsTheMode)
{
    const QString elsewhere = home->root.path() + "/kept";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QByteArray target = (elsewhere + "/viewer.dat").toLocal8Bit();
    ASSERT_TRUE(saveSettings(false, false));
    // Moves the real file to another folder and puts a link in its old place, so the settings path
    // now leads to it only through the link.
    ASSERT_EQ(::rename(home->settingsFile().toLocal8Bit().constData(), target.constData()), 0);
    ASSERT_EQ(::chmod(target.constData(), 0600), 0);
    ASSERT_EQ(::symlink(target.constData(), home->settingsFile().toLocal8Bit().constData()), 0);

    ASSERT_TRUE(engineStart());
    engine().theSettings->layoutMode = 2;
    ASSERT_TRUE(saveSettings(false, false));
    struct stat info = {};
    // lstat describes the link itself, while the stat below follows it to the target. A save that
    // renamed its new file over the settings path would turn the link into a regular file.
    ASSERT_EQ(::lstat(home->settingsFile().toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(target.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(readFile()[kLayoutModeByte], 2);
    // The target's folder must hold nothing else, so no temporary file was left beside it.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList { "viewer.dat" });
}
