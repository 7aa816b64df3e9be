// Derived tables of the Layer III decoder from closed formulas and from the standard's code
// tables, and the generated source that carries them into the decoder.
#include "writers/mp3tables/Mp3TableBuild.h"

#include "Mp3PowerLaw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace mp3gen {
namespace {

constexpr double kPi = 3.14159265358979323846;

int32_t roundQ(double v, int fractionBits)
{
    return static_cast<int32_t>(std::llround(std::ldexp(v, fractionBits)));
}

int maxCodeLength(const mp3::HuffCode* codes, int count)
{
    int longest = 0;
    for (int i = 0; i < count; ++i)
        longest = std::max<int>(longest, codes[i].length);
    return longest;
}

uint32_t pairLeaf(const mp3::HuffTable& table, int symbol, int length)
{
    const auto x = static_cast<uint32_t>(symbol / table.ylen);
    const auto y = static_cast<uint32_t>(symbol % table.ylen);
    const uint32_t withSigns = static_cast<uint32_t>(length) + (x != 0) + (y != 0);
    const uint32_t escapes = table.linbits ? uint32_t(x == 15) + uint32_t(y == 15) : 0;
    return (x << 4) | y | (static_cast<uint32_t>(length) << 8) | (withSigns << 13) | (escapes << 19);
}

// Writes `count` values, `perLine` to a line, each followed by a comma.
template <typename T> void writeValues(std::ostream& out, const T* values, size_t count, size_t perLine)
{
    for (size_t i = 0; i < count; ++i) {
        out << (i % perLine == 0 ? "    " : " ") << static_cast<long long>(values[i]) << ",";
        if (i % perLine == perLine - 1 || i + 1 == count)
            out << "\n";
    }
}

template <typename T, size_t N> void writeArray(std::ostream& out, const T (&values)[N], size_t perLine)
{
    out << "  {\n";
    writeValues(out, values, N, perLine);
    out << "  },\n";
}

template <typename T, size_t M, size_t N>
void writeArray(std::ostream& out, const T (&values)[M][N], size_t perLine)
{
    out << "  {\n";
    for (size_t i = 0; i < M; ++i) {
        out << "   {\n";
        writeValues(out, values[i], N, perLine);
        out << "   },\n";
    }
    out << "  },\n";
}

// The code table behind a table_select: the first select that uses its codes.
int codeTableOf(int select)
{
    for (int i = 0; i <= select; ++i)
        if (mp3::kHuffPairTables[i].codes == mp3::kHuffPairTables[select].codes)
            return i;
    return select;
}

} // namespace

std::unique_ptr<mp3::DerivedTables> buildDerivedTables()
{
    auto tables = std::make_unique<mp3::DerivedTables>();
    mp3::DerivedTables& t = *tables;
    t.pow43Mantissa[0] = 0;
    t.pow43Exponent[0] = 0;
    for (int n = 1; n < 8207; ++n) {
        const double v = std::pow(static_cast<double>(n), 4.0 / 3.0);
        int e = static_cast<int>(std::floor(std::log2(v)));
        double m = std::ldexp(v, 31 - e);
        if (m < 2147483648.0) {
            m *= 2;
            --e;
        }
        unsigned long long mi = static_cast<unsigned long long>(std::llround(m));
        if (mi >= (1ull << 32)) {
            mi >>= 1;
            ++e;
        }
        t.pow43Mantissa[n] = static_cast<uint32_t>(mi);
        t.pow43Exponent[n] = static_cast<int8_t>(e);
    }
    for (int r = 0; r < 4; ++r)
        t.pow2Quarter[r] = static_cast<uint32_t>(std::llround(std::ldexp(std::pow(2.0, r / 4.0), 31)));

    // Long windows by block type: 0 normal, 1 start, 2 (unused for long transforms), 3 stop.
    for (int type = 0; type < 4; ++type) {
        for (int i = 0; i < 36; ++i) {
            double w = std::sin(kPi / 36 * (i + 0.5));
            if (type == 1) {
                if (i >= 18 && i < 24)
                    w = 1.0;
                else if (i >= 24 && i < 30)
                    w = std::sin(kPi / 12 * (i - 18 + 0.5));
                else if (i >= 30)
                    w = 0.0;
            } else if (type == 3) {
                if (i < 6)
                    w = 0.0;
                else if (i < 12)
                    w = std::sin(kPi / 12 * (i - 6 + 0.5));
                else if (i < 18)
                    w = 1.0;
            }
            t.imdctWindow[type][i] = roundQ(w, 30);
        }
    }
    for (int row = 0; row < 18; ++row) {
        const int i = row < 9 ? row : row + 9;
        for (int k = 0; k < 18; ++k)
            t.imdctCosByInput[k][row] = roundQ(std::cos(kPi / 72 * (2 * i + 1 + 18) * (2 * k + 1)), 30);
    }
    for (int i = 0; i < 12; ++i) {
        const double w = std::sin(kPi / 12 * (i + 0.5));
        for (int k = 0; k < 6; ++k)
            t.imdctShort[i][k] = roundQ(w * std::cos(kPi / 24 * (2 * i + 1 + 6) * (2 * k + 1)), 30);
    }
    for (int i = 0; i < 8; ++i) {
        const double c = mp3::kAliasCiMicro[i] / 1e6;
        const double s = std::sqrt(1.0 + c * c);
        t.aliasCs[i] = roundQ(1.0 / s, 31);
        t.aliasCa[i] = roundQ(c / s, 31);
    }
    int at = 0;
    for (int n = 32; n > 1; n /= 2)
        for (int j = 1; j < n; j += 2)
            for (int k = 0; k < n / 2; ++k)
                t.synthCos[at++] = roundQ(std::cos(j * (2 * k + 1) * kPi / (2 * n)), 29);
    for (int p = 0; p < 7; ++p) {
        if (p == 6) {
            t.isRatioMpeg1[p][0] = 1 << 30;
            t.isRatioMpeg1[p][1] = 0;
            continue;
        }
        const double ratio = std::tan(p * kPi / 12);
        t.isRatioMpeg1[p][0] = roundQ(ratio / (1 + ratio), 30);
        t.isRatioMpeg1[p][1] = roundQ(1 / (1 + ratio), 30);
    }
    for (int k = 0; k < 32; ++k) {
        t.isRatioLsf[0][k] = roundQ(std::pow(2.0, -0.25 * k), 30);
        t.isRatioLsf[1][k] = roundQ(std::pow(2.0, -0.5 * k), 30);
    }
    return tables;
}

std::unique_ptr<mp3::SmallPowerTable> buildSmallPowers(const mp3::DerivedTables& derived)
{
    using mp3::SmallPowerTable;
    auto table = std::make_unique<SmallPowerTable>();
    for (int e = SmallPowerTable::kMinExponent; e <= SmallPowerTable::kMaxExponent; ++e)
        for (int m = 0; m < SmallPowerTable::kMagnitudes; ++m)
            table->value[e - SmallPowerTable::kMinExponent][m] = mp3::requantiseMagnitude(derived, m, e);
    return table;
}

std::unique_ptr<mp3::SimdLanes> buildSimdLanes(const mp3::DerivedTables& derived)
{
    auto lanes = std::make_unique<mp3::SimdLanes>();
    *lanes = mp3::SimdLanes {};
    for (int k = 0; k < 18; ++k)
        for (int row = 0; row < 18; ++row)
            lanes->imdctCos[k][row] = derived.imdctCosByInput[k][row];
    for (int type = 0; type < 4; ++type)
        for (int i = 0; i < 36; ++i)
            lanes->imdctWindow[type][i] = derived.imdctWindow[type][i];
    // synthCos holds each stage's odd outputs as [jj][k], stages of size 32, 16, 8, 4, 2 in turn.
    auto transpose = [&derived](int64_t* dst, int n, int offset) {
        const int half = n / 2;
        for (int jj = 0; jj < half; ++jj)
            for (int k = 0; k < half; ++k)
                dst[k * half + jj] = derived.synthCos[offset + jj * half + k];
    };
    transpose(lanes->synthStage32, 32, 0);
    transpose(lanes->synthStage16, 16, 256);
    transpose(lanes->synthStage8, 8, 320);
    for (int r = 0; r < 16; ++r)
        for (int h = 0; h < 2; ++h)
            for (int p = 0; p < 2; ++p)
                for (int l = 0; l < 8; ++l)
                    lanes->synthWindow[r][h][p][l] = mp3::kSynthWindow[32 * r + 16 * h + 2 * l + p];
    return lanes;
}

int pairFirstBits(const mp3::HuffTable& table)
{
    return std::min(maxCodeLength(table.codes, table.xlen * table.ylen), 10);
}

std::vector<uint32_t> buildPairLookup(const mp3::HuffTable& table, int firstBits)
{
    const int count = table.xlen * table.ylen;
    const int longest = maxCodeLength(table.codes, count);
    // Second-level width per first-level prefix: the longest code under it, less firstBits.
    std::vector<int> subBits(size_t(1) << firstBits, 0);
    for (int s = 0; s < count; ++s) {
        const int length = table.codes[s].length;
        if (length > firstBits) {
            const uint32_t prefix = table.codes[s].code >> (length - firstBits);
            subBits[prefix] = std::max(subBits[prefix], length - firstBits);
        }
    }
    std::vector<uint32_t> lookup(size_t(1) << firstBits, 0);
    std::vector<bool> filled(lookup.size(), false);
    for (size_t prefix = 0; prefix < subBits.size(); ++prefix) {
        if (subBits[prefix] == 0)
            continue;
        const size_t start = lookup.size();
        if (start > 0xFFFF || subBits[prefix] > 15)
            throw std::runtime_error("pair lookup too large for its link entries");
        lookup[prefix]
            = mp3::kHuffLink | static_cast<uint32_t>(start) | (static_cast<uint32_t>(subBits[prefix]) << 16);
        filled[prefix] = true;
        lookup.resize(start + (size_t(1) << subBits[prefix]), 0);
        filled.resize(lookup.size(), false);
    }
    for (int s = 0; s < count; ++s) {
        const int length = table.codes[s].length;
        const uint32_t code = table.codes[s].code;
        size_t first;
        size_t copies;
        if (length <= firstBits) {
            first = size_t(code) << (firstBits - length);
            copies = size_t(1) << (firstBits - length);
        } else {
            const uint32_t link = lookup[code >> (length - firstBits)];
            const int bits = static_cast<int>((link >> 16) & 15);
            const uint32_t rest = code & ((1u << (length - firstBits)) - 1);
            first = (link & 0xFFFF) + (size_t(rest) << (bits - (length - firstBits)));
            copies = size_t(1) << (bits - (length - firstBits));
        }
        for (size_t i = first; i < first + copies; ++i) {
            if (filled[i])
                throw std::runtime_error("codes overlap: not a prefix code");
            lookup[i] = pairLeaf(table, s, length);
            filled[i] = true;
        }
    }
    if (std::find(filled.begin(), filled.end(), false) != filled.end() || longest > 19)
        throw std::runtime_error("incomplete code table");
    return lookup;
}

std::vector<uint16_t> buildQuadLookup(int table)
{
    const mp3::HuffCode* codes = mp3::kHuffQuadTables[table & 1];
    constexpr int bits = mp3::kHuffQuadIndexBits;
    std::vector<uint16_t> lookup(size_t(1) << bits, 0);
    for (uint32_t index = 0; index < lookup.size(); ++index) {
        int symbol = -1;
        for (int s = 0; s < 16 && symbol < 0; ++s)
            if ((index >> (bits - codes[s].length)) == codes[s].code)
                symbol = s;
        if (symbol < 0)
            throw std::runtime_error("incomplete count-1 table");
        int at = codes[symbol].length;
        uint32_t packed = 0;
        for (int k = 0; k < 4; ++k) {
            if (!((symbol >> (3 - k)) & 1))
                continue;
            const bool negative = (index >> (bits - 1 - at)) & 1;
            ++at;
            packed |= (negative ? 3u : 1u) << (2 * k);
        }
        lookup[index] = static_cast<uint16_t>(packed | (static_cast<uint32_t>(at) << 8));
    }
    return lookup;
}

void writeTablesSource(std::ostream& out)
{
    const auto derived = buildDerivedTables();
    const auto small = buildSmallPowers(*derived);
    out << "// Generated by tools/mp3tablegen from the formulas in writers/mp3tables/Mp3TableBuild.cpp and "
           "the\n"
           "// code tables of Mp3HuffmanTables.cpp. Do not edit: run mp3tablegen to write it again.\n"
           "// clang-format off\n"
           "#include \"Mp3Tables.h\"\n\n"
           "namespace mp3 {\n\n";

    const mp3::DerivedTables& t = *derived;
    out << "const DerivedTables kDerivedTables = {\n";
    writeArray(out, t.pow43Mantissa, 8);
    writeArray(out, t.pow43Exponent, 16);
    writeArray(out, t.pow2Quarter, 4);
    writeArray(out, t.imdctCosByInput, 6);
    writeArray(out, t.imdctWindow, 6);
    writeArray(out, t.imdctShort, 6);
    writeArray(out, t.aliasCs, 8);
    writeArray(out, t.aliasCa, 8);
    writeArray(out, t.synthCos, 8);
    writeArray(out, t.isRatioMpeg1, 2);
    writeArray(out, t.isRatioLsf, 8);
    out << "};\n\n";

    const auto lanes = buildSimdLanes(t);
    out << "const SimdLanes kSimdLanes = {\n";
    writeArray(out, lanes->imdctCos, 6);
    writeArray(out, lanes->imdctWindow, 6);
    writeArray(out, lanes->synthStage32, 8);
    writeArray(out, lanes->synthStage16, 8);
    writeArray(out, lanes->synthStage8, 8);
    out << "  {\n";
    for (int r = 0; r < 16; ++r) {
        out << "   {\n";
        for (int h = 0; h < 2; ++h)
            writeArray(out, lanes->synthWindow[r][h], 8);
        out << "   },\n";
    }
    out << "  },\n";
    out << "};\n\n";

    out << "const SmallPowerTable kSmallPowers = {\n";
    writeArray(out, small->value, 8);
    out << "};\n\n";

    out << "namespace {\n\n";
    std::string selects[32];
    for (int select = 0; select < 32; ++select) {
        const mp3::HuffTable& table = mp3::kHuffPairTables[select];
        const int code = codeTableOf(select);
        char name[32];
        std::snprintf(name, sizeof name, "kPairLookup%02d", code);
        if (!table.codes) {
            selects[select] = "{ nullptr, 0, " + std::to_string(table.linbits) + " }";
            continue;
        }
        const int firstBits = pairFirstBits(table);
        selects[select] = std::string("{ ") + name + ", " + std::to_string(firstBits) + ", "
            + std::to_string(table.linbits) + " }";
        if (code != select)
            continue;
        const std::vector<uint32_t> lookup = buildPairLookup(table, firstBits);
        out << "const uint32_t " << name << "[" << lookup.size() << "] = {\n";
        writeValues(out, lookup.data(), lookup.size(), 8);
        out << "};\n\n";
    }
    out << "} // namespace\n\n";
    out << "const HuffPairLookup kHuffPairLookups[32] = {\n";
    for (int select = 0; select < 32; ++select)
        out << "    " << selects[select] << ",\n";
    out << "};\n\n";

    out << "const uint16_t kHuffQuadLookups[2][1 << kHuffQuadIndexBits] = {\n";
    for (int table = 0; table < 2; ++table) {
        const std::vector<uint16_t> lookup = buildQuadLookup(table);
        out << "  {\n";
        writeValues(out, lookup.data(), lookup.size(), 16);
        out << "  },\n";
    }
    out << "};\n\n";
    out << "} // namespace mp3\n";
}

} // namespace mp3gen
