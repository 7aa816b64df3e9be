// Checks the transcribed Layer III tables: structural properties that any correct copy has, the
// check figures of the standard tables, and (when the plain-text copies of the standard's tables
// are at hand) entry-by-entry equality with them; then the generated tables: equal to what their
// generator makes, and every standard code decoded through the Huffman lookups.
#include "Mp3Tables.h"
#include "writers/mp3tables/Mp3TableBuild.h"

#include "Mp3Primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Directory of the plain-text standard tables: $LUMEN_MPEG_TABLE_DIR or the shared data folder.
std::string tableDir()
{
    // getenv returns null only when the variable is unset, so a variable pointing at the wrong
    // folder is taken as it is. The checks against the text files then skip instead of falling
    // back to the default folder.
    const char* env = std::getenv("LUMEN_MPEG_TABLE_DIR");
    return env ? env : "/work/shared/data/mpeg-audio";
}

// Appends to rows without clearing them, so a caller that reuses one Rows object must clear it
// between files. False means only that the file could not be opened; a file holding nothing but
// comments gives true and no rows.
bool readRows(const std::string& name, Rows& rows)
{
    std::ifstream f(tableDir() + "/" + name);
    if (!f)
        return false;
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::vector<std::string> fields;
        std::string field;
        while (in >> field)
            fields.push_back(field);
        rows.push_back(fields);
    }
    return true;
}

// Writes the code as text with its first transmitted bit in front and keeps the leading zeros,
// which belong to the code: value 1 with length 3 becomes "001", not "1".
std::string bits(const mp3::HuffCode& c)
{
    std::string s;
    for (int b = c.length - 1; b >= 0; --b)
        s.push_back(((c.code >> b) & 1) ? '1' : '0');
    return s;
}

// One entry for each distinct code array. Selects that share an array and differ only in linbits
// are not repeated, which is why the list goes from 16 straight to 24.
struct CodeTableFigures {
    const char* file;
    int table; // table_select using it, or -1 / -2 for count1 A / B
    int rows;
    int sumLength;
    int ones;
    int maxLength;
};

// Check figures of the standard's code tables (rows, total code length, one bits, longest code).
const CodeTableFigures kFigures[] = {
    { "huffman_01.txt", 1, 4, 9, 3, 3 },
    { "huffman_02.txt", 2, 9, 37, 10, 6 },
    { "huffman_03.txt", 3, 9, 36, 10, 6 },
    { "huffman_05.txt", 5, 16, 91, 24, 8 },
    { "huffman_06.txt", 6, 16, 75, 24, 7 },
    { "huffman_07.txt", 7, 36, 267, 70, 10 },
    { "huffman_08.txt", 8, 36, 271, 68, 11 },
    { "huffman_09.txt", 9, 36, 229, 73, 9 },
    { "huffman_10.txt", 10, 64, 554, 153, 11 },
    { "huffman_11.txt", 11, 64, 507, 155, 11 },
    { "huffman_12.txt", 12, 64, 465, 154, 10 },
    { "huffman_13.txt", 13, 256, 3025, 797, 19 },
    { "huffman_15.txt", 15, 256, 2525, 858, 13 },
    { "huffman_16.txt", 16, 256, 2921, 1079, 17 },
    { "huffman_24.txt", 24, 256, 2348, 1043, 12 },
    { "huffman_count1_A.txt", -1, 16, 78, 26, 6 },
    { "huffman_count1_B.txt", -2, 16, 64, 32, 4 },
};

// Returns the code array for a table number of kFigures and stores its length in count. Pair codes
// lie at index x * ylen + y, so the length is xlen * ylen; the count1 arrays have 16 entries, one
// for each combination of four one-bit values.
const mp3::HuffCode* codesOf(int table, int* count)
{
    if (table < 0) {
        *count = 16;
        // Maps -1 to count1 table 0 (A) and -2 to count1 table 1 (B).
        return mp3::kHuffQuadTables[-table - 1];
    }
    *count = mp3::kHuffPairTables[table].xlen * mp3::kHuffPairTables[table].ylen;
    return mp3::kHuffPairTables[table].codes;
}

TEST(Mp3Tables, HuffmanCodesAreCompletePrefixCodesWithTheStandardFigures)
{
    for (const CodeTableFigures& f : kFigures) {
        SCOPED_TRACE(f.file);
        int count = 0;
        const mp3::HuffCode* codes = codesOf(f.table, &count);
        ASSERT_EQ(count, f.rows);
        double kraft = 0;
        int sum = 0, ones = 0, longest = 0;
        for (int i = 0; i < count; ++i) {
            // Each code of length n covers 2^-n of all bit strings. A total of exactly 1, with no
            // code a prefix of another, means every bit sequence leads to some code. For table 1
            // the four lengths must be 1, 2, 3 and 3: 1/2 + 1/4 + 1/8 + 1/8 = 1, and they add up
            // to the 9 in kFigures.
            kraft += std::ldexp(1.0, -codes[i].length);
            sum += codes[i].length;
            for (char c : bits(codes[i]))
                ones += c == '1';
            longest = std::max<int>(longest, codes[i].length);
            // The value must fit in its length. bits() would silently drop any higher bits, and
            // the prefix check below would then compare a code that is not the stored one.
            ASSERT_LT(codes[i].code, 1u << codes[i].length);
            for (int j = 0; j < i; ++j) { // no code is a prefix of another
                const std::string a = bits(codes[i]);
                const std::string b = bits(codes[j]);
                // substr stops at the end of the string, so both sides are cut to the shorter of
                // the two lengths. "01" against "0110" compares "01" with "01" and fails; two
                // identical codes fail too.
                ASSERT_NE(a.substr(0, b.size()), b.substr(0, a.size())) << i << " vs " << j;
            }
        }
        EXPECT_DOUBLE_EQ(kraft, 1.0);
        EXPECT_EQ(sum, f.sumLength);
        EXPECT_EQ(ones, f.ones);
        EXPECT_EQ(longest, f.maxLength);
    }
}

TEST(Mp3Tables, HuffmanDirectoryAndCodesMatchTheStandardText)
{
    Rows dir;
    // Only this first file decides whether the test is skipped. Once it is found, a missing code
    // file further down is a failure, so an incomplete folder does not pass unnoticed.
    if (!readRows("huffman_tables.txt", dir))
        GTEST_SKIP() << "standard table text not found in " << tableDir();
    ASSERT_EQ(dir.size(), 32u);
    for (const auto& row : dir) {
        const int t = std::stoi(row[0]);
        const mp3::HuffTable& table = mp3::kHuffPairTables[t];
        EXPECT_EQ(table.xlen, std::stoi(row[1])) << t;
        EXPECT_EQ(table.ylen, std::stoi(row[2])) << t;
        EXPECT_EQ(table.linbits, std::stoi(row[3])) << t;
        // The last column names the table whose codes this select uses. The pointers are compared,
        // not the contents: selects that share codes must refer to the same array, and a select
        // without codes must hold null.
        const int codeTable = std::stoi(row[4]);
        if (codeTable > 0)
            EXPECT_EQ(table.codes, mp3::kHuffPairTables[codeTable].codes) << t;
        else
            EXPECT_EQ(table.codes, nullptr) << t;
    }
    for (const CodeTableFigures& f : kFigures) {
        SCOPED_TRACE(f.file);
        Rows rows;
        ASSERT_TRUE(readRows(f.file, rows));
        int count = 0;
        const mp3::HuffCode* codes = codesOf(f.table, &count);
        ASSERT_EQ(static_cast<int>(rows.size()), count);
        for (const auto& r : rows) {
            int index;
            size_t hlen;
            if (f.table < 0) {
                // The four values are read as a binary number with the first as the highest bit: 1
                // 0 1 1 gives 8 + 2 + 1 = 11. The code length follows in column 4 and the code
                // itself in column 5.
                index = std::stoi(r[0]) * 8 + std::stoi(r[1]) * 4 + std::stoi(r[2]) * 2 + std::stoi(r[3]);
                hlen = 4;
            } else {
                // Same layout as in codesOf: with ylen 16, the pair x = 3, y = 5 is entry 53. Only
                // two value columns come first here, so the length is in column 2.
                index = std::stoi(r[0]) * mp3::kHuffPairTables[f.table].ylen + std::stoi(r[1]);
                hlen = 2;
            }
            EXPECT_EQ(codes[index].length, std::stoi(r[hlen]));
            EXPECT_EQ(bits(codes[index]), r[hlen + 1]);
        }
    }
}

TEST(Mp3Tables, BandBoundariesRiseToTheGranuleAndMatchTheStandard)
{
    // Rows 0 to 2 are the low sampling rates and rows 3 to 5 the MPEG-1 rates, in the order of
    // hzOfRow below. The 22 long bands span all 576 lines; the 13 short bands span 192 lines, one
    // of three windows.
    for (int row = 0; row < 6; ++row) {
        const int16_t* l = mp3::_ipp_pMP3SfbTableLong[row];
        const int16_t* s = mp3::_ipp_pMP3SfbTableShort[row];
        EXPECT_EQ(l[0], 0);
        EXPECT_EQ(l[22], 576);
        EXPECT_EQ(s[0], 0);
        EXPECT_EQ(s[13], 192);
        for (int b = 0; b < 22; ++b) {
            EXPECT_LT(l[b], l[b + 1]);
            // Big values are coded in pairs, and their regions end at band boundaries, so an odd
            // width would put a region boundary in the middle of a pair.
            EXPECT_EQ((l[b + 1] - l[b]) % 2, 0);
        }
        for (int b = 0; b < 13; ++b) {
            EXPECT_LT(s[b], s[b + 1]);
            EXPECT_EQ((s[b + 1] - s[b]) % 2, 0);
        }
        // Mixed blocks switch at line 36: after long band 8 (MPEG-1) or 6 (LSF), short band 3.
        EXPECT_EQ(l[row < 3 ? 6 : 8], 36);
        EXPECT_EQ(3 * s[3], 36);
    }
    EXPECT_EQ(mp3::_ipp_pMP3SfbTableLong[1][18], 332); // 24 kHz b18: the printed table's value

    // The text files name a row by its sampling rate, while the tables are indexed by position.
    // This order must stay that of the band tables, and each rate in the files must appear here.
    const int hzOfRow[6] = { 22050, 24000, 16000, 44100, 48000, 32000 };
    for (const char* file : { "sfb_long.txt", "sfb_short.txt" }) {
        Rows rows;
        if (!readRows(file, rows))
            GTEST_SKIP() << "standard table text not found";
        const bool isLong = std::string(file) == "sfb_long.txt";
        for (const auto& r : rows) {
            int row = 0;
            while (hzOfRow[row] != std::stoi(r[0]))
                ++row;
            // Column 0 holds the rate, so boundary b is in column b + 1.
            for (size_t i = 1; i < r.size(); ++i)
                EXPECT_EQ(
                    isLong ? mp3::_ipp_pMP3SfbTableLong[row][i - 1] : mp3::_ipp_pMP3SfbTableShort[row][i - 1],
                    std::stoi(r[i]))
                    << file << " " << r[0] << " b" << i - 1;
        }
    }
}

TEST(Mp3Tables, RatesFrameLengthsAndScaleFactorTablesMatchTheStandard)
{
    // A frame holds 1152 samples in MPEG-1 and 576 in LSF, that is 144 or 72 bytes for each bit
    // per second per hertz; the factor 1000 turns kbit/s into bit/s. The division must truncate:
    // 144000 * 128 / 44100 is 417.96 and gives 417. The padding byte is not included.
    for (int v = 0; v < 2; ++v)
        for (int s = 0; s < 3; ++s)
            for (int r = 0; r < 15; ++r)
                EXPECT_EQ(mp3::kFrameBytes[v][s][r],
                    (v ? 144000 : 72000) * mp3::kBitRateKbps[v][r] / mp3::kSamplingHz[v][s]);
    EXPECT_EQ(mp3::kFrameBytes[1][0][9], 417); // 128 kbit/s at 44.1 kHz
    EXPECT_EQ(mp3::kFrameBytes[0][0][8], 208); // 64 kbit/s at 22.05 kHz

    Rows rows;
    if (!readRows("bitrate_kbps.txt", rows))
        GTEST_SKIP() << "standard table text not found";
    for (const auto& r : rows) {
        // The files list MPEG-1 before LSF, but the tables have LSF at index 0 and MPEG-1 at index
        // 1, so the columns are read crosswise.
        EXPECT_EQ(mp3::kBitRateKbps[1][std::stoi(r[0])], std::stoi(r[1]));
        EXPECT_EQ(mp3::kBitRateKbps[0][std::stoi(r[0])], std::stoi(r[2]));
    }
    // readRows appends, so without this the rows of the previous file would be checked again as if
    // they belonged to the next one. The same holds for each clear below.
    rows.clear();
    ASSERT_TRUE(readRows("sampling_frequency_hz.txt", rows));
    for (const auto& r : rows) {
        EXPECT_EQ(mp3::kSamplingHz[1][std::stoi(r[0])], std::stoi(r[1]));
        EXPECT_EQ(mp3::kSamplingHz[0][std::stoi(r[0])], std::stoi(r[2]));
    }
    rows.clear();
    ASSERT_TRUE(readRows("slen_mpeg1.txt", rows));
    for (const auto& r : rows) {
        EXPECT_EQ(mp3::kSlenMpeg1[std::stoi(r[0])][0], std::stoi(r[1]));
        EXPECT_EQ(mp3::kSlenMpeg1[std::stoi(r[0])][1], std::stoi(r[2]));
    }
    rows.clear();
    ASSERT_TRUE(readRows("scfsi_bands.txt", rows));
    for (const auto& r : rows) {
        // The file gives the first and last band of each group, the table only the starts. A
        // group's last band plus one must therefore be the next entry, which also checks the
        // closing entry behind the last group.
        EXPECT_EQ(mp3::kScfsiBandStart[std::stoi(r[0])], std::stoi(r[1]));
        EXPECT_EQ(mp3::kScfsiBandStart[std::stoi(r[0]) + 1], std::stoi(r[2]) + 1);
    }
    rows.clear();
    ASSERT_TRUE(readRows("pretab.txt", rows));
    for (const auto& r : rows)
        EXPECT_EQ(mp3::kPretab[std::stoi(r[0])], std::stoi(r[1]));
    rows.clear();
    ASSERT_TRUE(readRows("lsf_nr_of_sfb.txt", rows));
    for (const auto& r : rows)
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(mp3::kLsfNrOfSfb[std::stoi(r[0])][std::stoi(r[1])][p], std::stoi(r[2 + p]));
}

// The range rules, expanded, must give every row of the 512-value table.
TEST(Mp3Tables, LsfSlenRulesReproduceTheExpandedTable)
{
    Rows rows;
    if (!readRows("lsf_slen_table.txt", rows))
        GTEST_SKIP() << "standard table text not found";
    ASSERT_EQ(rows.size(), 512u);
    // Each row holds one scalefac_compress value and its expansion for both cases: columns 1 to 4
    // are the lengths, 5 the preflag and 6 the table without intensity stereo; columns 7 to 10 are
    // the lengths and 11 the table with it.
    for (const auto& r : rows) {
        const int s = std::stoi(r[0]);
        for (int intensity = 0; intensity < 2; ++intensity) {
            // In the intensity case the lowest bit of the value does not take part in choosing the
            // lengths, so 400 and 401 both look up 200.
            const int value = intensity ? s / 2 : s;
            const mp3::LsfSlenRule* hit = nullptr;
            for (const mp3::LsfSlenRule& rule : mp3::kLsfSlenRules[intensity])
                if (value >= rule.first && value <= rule.last)
                    hit = &rule;
            const size_t base = intensity ? 7 : 1;
            if (!hit) {
                // A value that no rule covers is marked with -1 in the text, so a gap in the rules
                // is compared as well instead of being passed over.
                EXPECT_EQ(std::stoi(r[base]), -1) << s;
                continue;
            }
            // The offset within the rule's range is a mixed-radix number whose last digit is
            // slen[3], so the digits are taken from the back. With radices 5, 5, 4, 4 an offset of
            // 123 gives 3 (30 left), 2 (7 left), 2 (1 left) and 1: lengths 1, 2, 2, 3. A radix of
            // 0 gives length 0 and must not be divided by.
            int t = value - hit->first;
            int slen[4];
            for (int k = 3; k >= 0; --k) {
                slen[k] = hit->radix[k] ? t % hit->radix[k] : 0;
                if (hit->radix[k])
                    t /= hit->radix[k];
            }
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(slen[k], std::stoi(r[base + static_cast<size_t>(k)])) << s << " case " << intensity;
            // Only the case without intensity stereo has a preflag column to compare.
            if (intensity) {
                EXPECT_EQ(hit->table, std::stoi(r[11])) << s;
            } else {
                EXPECT_EQ(hit->preflag, std::stoi(r[5])) << s;
                EXPECT_EQ(hit->table, std::stoi(r[6])) << s;
            }
        }
    }
}

TEST(Mp3Tables, SynthesisWindowHasTheStandardSymmetryAndSums)
{
    const int32_t* d = mp3::kSynthWindow;
    long long sum = 0, sumAbs = 0, dc = 0;
    double sumSquares = 0;
    for (int i = 0; i < 512; ++i) {
        sum += d[i];
        sumAbs += std::llabs(d[i]);
        // The sign changes with each block of 64 entries: plus for 0 to 63, minus for 64 to 127,
        // and so on. A block copied with the wrong sign shifts this sum even if the sum of
        // magnitudes still agrees.
        dc += ((i / 64) % 2 ? -1 : 1) * static_cast<long long>(d[i]);
        sumSquares += std::pow(d[i] / 65536.0, 2);
        EXPECT_TRUE(i == 0 || d[i] != 0) << i;
    }
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(sum, 92686);
    EXPECT_EQ(sumAbs, 5574752);
    EXPECT_EQ(dc, 4194172);
    EXPECT_NEAR(sumSquares, 64.0000297, 1e-6);
    // The window mirrors around entry 256 with the sign reversed, except at the multiples of 64,
    // where the sign stays. So d[196] = 3776 requires d[316] = -3776. Entry 256 is its own mirror
    // image and is checked on its own below.
    for (int i = 1; i < 256; ++i) {
        const bool sameSign = i == 64 || i == 128 || i == 192;
        EXPECT_EQ(d[512 - i], sameSign ? d[i] : -d[i]) << i;
    }
    EXPECT_EQ(d[256], 75038);
    EXPECT_EQ(d[255], -74992);
    EXPECT_EQ(d[196], 3776);
    EXPECT_EQ(d[316], -3776);

    Rows rows;
    if (!readRows("synthesis_window_D.txt", rows))
        GTEST_SKIP() << "standard table text not found";
    // Entries are whole multiples of 1/65536, about 1.5e-5. The tolerance is far smaller than one
    // such step, so only the right integer passes, yet it leaves room for rounding in the ninth
    // decimal.
    for (const auto& r : rows)
        EXPECT_NEAR(d[std::stoi(r[0])] / 65536.0, std::stod(r[1]), 0.6e-9) << r[0];
}

TEST(Mp3Tables, AliasCoefficientsMatchAndDeriveUnitPairs)
{
    const double ci[8] = { -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037 };
    const mp3::DerivedTables& t = mp3::derivedTables();
    for (int i = 0; i < 8; ++i) {
        // The table holds millionths, so -0.0142 is stored as -14200. Rounding is needed because
        // the decimal fractions are not exact in binary.
        EXPECT_EQ(mp3::kAliasCiMicro[i], std::lround(ci[i] * 1e6));
        // Both coefficients are fractions scaled by 2^31. From c they follow as cs = 1 / sqrt(1 +
        // c * c) and ca = c * cs, so their squares add up to 1 and their quotient gives c back.
        // For c = -0.6 that is about 0.8575 and -0.5145.
        const double cs = t.aliasCs[i] / 2147483648.0;
        const double ca = t.aliasCa[i] / 2147483648.0;
        EXPECT_NEAR(cs * cs + ca * ca, 1.0, 1e-9);
        EXPECT_NEAR(ca / cs, ci[i], 1e-8);
    }
}

// Requantisation powers: every magnitude's table value against the formula.
TEST(Mp3Tables, PowerTableIsExactToThirtyBits)
{
    const mp3::DerivedTables& t = mp3::derivedTables();
    double worst = 0;
    // The largest magnitude is 15 plus a 13-bit escape of 8191, that is 8206. Zero is left out
    // because the relative error would divide by it.
    for (int n = 1; n < 8207; ++n) {
        // The stored value is mantissa * 2^(exponent - 31). For n = 8 the result must be 16, which
        // for example a mantissa of 2^30 with exponent 5 gives.
        const double v = std::ldexp(static_cast<double>(t.pow43Mantissa[n]), t.pow43Exponent[n] - 31);
        worst = std::max(worst, std::fabs(v / std::pow(n, 4.0 / 3.0) - 1));
    }
    EXPECT_LT(worst, 1e-9);
}

// The compiled tables are the generator's, and the checked-in source is what it writes now.
TEST(Mp3Tables, GeneratedTablesAreTheGeneratorsOutput)
{
    // The derived tables are built first because the small powers and the SIMD lanes are computed
    // from them. memcmp compares whole structures, so every byte has to agree, not just values
    // within a tolerance.
    const auto derived = mp3gen::buildDerivedTables();
    EXPECT_EQ(std::memcmp(derived.get(), &mp3::kDerivedTables, sizeof(mp3::DerivedTables)), 0);
    const auto small = mp3gen::buildSmallPowers(*derived);
    EXPECT_EQ(std::memcmp(small.get(), &mp3::kSmallPowers, sizeof(mp3::SmallPowerTable)), 0);
    const auto lanes = mp3gen::buildSimdLanes(*derived);
    EXPECT_EQ(std::memcmp(lanes.get(), &mp3::kSimdLanes, sizeof(mp3::SimdLanes)), 0);
    for (int select = 0; select < 32; ++select) {
        const mp3::HuffTable& table = mp3::kHuffPairTables[select];
        const mp3::HuffPairLookup& lookup = mp3::kHuffPairLookups[select];
        EXPECT_EQ(lookup.linbits, table.linbits) << select;
        if (!table.codes) {
            EXPECT_EQ(lookup.entries, nullptr) << select;
            continue;
        }
        // The lookup is rebuilt with the firstBits of the compiled table, so that width is taken
        // as given here. The comparison runs over the length of the rebuilt vector.
        const std::vector<uint32_t> built = mp3gen::buildPairLookup(table, lookup.firstBits);
        EXPECT_TRUE(std::equal(built.begin(), built.end(), lookup.entries)) << select;
    }
    for (int table = 0; table < 2; ++table) {
        const std::vector<uint16_t> built = mp3gen::buildQuadLookup(table);
        EXPECT_TRUE(std::equal(built.begin(), built.end(), mp3::kHuffQuadLookups[table])) << table;
    }

    // The comparisons in memory above need no source tree and have already run at this point; only
    // the comparison with the checked-in text is skipped.
    const char* source = std::getenv("LUMEN_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "LUMEN_SOURCE_DIR not set";
    std::ifstream file(
        std::string(source) + "/plugins/mp3decoder/frame/Mp3DerivedTables.cpp", std::ios::binary);
    ASSERT_TRUE(file) << "generated source not found";
    std::ostringstream checkedIn;
    checkedIn << file.rdbuf();
    std::ostringstream generated;
    mp3gen::writeTablesSource(generated);
    // Compared inside EXPECT_TRUE so that a difference prints the hint instead of both complete
    // source texts.
    EXPECT_TRUE(checkedIn.str() == generated.str()) << "run mp3tablegen to write Mp3DerivedTables.cpp again";
}

// Bits appended MSB first into a byte buffer.
struct BitWriter {
    // bytes always holds just enough bytes for the bits written, and the unused low bits of the
    // last byte are zero. Putting 5 in three bits into an empty writer gives the single byte 0xA0.
    std::vector<unsigned char> bytes;
    int bits = 0;
    void put(uint32_t value, int count)
    {
        for (int b = count - 1; b >= 0; --b) {
            // A fresh zero byte is added at each byte boundary, so only one bits have to be set
            // afterwards. A count of 0 writes nothing.
            if (bits % 8 == 0)
                bytes.push_back(0);
            if ((value >> b) & 1)
                bytes.back() = static_cast<unsigned char>(bytes.back() | (0x80 >> (bits % 8)));
            ++bits;
        }
    }
};

// What one decodeGranule call yields: the decoder's status, the signed quantised values, the index
// from which on the values are zero, and the number of bits taken from the input.
struct Decoded {
    int status;
    int32_t values[576];
    int bound;
    int usedBits;
};

// One granule's Huffman data through the decoder: `pairs` big-value pairs with table_select
// `select` in region 0, then count-1 quadruples with table `quadTable`, `bitsAvailable` bits.
Decoded decodeGranule(
    const BitWriter& w, int pairs, int select, int quadTable, int bitsAvailable, unsigned char after = 0xFF)
{
    // A header for MPEG-1 Layer III at 44.1 kHz; it selects the band table from which the decoder
    // takes its region boundaries.
    MP3FrameHeader h {};
    h.versionId = 1;
    h.layer = 1;
    h.samplingIndex = 0;
    MP3SideInfo si {};
    si.bigValues = pairs;
    // All three regions get the same table, so it does not matter where the region counts, set to
    // their largest values below, place the boundaries. With 288 pairs the data reaches past
    // region 0.
    si.tableSelect[0] = si.tableSelect[1] = si.tableSelect[2] = select;
    si.region0Count = 15;
    si.region1Count = 7;
    si.count1TableSelect = quadTable;
    // Decodes a copy, so the same writer can be used again with a different filler. The added
    // bytes also keep the start pointer valid when no bits were written at all.
    std::vector<unsigned char> bytes = w.bytes;
    bytes.resize(bytes.size() + 8, after); // what follows the granule's bytes must not matter
    Decoded d {};
    const unsigned char* p = bytes.data();
    int offset = 0;
    d.status = ippsHuffmanDecode_MP3_1u32s(&p, &offset, d.values, &d.bound, &si, &h, bitsAvailable);
    // The decoder moves the pointer over whole bytes and leaves the rest in offset: two bytes on
    // with offset 3 means 19 bits used.
    d.usedBits = static_cast<int>(p - bytes.data()) * 8 + offset;
    return d;
}

// Every code of the standard's text, with both signs and, in the tables with linbits, the
// largest and the smallest escape, decodes to its values and takes exactly its bits.
TEST(Mp3Tables, HuffmanLookupsDecodeEveryStandardCode)
{
    Rows dir;
    if (!readRows("huffman_tables.txt", dir))
        GTEST_SKIP() << "standard table text not found in " << tableDir();
    for (const auto& entry : dir) {
        const int select = std::stoi(entry[0]);
        const int linbits = std::stoi(entry[3]);
        const int codeTable = std::stoi(entry[4]);
        if (codeTable <= 0)
            continue;
        SCOPED_TRACE(select);
        char name[32];
        std::snprintf(name, sizeof name, "huffman_%02d.txt", codeTable);
        Rows rows;
        ASSERT_TRUE(readRows(name, rows));
        for (const auto& r : rows) {
            const int x = std::stoi(r[0]);
            const int y = std::stoi(r[1]);
            const std::string& code = r[3];
            // The two ends of the escape range: with 13 linbits a value of 15 becomes 15 or 8206.
            // Without linbits both entries are 0 and the same case simply runs twice.
            for (const uint32_t escape : { 0u, (1u << linbits) - 1 }) {
                for (const bool negative : { false, true }) {
                    BitWriter w;
                    for (char c : code)
                        w.put(c == '1', 1);
                    int wantX = x;
                    int wantY = y;
                    // The order of the bits matters: after the code come the linbits and sign of
                    // x, then the linbits and sign of y.
                    for (int* v : { &wantX, &wantY }) {
                        // 15 announces an escape only in tables with linbits; in the others it is
                        // an ordinary value.
                        if (linbits && *v == 15) {
                            w.put(escape, linbits);
                            *v += static_cast<int>(escape);
                        }
                        // A zero has no sign bit. The test comes after the escape has been added,
                        // as the sign follows the linbits.
                        if (*v) {
                            w.put(negative, 1);
                            *v = negative ? -*v : *v;
                        }
                    }
                    // Exactly the written bits are announced, so nothing is left over for a count1
                    // quadruple after the pair and usedBits must equal w.bits.
                    const Decoded d = decodeGranule(w, 1, select, 0, w.bits);
                    ASSERT_EQ(d.status, kMP3Ok) << code;
                    ASSERT_EQ(d.values[0], wantX) << code;
                    ASSERT_EQ(d.values[1], wantY) << code;
                    ASSERT_EQ(d.usedBits, w.bits) << code;
                }
            }
        }
    }
    for (const int table : { 0, 1 }) {
        Rows rows;
        ASSERT_TRUE(readRows(table ? "huffman_count1_B.txt" : "huffman_count1_A.txt", rows));
        for (const auto& r : rows) {
            for (const bool negative : { false, true }) {
                BitWriter w;
                for (char c : r[5])
                    w.put(c == '1', 1);
                int want[4];
                // Unlike with pairs there are no escapes: the signs of the nonzero values follow
                // the complete code in the order of the values. 1 0 1 1 takes three sign bits.
                for (int k = 0; k < 4; ++k) {
                    want[k] = std::stoi(r[static_cast<size_t>(k)]);
                    if (want[k]) {
                        w.put(negative, 1);
                        want[k] = negative ? -want[k] : want[k];
                    }
                }
                // With no big-value pairs the quadruple starts at values[0].
                const Decoded d = decodeGranule(w, 0, 0, table, w.bits);
                ASSERT_EQ(d.status, kMP3Ok);
                for (int k = 0; k < 4; ++k)
                    ASSERT_EQ(d.values[k], want[k]) << r[5];
                ASSERT_EQ(d.usedBits, w.bits);
            }
        }
    }
}

// Announced bits that end inside a code: the decoder says the bits ran out, takes no more bits
// than announced, and never looks at the bytes after the granule's last one.
TEST(Mp3Tables, HuffmanDataShorterThanAnnouncedEndsCleanly)
{
    // The fixed seed gives the same bits on each run, so a failure can be repeated.
    std::mt19937 rng(3);
    for (const int available : { 0, 1, 7, 13, 40, 333, 999 }) {
        SCOPED_TRACE(available);
        BitWriter w;
        for (int b = 0; b < available; ++b)
            w.put(rng() & 1, 1);
        for (const int select : { 1, 13, 24, 31 }) {
            // 288 pairs ask for all 576 values. The two runs differ only in the bytes behind the
            // data, so a difference in any result shows that the decoder let those bytes count.
            const Decoded zeros = decodeGranule(w, 288, select, 1, available, 0x00);
            const Decoded ones = decodeGranule(w, 288, select, 1, available, 0xFF);
            // A pair takes at least one bit. With 333 or 999 bits the outcome depends on the codes
            // met, so there only the agreement of the two runs is checked.
            if (available < 288) { // too few for 288 pairs of even the shortest codes
                EXPECT_EQ(zeros.status, kMP3OutOfBits) << select;
            }
            EXPECT_EQ(zeros.status, ones.status) << select;
            EXPECT_LE(zeros.usedBits, available) << select;
            EXPECT_EQ(zeros.bound, ones.bound) << select;
            EXPECT_EQ(zeros.usedBits, ones.usedBits) << select;
            EXPECT_EQ(std::memcmp(zeros.values, ones.values, sizeof zeros.values), 0) << select;
            // Even when decoding stops early, everything from bound on must be zero; if bound is
            // 576 the range is empty and the check holds.
            EXPECT_TRUE(std::all_of(
                zeros.values + zeros.bound, zeros.values + 576, [](int32_t v) { return v == 0; }));
        }
    }
}

} // namespace
