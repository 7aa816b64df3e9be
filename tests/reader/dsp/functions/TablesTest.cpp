// Every table equals its formula except the rows it is known to carry with other values.
#include "reader/dsp/functions/DspExpLogTables.h"
#include "reader/dsp/functions/DspSqrtTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

namespace {

using namespace dsp::tables;

// One row per table in the test below. The entry and the formula get the same zero-based array
// index, so a table whose first row stands for another number must shift it inside its formula:
// expIntUpTable uses i - 11, so index 0 is checked against the power -11.
struct TableRule {
    const char* name;
    // Widened to 64 bits so that tables of different element types can share one rule type and be
    // compared with the rounded formula without loss.
    std::function<std::int64_t(int)> entry; // the stored value at an index
    // The count of rows to compare. It is written by hand because the table reaches the rule as a
    // bare pointer; a number above the real length would read past the array, and a smaller one
    // would leave the last rows unchecked.
    int size;
    std::function<long double(int)> formula; // the exact value at an index
    // Most threshold tables use the floor: lnRoundThresholds row 1 is e^0.5 = 1.648..., kept as 1
    // where nearest would give 2. log10FloorThresholds can use nearest because its powers of ten
    // are whole, and nearest also absorbs a pow result that lands a hair below the whole number.
    bool roundDown; // floor instead of nearest
    // Indices whose stored value is known to differ from the rounded formula. The set says only
    // that they differ; the values themselves are pinned in the second test.
    std::set<int> exceptions;
};

// Wraps a table as a function of its index. The lambda keeps only the pointer, so the table must
// outlive the rule, and no bound is checked.
template <typename T> std::function<std::int64_t(int)> at(const T* table)
{
    return [table](int i) { return static_cast<std::int64_t>(table[i]); };
}

TEST(TablesTest, EveryTableFollowsItsFormulaButForItsListedRows)
{
    // The L suffix selects the long double overload, so the reference keeps whatever extra
    // precision the platform's long double offers when it is scaled by up to 2^43 or 2^44.
    const long double e = std::exp(1.0L);
    // ldexp makes the scale factors exact powers of two, so they add no rounding of their own.
    const auto pow2 = [](int n) { return std::ldexp(1.0L, n); };
    // The lambdas that capture by reference use e and pow2 above, so the rules must not leave this
    // function. The extra tables carry on where their main tables stop: expIntDownTable covers
    // powers 0 to 21 and its extra table starts at 22, while expIntUpTable covers -11 to 9 and its
    // extra table covers -16 to -12. Logarithm formulas return 0 at index 0 by a separate case,
    // since the logarithm of zero is minus infinity and could not be converted to an integer.
    const TableRule rules[] = {
        { "expIntDownTable", at(expIntDownTable), 22, [&](int n) { return pow2(21) * std::pow(e / 2, n); },
            false, {} },
        { "expIntDownExtraTable", at(expIntDownExtraTable), 42,
            [&](int n) { return pow2(21) * std::pow(e / 2, n + 22); }, false, {} },
        { "expIntUpTable", at(expIntUpTable), 21, [&](int i) { return pow2(27) * std::pow(e / 2, i - 11); },
            false, {} },
        { "expIntUpExtraTable", at(expIntUpExtraTable), 5,
            [&](int i) { return pow2(27) * std::pow(e / 2, i - 16); }, false, {} },
        { "expQ15FineTable", at(expQ15FineTable), 64,
            [&](int j) { return pow2(30) * std::exp((j - 32) / 32768.0L); }, false, {} },
        { "expQ15MidTable", at(expQ15MidTable), 64,
            [&](int j) { return pow2(30) * std::exp(32 * (j - 32) / 32768.0L); }, false, {} },
        { "expQ15CoarseTable", at(expQ15CoarseTable), 64,
            [&](int j) { return pow2(29) * std::exp(1024 * (j - 32) / 32768.0L); }, false, {} },
        { "lnRoundThresholds", at(lnRoundThresholds), 16,
            [](int k) { return k == 0 ? 0 : std::exp(k - 0.5L); }, true, {} },
        { "lnFloorThresholds", at(lnFloorThresholds), 16,
            [](int k) { return k == 0 ? 0 : std::exp(static_cast<long double>(k)); }, true, {} },
        { "lnSmallTable", at(lnSmallTable), 128,
            [&](int x) { return x < 2 ? 0 : pow2(28) * std::log(static_cast<long double>(x)); }, false,
            { 14, 16, 17, 57 } },
        { "lnMantissaTable", at(lnMantissaTable), 128,
            [&](int i) { return pow2(27) * std::log((128 + i) / 256.0L); }, false, { 6, 78, 95, 124 } },
        { "lnSlopeTable", at(lnSlopeTable), 128,
            [&](int i) { return pow2(43) / ((128.0L + i) * (128.0L + i)); }, false, { 84 } },
        { "lnQ15RoundThresholds", at(lnQ15RoundThresholds), 16,
            [](int k) { return 32768 * std::exp(k - 15.5L); }, true, {} },
        { "lnQ15FloorThresholds", at(lnQ15FloorThresholds), 16,
            [](int k) { return 32768 * std::exp(k - 15.0L); }, true, {} },
        { "lnQ15SmallTable", at(lnQ15SmallTable), 128,
            [&](int x) { return x == 0 ? 0 : pow2(25) * std::log(x / 32768.0L); }, false, {} },
        { "log10RoundThresholds", at(log10RoundThresholds), 8,
            [](int k) { return std::pow(10.0L, k - 0.5L); }, true, {} },
        { "log10FloorThresholds", at(log10FloorThresholds), 8,
            [](int k) { return std::pow(10.0L, static_cast<long double>(k)); }, false, {} },
        { "log10SmallTable", at(log10SmallTable), 128,
            [&](int x) { return x < 2 ? 0 : pow2(28) * std::log10(static_cast<long double>(x)); }, false,
            {} },
        { "log10MantissaTable", at(log10MantissaTable), 128,
            [&](int i) { return pow2(28) * std::log10((128 + i) / 256.0L); }, false, {} },
        { "log10SlopeTable", at(log10SlopeTable), 128,
            [&](int i) { return pow2(44) / std::log(10.0L) / ((128.0L + i) * (128.0L + i)); }, false, {} },
        { "log10Q15RoundThresholds", at(log10Q15RoundThresholds), 8,
            [](int k) { return 32768 * std::pow(10.0L, k - 7.5L); }, true, {} },
        { "log10Q15FloorThresholds", at(log10Q15FloorThresholds), 8,
            [](int k) { return 32768 * std::pow(10.0L, k - 7.0L); }, true, {} },
        { "log10Q15SmallTable", at(log10Q15SmallTable), 128,
            [&](int x) { return x == 0 ? 0 : pow2(25) * std::log10(x / 32768.0L); }, false, {} },
        { "sqrtRoundTable", at(sqrtRoundTable), 257,
            [](int i) -> long double { return i == 0  ? -1
                                           : i == 256 ? 0
                                                      : i * (i - 1); }, false, {} },
        { "sqrtFloorTable", at(sqrtFloorTable), 257,
            [](int i) -> long double { return i == 256 ? 0 : i * i; }, false, {} },
        { "sqrtSmallTable", at(sqrtSmallTable), 128,
            [&](int i) { return pow2(27) * std::sqrt(static_cast<long double>(i)); }, false, {} },
        { "sqrtQ15SmallTable", at(sqrtQ15SmallTable), 128,
            [&](int i) { return pow2(27) * std::sqrt(i / 32768.0L); }, true, {} },
        { "sqrtInverseSquareTable", at(sqrtInverseSquareTable), 128,
            [&](int j) { return pow2(30) * 16384.0L / ((128.0L + j) * (128.0L + j)); }, false, {} },
        { "sqrtRootHalfTable", at(sqrtRootHalfTable), 128,
            [&](int j) { return pow2(30) * std::sqrt((128 + j) / 256.0L); }, false, {} },
        { "sqrtRootWholeTable", at(sqrtRootWholeTable), 128,
            [&](int j) { return pow2(30) * std::sqrt((128 + j) / 128.0L); }, false, {} },
    };
    for (const TableRule& rule : rules) {
        // Differences are gathered instead of failing at the first one, so a broken table reports
        // its whole set of wrong rows in one message.
        std::set<int> differing;
        for (int i = 0; i < rule.size; ++i) {
            const long double exact = rule.formula(i);
            // The rounding has to happen before the cast, because a cast drops the fraction. Row 0
            // of lnMantissaTable is 2^27 ln(1/2) = -93032639.74, which rounds to the stored
            // -93032640 but would be cut to -93032639.
            const auto expected
                = static_cast<std::int64_t>(rule.roundDown ? std::floor(exact) : std::round(exact));
            if (rule.entry(i) != expected)
                differing.insert(i);
        }
        // The sets must be equal, so the check works in both directions: an unlisted row that
        // differs fails, and so does a listed row that has come to match its formula. Changing a
        // listed row to the formula's value therefore also needs its index removed from the rule.
        EXPECT_EQ(differing, rule.exceptions) << rule.name;
    }
}

// Pins literal values, which the formula test cannot do for the excepted rows. For example 2^28 ln
// 16 is 744261117.95, so the formula expects 744261118, while the table holds 744261117. The other
// samples give a check that does not depend on the math library.
TEST(TablesTest, KeptRowsAndSampleEntries)
{
    const struct {
        // The label names the row by its meaning, which is not always the array index:
        // "expIntUpTable -11" reads index 0 and "expIntUpTable 9" reads index 20.
        const char* name;
        std::int64_t value;
        std::int64_t expected;
    } rows[] = {
        { "lnSmallTable 14", lnSmallTable[14], 708416557 },
        { "lnSmallTable 16", lnSmallTable[16], 744261117 },
        { "lnSmallTable 17", lnSmallTable[17], 760534915 },
        { "lnSmallTable 57", lnSmallTable[57], 1085298318 },
        { "lnMantissaTable 0", lnMantissaTable[0], -93032640 },
        { "lnMantissaTable 6", lnMantissaTable[6], -86884189 },
        { "lnMantissaTable 78", lnMantissaTable[78], -29165683 },
        { "lnMantissaTable 95", lnMantissaTable[95], -18522809 },
        { "lnMantissaTable 124", lnMantissaTable[124], -2113707 },
        { "lnSlopeTable 0", lnSlopeTable[0], 536870912 },
        { "lnSlopeTable 84", lnSlopeTable[84], 195712286 },
        { "expIntDownTable 10", expIntDownTable[10], 45110202 },
        { "expIntDownTable 21", expIntDownTable[21], 1318815734 },
        { "expIntUpTable -11", expIntUpTable[0], 4590929 },
        { "expIntUpTable 9", expIntUpTable[20], 2124174833 },
        { "expQ15FineTable 0", expQ15FineTable[0], 1072693760 },
        { "expQ15FineTable 63", expQ15FineTable[63], 1074758113 },
        { "expQ15MidTable 0", expQ15MidTable[0], 1040706261 },
        { "expQ15MidTable 63", expQ15MidTable[63], 1106744715 },
        { "expQ15CoarseTable 0", expQ15CoarseTable[0], 197503771 },
        { "expQ15CoarseTable 63", expQ15CoarseTable[63], 1414466459 },
        { "lnRoundThresholds 15", lnRoundThresholds[15], 1982759 },
        { "lnFloorThresholds 15", lnFloorThresholds[15], 3269017 },
        { "lnQ15RoundThresholds 15", lnQ15RoundThresholds[15], 19874 },
        { "lnQ15FloorThresholds 15", lnQ15FloorThresholds[15], 32768 },
        { "lnQ15SmallTable 1", lnQ15SmallTable[1], -348872399 },
        { "log10RoundThresholds 7", log10RoundThresholds[7], 3162277 },
        { "log10SmallTable 2", log10SmallTable[2], 80807124 },
        { "log10MantissaTable 0", log10MantissaTable[0], -80807124 },
        { "log10SlopeTable 0", log10SlopeTable[0], 466320149 },
        { "log10Q15RoundThresholds 7", log10Q15RoundThresholds[7], 10362 },
        { "log10Q15FloorThresholds 3", log10Q15FloorThresholds[3], 3 },
        { "log10Q15SmallTable 1", log10Q15SmallTable[1], -151513358 },
        { "sqrtRoundTable 255", sqrtRoundTable[255], 64770 },
        { "sqrtFloorTable 255", sqrtFloorTable[255], 65025 },
        { "sqrtSmallTable 1", sqrtSmallTable[1], 134217728 },
        { "sqrtQ15SmallTable 1", sqrtQ15SmallTable[1], 741455 },
        { "sqrtQ15SmallTable 2", sqrtQ15SmallTable[2], 1048576 },
        { "sqrtInverseSquareTable 0", sqrtInverseSquareTable[0], 1073741824 },
        { "sqrtRootHalfTable 0", sqrtRootHalfTable[0], 759250125 },
        { "sqrtRootWholeTable 0", sqrtRootWholeTable[0], 1073741824 },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.name;
}

} // namespace
