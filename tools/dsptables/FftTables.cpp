// The transform tables from their formulas: quarter-period cosines, the MDCT rotations, the fixed
// split-radix twiddles (through the library's own twiddle rule, so that they match its setup
// records), the pair-reversal lists and the real-FFT split factors.
#include "TableSource.h"

#include "reader/dsp/fft/DspTwiddleRule.h"

#include <cmath>

namespace dsptables {

namespace {

using Values = std::vector<std::int64_t>;

const double kPi = std::acos(-1.0);

// A cosine of 1 becomes 16384, so every sine or cosine fits the 16-bit tables.
std::int64_t q14(double value)
{
    return std::lround(16384.0 * value);
}

// Holds period / 4 entries from angle 0. The quarter turn itself, where the cosine is 0, is left
// out: period 1024 gives indices 0..255.
Values quarterCos(int period)
{
    Values table;
    for (int i = 0; i < period / 4; ++i)
        table.push_back(q14(std::cos(2 * kPi * i / period)));
    return table;
}

// Even indices below n/2 by their order-bit reversal: pairs (j, r) with j < r, 0, the nonzero
// self-reversed ones from the largest down, 0.
Values pairReverse(int order)
{
    // For order 5, n = 32 and the list is 2, 8, 6, 12, 0, 14, 10, 4, 0: two swaps, then three
    // indices that stay in place.
    const int n = 1 << order;
    const auto reverse = [order](int j) {
        int r = 0;
        for (int b = 0; b < order; ++b)
            if (j & (1 << b))
                r |= 1 << (order - 1 - b);
        return r;
    };
    Values list;
    // An even j below n/2 has its lowest and highest bits clear, so its reversal is also even and
    // below n/2. Testing j < reverse(j) lists each swap once; listing it from both sides would
    // undo it.
    for (int j = 2; j < n / 2; j += 2) {
        if (j < reverse(j)) {
            list.push_back(j);
            list.push_back(reverse(j));
        }
    }
    list.push_back(0);
    // Index 0 is its own reversal too, but the loop stops before it, so a 0 in the list can only
    // be an end mark.
    for (int j = n / 2 - 2; j > 0; j -= 2)
        if (reverse(j) == j)
            list.push_back(j);
    list.push_back(0);
    return list;
}

// `const <type>* const <name>[count] = { ... };` with stem<2^i> for i in first..last, null
// elsewhere.
std::string pointerTable(
    const std::string& type, const std::string& name, int count, int first, int last, const std::string& stem)
{
    std::string text = "\nconst " + type + "* const " + name + "[" + std::to_string(count) + "] = {";
    for (int i = 0; i < count; ++i) {
        text += i % 4 == 0 ? "\n    " : " ";
        // The slot is the order i, while the array name carries the size 2^i: slot 5 of
        // fftPairReverseTable names pairReverseFor32. Each name in first..last must match an array
        // written earlier, or the generated source will not compile.
        text += (i >= first && i <= last ? stem + std::to_string(1 << i) : std::string("nullptr")) + ",";
    }
    return text + "\n};\n";
}

} // namespace

// The order of the appended text matters: the arrays go into an unnamed namespace first, and the
// pointer tables that name them follow. The order range of each loop must agree with the first and
// last passed to pointerTable below.
TableSource fftTables()
{
    std::string text = fileHeader("FftTables.cpp", "reader/dsp/fft/DspFftTables.h");
    const auto t16 = [&](const std::string& name, const Values& values) {
        text += tableText("std::int16_t", name, values);
    };
    const Values quarter1024 = quarterCos(1024);
    t16("quarterCosTable1024", quarter1024);
    t16("quarterCosTable4096", quarterCos(4096));

    text += "\nnamespace {\n";
    for (int order = 2; order <= 12; ++order) {
        const int big = 1 << order;
        Values c, s;
        for (int k = 0; k < big / 4; ++k) {
            // The angle is shifted by an eighth of a step, so no entry is exactly 0 or a quarter
            // turn. For size 4 the single angle is pi/16, giving 16069 and 3196.
            const double angle = 2 * kPi * (k + 0.125) / big;
            c.push_back(q14(std::cos(angle)));
            s.push_back(q14(std::sin(angle)));
        }
        t16("rotationCos" + std::to_string(big), c);
        t16("rotationSin" + std::to_string(big), s);
    }
    // The values go back to 16 bits because the twiddle rule takes the table in its stored form;
    // q14 keeps them within range.
    std::vector<std::int16_t> quarter(quarter1024.begin(), quarter1024.end());
    for (int order = 5; order <= 10; ++order) {
        const int n = 1 << order;
        // Three entries for n = 32 and 127 for n = 1024. The vectors are given this size
        // beforehand because the rule receives only bare pointers.
        const size_t count = static_cast<size_t>(n / 8 - 1);
        std::vector<std::int16_t> c1(count), s1(count), c3(count), s3(count);
        // The cosine table has 1024 steps to a turn, so 1024 / n of them make one step of an
        // n-point transform: 32 for n = 32. Beyond n = 1024 the quotient would be 0.
        dsp::fillSplitRadixTwiddles(quarter.data(), 1024 / n, n, c1.data(), s1.data(), c3.data(), s3.data());
        const std::string suffix = "For" + std::to_string(n);
        t16("twiddleCos" + suffix, Values(c1.begin(), c1.end()));
        t16("twiddleSin" + suffix, Values(s1.begin(), s1.end()));
        t16("twiddleCos3" + suffix, Values(c3.begin(), c3.end()));
        t16("twiddleSin3" + suffix, Values(s3.begin(), s3.end()));
        text += tableText("std::int32_t", "pairReverse" + suffix, pairReverse(order));
    }
    // These cover half a turn, not a quarter, so the second half of each cosine array is negative
    // or zero.
    for (int log2N = 7; log2N <= 10; ++log2N) {
        const int big = 1 << log2N;
        Values c, s;
        for (int k = 0; k < big / 2; ++k) {
            c.push_back(q14(std::cos(2 * kPi * k / big)));
            s.push_back(q14(std::sin(2 * kPi * k / big)));
        }
        t16("splitCos" + std::to_string(big), c);
        t16("splitSin" + std::to_string(big), s);
    }
    text += "\n} // namespace\n";

    // 13 slots let the order, up to 12, serve directly as the index; orders 0 and 1 are null.
    text += pointerTable("std::int16_t", "mdctRotationCos", 13, 2, 12, "rotationCos");
    text += pointerTable("std::int16_t", "mdctRotationSin", 13, 2, 12, "rotationSin");
    text += pointerTable("std::int32_t", "fftPairReverseTable", 11, 5, 10, "pairReverseFor");
    text += pointerTable("std::int16_t", "realFftSplitCos", 11, 7, 10, "splitCos");
    text += pointerTable("std::int16_t", "realFftSplitSin", 11, 7, 10, "splitSin");
    text += "\nconst DspFftTwiddles fftFixedTwiddles[11] = {";
    // Starts at order 5 like the twiddle loop above; the suffix must be built the same way there
    // and here for the names to match.
    for (int order = 0; order <= 10; ++order) {
        const std::string n = "For" + std::to_string(1 << order);
        text += "\n    ";
        text += order < 5
            ? std::string("{ nullptr, nullptr, nullptr, nullptr },")
            : "{ twiddleCos" + n + ", twiddleSin" + n + ", twiddleCos3" + n + ", twiddleSin3" + n + " },";
    }
    text += "\n};\n";
    text += fileFooter();
    return { "reader/dsp/fft/DspFftTables.cpp", text };
}

} // namespace dsptables
