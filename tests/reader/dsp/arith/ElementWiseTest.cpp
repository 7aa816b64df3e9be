// Every add, subtract and multiply member against the exact model of its rule: operands at the
// limits and random, the scale factors the families fix, lengths 1 to 9 and a long run, nothing
// written past the length or for a length below 1, and in-place members equal to their
// out-of-place twins. Named rows hold the values that pin each rounding constant and saturation.
#include "ElementWiseHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace dsptest {
namespace {

// Joins the three families into one table by value. Callers that keep references to single members
// must hold on to the returned vector.
std::vector<Member> allMembers()
{
    std::vector<Member> all;
    for (auto family : { addMembers, subMembers, mulMembers }) {
        auto members = family();
        all.insert(all.end(), members.begin(), members.end());
    }
    return all;
}

// Returns the limits of the element type, values around the points where sums and products start
// to overflow, and twelve random ones. For 16 bits, 181 squared is 32761 and still fits while 182
// squared is 33124 and does not; 16384 doubled is the first value past the top.
Values operandValues(int bits)
{
    Values values = bits == 32 ? Values { INT32_MIN, INT32_MIN + 1, -(1LL << 30), -(1LL << 30) - 1, -65536,
        -3, -1, 0, 1, 3, 65536, (1LL << 30) - 1, 1LL << 30, INT32_MAX - 1, INT32_MAX }
                               : Values { -32768, -32767, -16385, -16384, -256, -3, -2, -1, 0, 1, 2, 3, 181,
                                     182, 16383, 16384, 32766, 32767 };
    // Seeding with the element size gives each width its own random operands, the same on each
    // run.
    std::mt19937 random(bits);
    for (int i = 0; i < 12; ++i) {
        // Going through a signed 32-bit type first lets the upper half of the random range become
        // negative operands.
        const auto value = static_cast<std::int64_t>(static_cast<std::int32_t>(random()));
        // The shift cycles through three magnitudes: 32, 24 and 16 significant bits for 32-bit
        // members, and 16, 12 and 8 for 16-bit ones. Each value therefore fits its element type.
        values.push_back(bits == 32 ? value >> (i % 3 * 8) : value >> (16 + i % 3 * 4));
    }
    return values;
}

// Members without a scale argument get the single factor 0, so the model only saturates their
// exact value. The others cover no scaling, small steps and both sides of 16.
std::vector<int> scaleFactors(const Member& member)
{
    if (!member.scaled)
        return { 0 };
    if (member.bits == 32)
        return { -31, -17, -16, -15, -2, -1, 0, 1, 2, 15, 16, 31 };
    // Shifting a 16-bit sum down by 32 leaves only its sign: -3 becomes -1 and 3 becomes 0.
    return { -17, -16, -15, -2, -1, 0, 1, 2, 15, 16, 31, 32 };
}

// Applies the member's exact rule and then the common scaling model to each element. A length
// below 1 gives an empty result.
Values expectedOf(const Member& member, const Call& call)
{
    Values expected;
    for (int i = 0; i < call.length; ++i) {
        // Constant shapes pass the constant as the first operand and the array element as the
        // second, the order the rules in the member table are written for.
        const bool constantShape = member.shape == Shape::Constant || member.shape == Shape::ConstantInPlace;
        const Wide exact = constantShape
            ? member.exact(call.constant, call.first[static_cast<size_t>(i)])
            : member.exact(call.first[static_cast<size_t>(i)], call.second[static_cast<size_t>(i)]);
        expected.push_back(modelScale(exact, call.scale, member.bits, member.rounding));
    }
    return expected;
}

// Runs one call and checks status, elements and guard. A failed assertion leaves only this helper,
// so the calling test goes on with its next call.
void expectModel(const Member& member, const Call& call, const std::string& what)
{
    constexpr int kGuard = 3;
    // A start value other than 0 makes sure the success status really came from the member.
    int status = -99;
    const Values out = member.run(call, kGuard, status);
    ASSERT_EQ(status, 0) << member.name << what;
    const Values expected = expectedOf(member, call);
    for (int i = 0; i < call.length; ++i)
        ASSERT_EQ(out[static_cast<size_t>(i)], expected[static_cast<size_t>(i)])
            << member.name << what << " element " << i << " of " << call.first[static_cast<size_t>(i)] << ", "
            << (call.second.empty() ? call.constant : call.second[static_cast<size_t>(i)]);
    // The elements after the length must still hold the filler, which catches a member that writes
    // whole groups past its end.
    for (int i = 0; i < kGuard; ++i)
        ASSERT_EQ(out[static_cast<size_t>(call.length + i)], kUntouched)
            << member.name << what << " wrote past the end";
}

// Each member meets every pair of operand values in one long array, at each of its scale factors,
// and then short pieces of that array. Constant members repeat the long run with every operand
// value as the constant.
TEST(ElementWiseTest, EveryMemberEqualsItsModelOverLimitsAndRandomOperands)
{
    for (const Member& member : allMembers()) {
        const Values values = operandValues(member.bits);
        Call all;
        for (const std::int64_t a : values)
            for (const std::int64_t b : values) {
                all.first.push_back(a);
                all.second.push_back(b);
            }
        // The array holds the square of the operand count: 27 values give 729 pairs for 32 bits
        // and 30 values give 900 for 16 bits.
        all.length = static_cast<int>(all.first.size());
        const bool constantShape = member.shape == Shape::Constant || member.shape == Shape::ConstantInPlace;
        for (const int scale : scaleFactors(member)) {
            // The same call is reused for all factors; only the scale and, for constant members,
            // the constant change between runs.
            all.scale = scale;
            const std::string what = " S " + std::to_string(scale);
            if (constantShape) {
                for (const std::int64_t c : values) {
                    all.constant = c;
                    expectModel(member, all, what + " c " + std::to_string(c));
                }
            } else {
                expectModel(member, all, what);
            }
            // Every remainder of a group of four, at varying offsets into the operands.
            for (int length = 1; length <= 9; ++length) {
                Call part;
                part.scale = scale;
                part.length = length;
                // Varies the constant along with the length, picking values 1 to 9 of the operand
                // list. Array members ignore it.
                part.constant = values[static_cast<size_t>(length) % values.size()];
                // The last piece, with length 9, begins at 333 and ends before 342, well inside
                // the 729 pairs of the smaller array. A shorter operand list would have to keep
                // this bound.
                const auto start = static_cast<std::ptrdiff_t>(length * 37);
                part.first.assign(all.first.begin() + start, all.first.begin() + start + length);
                part.second.assign(all.second.begin() + start, all.second.begin() + start + length);
                expectModel(member, part, what + " length " + std::to_string(length));
            }
        }
    }
}

TEST(ElementWiseTest, LengthBelowOneWritesNothing)
{
    for (const Member& member : allMembers()) {
        for (const int length : { 0, -5 }) {
            Call call;
            call.length = length;
            call.constant = 7;
            // The operands are present although the length forbids using them, so a member that
            // ignored the length would have something to compute and write.
            call.first = { 1, 2, 3 };
            call.second = { 4, 5, 6 };
            int status = -99;
            // With a guard of 3 and no elements, the whole output consists of guard, and each of
            // its values must still be the filler.
            const Values out = member.run(call, 3, status);
            EXPECT_EQ(status, 0) << member.name;
            for (const std::int64_t value : out)
                EXPECT_EQ(value, kUntouched) << member.name << " length " << length;
        }
    }
}

// Finds a member by the name its table row was spelled with. The result refers into the given
// vector, which must outlive it. An unknown name throws, so a misspelled row stops the test
// instead of being passed over.
const Member& find(const std::vector<Member>& members, const std::string& name)
{
    for (const Member& member : members)
        if (name == member.name)
            return member;
    throw std::runtime_error("no member " + name);
}

// Gives an in-place member and its twin the same operands and expects equal arrays. This compares
// the two directly, without the model.
TEST(ElementWiseTest, InPlaceMembersEqualTheirOutOfPlaceTwins)
{
    // Kept in a local vector because find returns references into it.
    const auto members = allMembers();
    // In-place member, out-of-place twin, and whether the twin takes the two arrays swapped.
    const struct {
        const char* inPlace;
        const char* twin;
        // Set for the in-place differences that compute second minus first, while the two-array
        // twin computes first minus second. Constant members need no swap, because both shapes
        // read their elements from the first array.
        bool swap;
    } twins[] = {
        { "dspAdd_32s_InPlace_Scaled", "dspAdd_32s_Scaled", false },
        { "dspAddConst_32s_InPlace_Scaled", "dspAddConst_32s_Scaled", false },
        { "dspAdd_16s_InPlace_Scaled", "dspAdd_16s_Scaled", false },
        { "dspAddConst_16s_InPlace_Scaled", "dspAddConst_16s_Scaled", false },
        { "dspSub_32s_InPlace_Scaled", "dspSub_32s_Scaled", true },
        { "dspSubFrom_32s_InPlace_Scaled", "dspSub_32s_Scaled", false },
        { "dspSubConst_32s_InPlace_Scaled", "dspSubConst_32s_Scaled", false },
        { "dspSub_16s_InPlace_Scaled", "dspSub_16s_Scaled", true },
        { "dspSubFrom_16s_InPlace_Scaled", "dspSub_16s_Scaled", false },
        { "dspSubConst_16s_InPlace_Scaled", "dspSubConst_16s_Scaled", false },
        { "dspMul_32s_InPlace_Scaled", "dspMul_32s_Scaled", false },
        { "dspMulConst_32s_InPlace_Scaled", "dspMulConst_32s_Scaled", false },
        { "dspMul_16s_InPlace_Scaled", "dspMul_16s_Scaled", false },
        { "dspMulConst_16s_InPlace_Scaled", "dspMulConst_16s_Scaled", false },
    };
    std::mt19937 random(11);
    for (const auto& pair : twins) {
        const Member& inPlace = find(members, pair.inPlace);
        const Member& twin = find(members, pair.twin);
        for (const int scale : scaleFactors(inPlace)) {
            Call call;
            call.length = 9;
            call.scale = scale;
            // Cutting the constant to 16 bits makes it fit both element types, so the adapters
            // pass it on unchanged.
            call.constant = static_cast<std::int16_t>(random());
            for (int i = 0; i < call.length; ++i) {
                // Operands cover the full range of the element type, so saturation occurs in many
                // of the runs as well as plain results.
                call.first.push_back(inPlace.bits == 32 ? static_cast<std::int32_t>(random())
                                                        : static_cast<std::int16_t>(random()));
                call.second.push_back(inPlace.bits == 32 ? static_cast<std::int32_t>(random())
                                                         : static_cast<std::int16_t>(random()));
            }
            // The twin works on its own copy, so swapping its arrays leaves the operands of the
            // in-place call alone.
            Call twinCall = call;
            if (pair.swap)
                std::swap(twinCall.first, twinCall.second);
            int status = 0;
            // With a guard of 0 both outputs hold exactly the nine elements, and comparing the
            // vectors compares nothing else.
            EXPECT_EQ(inPlace.run(call, 0, status), twin.run(twinCall, 0, status))
                << pair.inPlace << " S " << scale;
        }
    }
}

// One hand-computed case for a member found by name. For constant members the element comes first
// and the constant second, the reverse of the order in which the exact rules take them.
struct Row {
    const char* name;
    const char* member;
    std::int64_t first; // first source, source, or element of a constant member
    std::int64_t second; // second source or source-and-destination; the constant of a constant member
    int scale;
    std::int64_t expected;
};

TEST(ElementWiseTest, NamedRows)
{
    // Pairs of rows show the two rounding rules: -3 at scale 1 gives (-3 + 1) >> 1 = -1 for 32
    // bits but -3 >> 1 = -2 for 16 bits. The widest 32-bit sum, 4294967294, halves to exactly
    // INT32_MAX, while the widest difference, 4294967295, rounds up to 2^31 and saturates.
    const Row rows[] = {
        { "32s sum saturates up", "dspAdd_32s", INT32_MAX, 1, 0, INT32_MAX },
        { "32s sum saturates down", "dspAdd_32s", INT32_MIN, -1, 0, INT32_MIN },
        { "32s plain sum", "dspAdd_32s", 5, -7, 0, -2 },
        { "32s sum rounds half up", "dspAdd_32s_Scaled", 3, 0, 1, 2 },
        { "32s negative sum rounds half up", "dspAdd_32s_Scaled", -3, 0, 1, -1 },
        { "32s minus one half rounds to zero", "dspAdd_32s_Scaled", -1, 0, 1, 0 },
        { "32s widest sum halves", "dspAdd_32s_Scaled", INT32_MAX, INT32_MAX, 1, INT32_MAX },
        { "32s constant scaled up to the upper bound", "dspAddConst_32s_Scaled", 0, 1073741824, -1,
            INT32_MAX },
        { "32s constant scaled up to the lower bound", "dspAddConst_32s_Scaled", 0, -1073741824, -1,
            INT32_MIN },
        { "16s sum truncates", "dspAdd_16s_Scaled", 3, 0, 1, 1 },
        { "16s negative sum truncates down", "dspAdd_16s_Scaled", -3, 0, 1, -2 },
        { "16s one by 2^16 saturates", "dspAdd_16s_Scaled", 1, 0, -16, 32767 },
        { "16s minus one by 2^16 saturates", "dspAdd_16s_Scaled", -1, 0, -16, -32768 },
        { "16s zero by 2^16", "dspAdd_16s_Scaled", 0, 0, -16, 0 },
        { "16s sign only at 32", "dspAdd_16s_Scaled", -3, 0, 32, -1 },
        { "16s constant saturates up", "dspAddConst_16s", 10000, 30000, 0, 32767 },
        { "16s constant plain", "dspAddConst_16s", -10000, 30000, 0, 20000 },
        { "32s difference saturates up", "dspSub_32s", INT32_MAX, -1, 0, INT32_MAX },
        { "32s difference saturates down", "dspSub_32s", INT32_MIN, 1, 0, INT32_MIN },
        { "32s plain difference", "dspSub_32s", 5, 7, 0, -2 },
        { "32s in place subtracts the source", "dspSub_32s_InPlace", 7, 5, 0, -2 },
        { "32s subtract-from", "dspSubFrom_32s_InPlace", 7, 5, 0, 2 },
        { "32s negating the lowest saturates", "dspSubFromConst_32s_InPlace", INT32_MIN, 0, 0, INT32_MAX },
        { "32s difference rounds half up", "dspSub_32s_Scaled", 3, 0, 1, 2 },
        { "32s negative difference rounds half up", "dspSub_32s_Scaled", -3, 0, 1, -1 },
        { "32s widest difference halves", "dspSub_32s_Scaled", INT32_MAX, INT32_MIN, 1, INT32_MAX },
        { "32s difference scaled up to the upper bound", "dspSubConst_32s_Scaled", 1073741824, 0, -1,
            INT32_MAX },
        { "32s difference scaled up to the lower bound", "dspSubConst_32s_Scaled", -1073741824, 0, -1,
            INT32_MIN },
        { "16s negating the lowest saturates", "dspSubFromConst_16s_InPlace", -32768, 0, 0, 32767 },
        { "16s constant difference saturates", "dspSubConst_16s", -32768, 1, 0, -32768 },
        { "16s widest difference", "dspSub_16s_Scaled", 32767, -32768, 0, 32767 },
        { "16s widest difference halved", "dspSub_16s_Scaled", 32767, -32768, 1, 32767 },
        { "16s difference truncates down", "dspSub_16s_Scaled", -3, 0, 1, -2 },
        { "16s difference scaled up to the upper bound", "dspSub_16s_Scaled", 16384, 0, -1, 32767 },
        { "16s difference scaled up to the lower bound", "dspSub_16s_Scaled", -16384, 0, -1, -32768 },
        { "32s product saturates up", "dspMulConst_32s", 65536, 65536, 0, INT32_MAX },
        { "32s product saturates down", "dspMulConst_32s", -65536, 65536, 0, INT32_MIN },
        { "32s product fits", "dspMulConst_32s", 32767, 65536, 0, 2147418112 },
        { "32s product rounds half up", "dspMulConst_32s_InPlace_Scaled", 3, 1, 1, 2 },
        { "32s negative product rounds half up", "dspMulConst_32s_InPlace_Scaled", -3, 1, 1, -1 },
        { "32s minus one half product", "dspMulConst_32s_InPlace_Scaled", -1, 1, 1, 0 },
        { "32s product scaled up to the upper bound", "dspMulConst_32s_InPlace_Scaled", 1073741824, 1, -1,
            INT32_MAX },
        { "32s product scaled up to the lower bound", "dspMulConst_32s_InPlace_Scaled", -1073741824, 1, -1,
            INT32_MIN },
        { "32s product scaled up inside", "dspMulConst_32s_InPlace_Scaled", 1073741823, 1, -1, 2147483646 },
        { "32s widest product at 31", "dspMul_32s_Scaled", INT32_MAX, INT32_MAX, 31, 2147483646 },
        { "16s lowest squared saturates", "dspMul_16s_Scaled", -32768, -32768, 0, 32767 },
        { "16s lowest squared at 15 saturates", "dspMul_16s_Scaled", -32768, -32768, 15, 32767 },
        { "16s lowest squared at 16", "dspMul_16s_Scaled", -32768, -32768, 16, 16384 },
        { "16s product truncates", "dspMul_16s_Scaled", 3, 1, 1, 1 },
        { "16s negative product truncates down", "dspMul_16s_Scaled", -3, 1, 1, -2 },
        { "16s product scaled up to the upper bound", "dspMul_16s_Scaled", 16384, 1, -1, 32767 },
        { "16s product scaled up to the lower bound", "dspMul_16s_Scaled", -16384, 1, -1, -32768 },
        { "16s product scaled up inside", "dspMul_16s_Scaled", 16383, 1, -1, 32766 },
        { "16s negated lowest saturates", "dspMulConst_16s_InPlace", -32768, -1, 0, 32767 },
    };
    // Built once for all rows and kept alive for the reference taken in the loop.
    const auto members = allMembers();
    for (const Row& row : rows) {
        const Member& member = find(members, row.member);
        Call call;
        call.length = 1;
        call.scale = row.scale;
        call.first.assign(1, row.first);
        // The second value of the row goes where the member's shape will read it: into the
        // constant, or into the second array.
        if (member.shape == Shape::Constant || member.shape == Shape::ConstantInPlace)
            call.constant = row.second;
        else
            call.second.assign(1, row.second);
        int status = -99;
        const Values out = member.run(call, 0, status);
        EXPECT_EQ(status, 0) << row.name;
        // The expected values are written out by hand and do not pass through the model, so these
        // rows also hold if the model itself is changed.
        EXPECT_EQ(out.at(0), row.expected) << row.name;
    }
}

} // namespace
} // namespace dsptest
