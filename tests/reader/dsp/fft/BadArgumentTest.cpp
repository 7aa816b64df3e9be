// Orders outside each member's range, null and mismatched setup records: every setup routine and
// every transform of any order refuses them with the bad-argument status and writes nothing (run
// under the sanitizers, where a table read or a shift out of range would stop the test), and
// takes every order of its range.
#include "SetupStorage.h"

#include "reader/dsp/fft/DspFftAnyLength.h"
#include "reader/dsp/fft/DspMdct.h"
#include "reader/dsp/frame/DspFrame.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Both sides of every limit tested here: 0, 1 and 2 around the lower ends, 12 and 13 around the
// upper, 5 and 6 where the MDCT starts to need twiddles. 31 and 32 would overflow a 32-bit shift
// such as 1 << order, and the INT_MIN and INT_MAX entries overflow if a routine does arithmetic on
// the order before checking it.
const int kOrders[] = { INT_MIN, -1, 0, 1, 2, 3, 5, 6, 7, 11, 12, 13, 16, 31, 32, INT_MAX };
constexpr std::int32_t kUntouched = 0x5A5A5A5A;
// Room for the largest transform: 4096 points of pairs, and its half spectrum.
constexpr std::size_t kRoom = 2 * 4096 + 2;

// Both ends are inclusive: { 2, 12 } holds 2 and 12 but not 1 or 13.
struct Range {
    int lowest;
    int highest;
    bool holds(int order) const { return order >= lowest && order <= highest; }
};

TEST(DspBadArgument, SetupRoutinesTakeTheirOrdersAndRefuseTheRest)
{
    struct Routine {
        const char* name;
        Range range;
        // A plain function pointer suffices because the lambdas below capture nothing; each call
        // builds its own storage, so no order sees what an earlier one left behind.
        int (*init)(int order, bool nullRecord, bool* recordChanged);
    };
    const Routine routines[] = {
        { "dspMdctInitSpec", { 2, 12 },
            [](int order, bool nullRecord, bool* changed) {
                fftref::MdctSetupStorage storage(2);
                // The record holds pointers to its tables, so comparing its bytes cannot reveal a
                // write into the tables themselves. That is why the rotation cosines get a
                // snapshot and a comparison of their own.
                const dsp::DspMdctSpec before = storage.setup;
                const auto rotations = storage.rotationCos;
                const int status = dsp::dspMdctInitSpec(nullRecord ? nullptr : &storage.setup, order);
                *changed = std::memcmp(&before, &storage.setup, sizeof before) != 0
                    || rotations != storage.rotationCos;
                return status;
            } },
        { "dspFftInitSpec", { 0, 12 },
            [](int order, bool nullRecord, bool* changed) {
                fftref::FftSetupStorage storage(0);
                const dsp::DspFftSpec before = storage.setup;
                const auto cos1 = storage.cos1;
                const int status = dsp::dspFftInitSpec(nullRecord ? nullptr : &storage.setup, order);
                *changed = std::memcmp(&before, &storage.setup, sizeof before) != 0 || cos1 != storage.cos1;
                return status;
            } },
        { "dspRealFftInitSpec", { 1, 12 },
            [](int order, bool nullRecord, bool* changed) {
                fftref::RealFftSetupStorage storage(1);
                const dsp::DspRealFftSpec before = storage.setup;
                const auto splitCos = storage.splitCos;
                const int status = dsp::dspRealFftInitSpec(nullRecord ? nullptr : &storage.setup, order);
                *changed = std::memcmp(&before, &storage.setup, sizeof before) != 0
                    || splitCos != storage.splitCos;
                return status;
            } },
    };
    for (const Routine& routine : routines) {
        for (int order : kOrders) {
            SCOPED_TRACE(testing::Message() << routine.name << " order " << order);
            bool changed = false;
            const int status = routine.init(order, false, &changed);
            if (routine.range.holds(order)) {
                EXPECT_EQ(status, dsp::kDspOk);
            } else {
                // Only a refused call is checked for changes. An accepted one may rewrite the
                // values already there, as order 2 can on a record set up for order 2, so a lack
                // of change would prove nothing.
                EXPECT_EQ(status, dsp::kDspBadArgument);
                EXPECT_FALSE(changed);
            }
            // A null record must be refused at valid orders too, so this check stands outside the
            // range test.
            EXPECT_EQ(routine.init(order, true, &changed), dsp::kDspBadArgument);
        }
    }
}

TEST(DspBadArgument, SetupRoutinesRefuseARecordWithoutItsArrays)
{
    fftref::MdctSetupStorage mdct(2);
    // The copy shares its remaining arrays with the storage, which must therefore outlive it;
    // clearing a pointer in the copy leaves mdct.setup whole for the next case.
    dsp::DspMdctSpec noRotation = mdct.setup;
    noRotation.rotationSin = nullptr;
    // Order 4 is within range, so the missing array is the only ground for refusal.
    EXPECT_EQ(dsp::dspMdctInitSpec(&noRotation, 4), dsp::kDspBadArgument);
    dsp::DspMdctSpec noTwiddles = mdct.setup;
    noTwiddles.twiddleCos3 = nullptr;
    EXPECT_EQ(dsp::dspMdctInitSpec(&noTwiddles, 5), dsp::kDspOk); // below 6 no twiddle is written
    // Same record, one order higher: the missing twiddles matter from here on.
    EXPECT_EQ(dsp::dspMdctInitSpec(&noTwiddles, 6), dsp::kDspBadArgument);

    fftref::FftSetupStorage complex(0);
    dsp::DspFftSpec noSin = complex.setup;
    noSin.twiddleSin = nullptr;
    EXPECT_EQ(dsp::dspFftInitSpec(&noSin, 3), dsp::kDspOk); // 8 points have no twiddles
    // Order 4 means 16 points, the first size for which the missing sines are needed.
    EXPECT_EQ(dsp::dspFftInitSpec(&noSin, 4), dsp::kDspBadArgument);

    fftref::RealFftSetupStorage real(1);
    dsp::DspRealFftSpec noSplit = real.setup;
    noSplit.splitCos = nullptr;
    // Even the lowest order needs the split table, so no order is accepted without it.
    EXPECT_EQ(dsp::dspRealFftInitSpec(&noSplit, 1), dsp::kDspBadArgument);
}

// One transform called at `order` with records filled for `specOrder` (null when negative), or
// with a null source or destination; its status, and whether it wrote into the destination.
struct Call {
    int status;
    bool wrote;
};

// Lets one table and one runner drive six functions whose signatures differ: sources are 16 or 32
// bits wide, and the real transforms take a second record.
enum class Transform { MdctForward, MdctInverse, FftForward, FftInverse, RealForward, RealInverse };

Call run(Transform transform, int order, int specOrder, bool nullArrays)
{
    std::vector<std::int16_t> samples(kRoom, 1000);
    std::vector<std::int32_t> values(kRoom, 1000);
    std::vector<std::int32_t> out(kRoom, kUntouched);
    // Only the source becomes null. The destination stays a real buffer, so a write made before
    // the refusal can still be seen.
    const std::int16_t* src16 = nullArrays ? nullptr : samples.data();
    const std::int32_t* src32 = nullArrays ? nullptr : values.data();
    std::int32_t* dst = out.data();
    // The storages need a usable order even when null records will be passed; 2 lies within the
    // range of all three setup routines, and so does the 1 derived from it for the real
    // transforms.
    const int valid = specOrder < 0 ? 2 : specOrder;
    fftref::MdctSetupStorage mdct(valid);
    // A real transform of order n runs a complex one of half the length, so its complex record is
    // one order lower: order 12 (4096 samples) takes a record for order 11 (2048 points).
    fftref::FftSetupStorage complex(
        transform == Transform::RealForward || transform == Transform::RealInverse ? valid - 1 : valid);
    fftref::RealFftSetupStorage real(valid);
    // A negative specOrder nulls every record at once, so the real transforms lose both of theirs
    // together.
    const dsp::DspMdctSpec* mdctSpec = specOrder < 0 ? nullptr : &mdct.setup;
    const dsp::DspFftSpec* complexSpec = specOrder < 0 ? nullptr : &complex.setup;
    const dsp::DspRealFftSpec* realSpec = specOrder < 0 ? nullptr : &real.setup;
    int status = 0;
    switch (transform) {
    case Transform::MdctForward:
        status = dsp::dspMdctFwd_16s32s(src16, dst, order, mdctSpec);
        break;
    case Transform::MdctInverse:
        status = dsp::dspMdctInv_32s(src32, dst, order, mdctSpec);
        break;
    case Transform::FftForward:
        status = dsp::dspFftFwd_16s32s(src16, dst, order, complexSpec);
        break;
    case Transform::FftInverse:
        status = dsp::dspFftInv_32s(src32, dst, order, complexSpec);
        break;
    case Transform::RealForward:
        status = dsp::dspRealFftFwd_16s32s(src16, dst, order, realSpec, complexSpec);
        break;
    case Transform::RealInverse:
        status = dsp::dspRealFftInv_32s(src32, dst, order, realSpec, complexSpec);
        break;
    }
    // The scan covers the whole buffer, not just the part this order would fill, so a stray write
    // further along counts too. One changed word is enough, so a genuine result that happens to
    // equal the pattern does no harm.
    bool wrote = false;
    for (std::int32_t v : out)
        wrote = wrote || v != kUntouched;
    return { status, wrote };
}

TEST(DspBadArgument, TransformsRefuseBadOrdersAndRecordsWithoutWriting)
{
    const struct {
        const char* name;
        Transform transform;
        Range range;
    } members[] = {
        { "dspMdctFwd_16s32s", Transform::MdctForward, { 2, 12 } },
        { "dspMdctInv_32s", Transform::MdctInverse, { 2, 12 } },
        { "dspFftFwd_16s32s", Transform::FftForward, { 0, 12 } },
        { "dspFftInv_32s", Transform::FftInverse, { 0, 12 } },
        { "dspRealFftFwd_16s32s", Transform::RealForward, { 1, 12 } },
        { "dspRealFftInv_32s", Transform::RealInverse, { 1, 12 } },
    };
    for (const auto& member : members) {
        for (int order : kOrders) {
            SCOPED_TRACE(testing::Message() << member.name << " order " << order);
            const bool inRange = member.range.holds(order);
            // Records for the order itself (where it has them), for a neighbouring order, none.
            const int own = inRange ? order : member.range.lowest;
            const Call matching = run(member.transform, order, own, false);
            if (inRange) {
                EXPECT_EQ(matching.status, dsp::kDspOk);
                // Guards against a transform that reports success without producing output.
                EXPECT_TRUE(matching.wrote);
            } else {
                EXPECT_EQ(matching.status, dsp::kDspBadArgument);
                EXPECT_FALSE(matching.wrote);
            }
            // The neighbour must itself be a valid order, since records are built for it: 12 steps
            // down to 11, anything else steps up, as 2 to 3.
            const int other = own == member.range.highest ? own - 1 : own + 1;
            // Complex records of up to 8 points hold no twiddle, and one serves them all.
            const bool complex
                = member.transform == Transform::FftForward || member.transform == Transform::FftInverse;
            const bool otherServes = inRange && complex && order <= 2 && other <= 2;
            if (!otherServes) {
                const Call call = run(member.transform, order, other, false);
                EXPECT_EQ(call.status, dsp::kDspBadArgument);
                EXPECT_FALSE(call.wrote);
            }
            // Both calls run before the loop body checks either. The first has null records and a
            // good source, the second matching records and a null source, so at a valid order each
            // refusal has a single cause.
            for (const Call call :
                { run(member.transform, order, -1, false), run(member.transform, order, own, true) }) {
                EXPECT_EQ(call.status, dsp::kDspBadArgument);
                EXPECT_FALSE(call.wrote);
            }
        }
    }
}

} // namespace
