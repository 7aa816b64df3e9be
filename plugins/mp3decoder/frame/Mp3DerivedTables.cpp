// Tables derived from closed formulas (powers, transform cosines and windows), computed once in
// double precision and rounded to the fixed-point formats the integer decoding path uses.
#include "Mp3Tables.h"

#include <cmath>

namespace mp3 {
namespace {

// Fills one shared set of fixed-point tables for dequantization, the inverse transforms, alias
// reduction, synthesis and intensity stereo. The first call of derivedTables() runs build() over
// the whole set, and later calls return the same object, read-only. Each table has its own number
// of fraction bits, which the integer code that multiplies by it must match.
constexpr double kPi = 3.14159265358979323846;

// The scaled result must fit 32 signed bits: 30 fraction bits leave room for 1.0, 31 do not.
int32_t roundQ(double v, int fractionBits)
{
    return static_cast<int32_t>(std::llround(std::ldexp(v, fractionBits)));
}

void build(DerivedTables& t)
{
    t.pow43Mantissa[0] = 0;
    t.pow43Exponent[0] = 0;
    for (int n = 1; n < 8207; ++n) {
        const double v = std::pow(static_cast<double>(n), 4.0 / 3.0);
        // The value is mantissa x 2^(exponent - 31) with the mantissa's top bit set: n = 8 gives
        // 16, stored as 2^31 with exponent 4.
        int e = static_cast<int>(std::floor(std::log2(v)));
        double m = std::ldexp(v, 31 - e);
        // log2 may round up to the next integer just below a power of two, which leaves the top
        // bit clear.
        if (m < 2147483648.0) {
            m *= 2;
            --e;
        }
        unsigned long long mi = static_cast<unsigned long long>(std::llround(m));
        // Rounding can carry to 2^32, which does not fit the 32-bit mantissa.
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
        // Only outputs 0 to 8 and 18 to 26 are stored. The others follow by symmetry: output 17 -
        // i is the negative of output i, and output 53 - i equals output i.
        const int i = row < 9 ? row : row + 9;
        for (int k = 0; k < 18; ++k)
            t.imdctCosByInput[k][row] = roundQ(std::cos(kPi / 72 * (2 * i + 1 + 18) * (2 * k + 1)), 30);
    }
    for (int i = 0; i < 12; ++i) {
        // The short window is multiplied into the cosines, so it must not be applied again.
        const double w = std::sin(kPi / 12 * (i + 0.5));
        for (int k = 0; k < 6; ++k)
            t.imdctShort[i][k] = roundQ(w * std::cos(kPi / 24 * (2 * i + 1 + 6) * (2 * k + 1)), 30);
    }
    for (int i = 0; i < 8; ++i) {
        const double c = kAliasCiMicro[i] / 1e6;
        const double s = std::sqrt(1.0 + c * c);
        t.aliasCs[i] = roundQ(1.0 / s, 31);
        t.aliasCa[i] = roundQ(c / s, 31);
    }
    // Odd cosine rows for sizes 32, 16, 8, 4 and 2, since the even rows of one size form the
    // transform of half that size. The 256 + 64 + 16 + 4 + 1 = 341 values lie end to end, so a
    // reader must keep this order.
    int at = 0;
    for (int n = 32; n > 1; n /= 2)
        for (int j = 1; j < n; j += 2)
            for (int k = 0; k < n / 2; ++k)
                t.synthCos[at++] = roundQ(std::cos(j * (2 * k + 1) * kPi / (2 * n)), 29);
    for (int p = 0; p < 7; ++p) {
        // The tangent has its pole here, so the limits 1 and 0 are set directly. Elsewhere the two
        // shares add up to 1: p = 3 gives one half each.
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
}

} // namespace

const DerivedTables& derivedTables()
{
    static const DerivedTables* tables = [] {
        // Static, so that the tables outlive the lambda and stay off the stack; the language makes
        // concurrent first callers wait until they are built.
        static DerivedTables t;
        build(t);
        return &t;
    }();
    return *tables;
}

} // namespace mp3
