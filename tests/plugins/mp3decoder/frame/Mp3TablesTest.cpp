// Checks the transcribed Layer III tables: structural properties that any correct copy has, the
// check figures of the standard tables, and (when the plain-text copies of the standard's tables
// are at hand) entry-by-entry equality with them.
#include "Mp3Tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Directory of the plain-text standard tables: $LUMEN_MPEG_TABLE_DIR or the shared data folder.
std::string tableDir()
{
    const char* env = std::getenv("LUMEN_MPEG_TABLE_DIR");
    return env ? env : "/work/shared/data/mpeg-audio";
}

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

std::string bits(const mp3::HuffCode& c)
{
    std::string s;
    for (int b = c.length - 1; b >= 0; --b)
        s.push_back(((c.code >> b) & 1) ? '1' : '0');
    return s;
}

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

const mp3::HuffCode* codesOf(int table, int* count)
{
    if (table < 0) {
        *count = 16;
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
            kraft += std::ldexp(1.0, -codes[i].length);
            sum += codes[i].length;
            for (char c : bits(codes[i]))
                ones += c == '1';
            longest = std::max<int>(longest, codes[i].length);
            ASSERT_LT(codes[i].code, 1u << codes[i].length);
            for (int j = 0; j < i; ++j) { // no code is a prefix of another
                const std::string a = bits(codes[i]);
                const std::string b = bits(codes[j]);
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
    if (!readRows("huffman_tables.txt", dir))
        GTEST_SKIP() << "standard table text not found in " << tableDir();
    ASSERT_EQ(dir.size(), 32u);
    for (const auto& row : dir) {
        const int t = std::stoi(row[0]);
        const mp3::HuffTable& table = mp3::kHuffPairTables[t];
        EXPECT_EQ(table.xlen, std::stoi(row[1])) << t;
        EXPECT_EQ(table.ylen, std::stoi(row[2])) << t;
        EXPECT_EQ(table.linbits, std::stoi(row[3])) << t;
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
                index = std::stoi(r[0]) * 8 + std::stoi(r[1]) * 4 + std::stoi(r[2]) * 2 + std::stoi(r[3]);
                hlen = 4;
            } else {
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
    for (int row = 0; row < 6; ++row) {
        const int16_t* l = mp3::_ipp_pMP3SfbTableLong[row];
        const int16_t* s = mp3::_ipp_pMP3SfbTableShort[row];
        EXPECT_EQ(l[0], 0);
        EXPECT_EQ(l[22], 576);
        EXPECT_EQ(s[0], 0);
        EXPECT_EQ(s[13], 192);
        for (int b = 0; b < 22; ++b) {
            EXPECT_LT(l[b], l[b + 1]);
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
        EXPECT_EQ(mp3::kBitRateKbps[1][std::stoi(r[0])], std::stoi(r[1]));
        EXPECT_EQ(mp3::kBitRateKbps[0][std::stoi(r[0])], std::stoi(r[2]));
    }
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
    for (const auto& r : rows) {
        const int s = std::stoi(r[0]);
        for (int intensity = 0; intensity < 2; ++intensity) {
            const int value = intensity ? s / 2 : s;
            const mp3::LsfSlenRule* hit = nullptr;
            for (const mp3::LsfSlenRule& rule : mp3::kLsfSlenRules[intensity])
                if (value >= rule.first && value <= rule.last)
                    hit = &rule;
            const size_t base = intensity ? 7 : 1;
            if (!hit) {
                EXPECT_EQ(std::stoi(r[base]), -1) << s;
                continue;
            }
            int t = value - hit->first;
            int slen[4];
            for (int k = 3; k >= 0; --k) {
                slen[k] = hit->radix[k] ? t % hit->radix[k] : 0;
                if (hit->radix[k])
                    t /= hit->radix[k];
            }
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(slen[k], std::stoi(r[base + static_cast<size_t>(k)])) << s << " case " << intensity;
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
        dc += ((i / 64) % 2 ? -1 : 1) * static_cast<long long>(d[i]);
        sumSquares += std::pow(d[i] / 65536.0, 2);
        EXPECT_TRUE(i == 0 || d[i] != 0) << i;
    }
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(sum, 92686);
    EXPECT_EQ(sumAbs, 5574752);
    EXPECT_EQ(dc, 4194172);
    EXPECT_NEAR(sumSquares, 64.0000297, 1e-6);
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
    for (const auto& r : rows)
        EXPECT_NEAR(d[std::stoi(r[0])] / 65536.0, std::stod(r[1]), 0.6e-9) << r[0];
}

TEST(Mp3Tables, AliasCoefficientsMatchAndDeriveUnitPairs)
{
    const double ci[8] = { -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037 };
    const mp3::DerivedTables& t = mp3::derivedTables();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mp3::kAliasCiMicro[i], std::lround(ci[i] * 1e6));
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
    for (int n = 1; n < 8207; ++n) {
        const double v = std::ldexp(static_cast<double>(t.pow43Mantissa[n]), t.pow43Exponent[n] - 31);
        worst = std::max(worst, std::fabs(v / std::pow(n, 4.0 / 3.0) - 1));
    }
    EXPECT_LT(worst, 1e-9);
}

} // namespace
