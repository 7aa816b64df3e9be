// Every transform member at every size on fixed pseudo-random inputs, hashed and compared with
// hashes recorded from an earlier build: any change of a single output word fails. The passes
// exist in a vector build and a baseline build, and both must give these results.
#include "SetupStorage.h"

#include "reader/dsp/fft/DspFftAnyLength.h"
#include "reader/dsp/fft/DspFftFixed.h"
#include "reader/dsp/fft/DspFftKernel.h"
#include "reader/dsp/fft/DspMdct.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// A fixed generator (not the library's distributions, whose outputs may differ between builds).
class Words {
public:
    // Equal seeds give equal sequences, which lets the recorded hashes hold from run to run; each
    // call to values() starts its own generator.
    explicit Words(std::uint64_t seed)
        : state(seed)
    {
    }
    // The state moves by an odd constant, so it passes through all 2^64 values before repeating.
    // The shifts and multiplications work on the copy z and never feed back into the state;
    // unsigned overflow wraps by definition.
    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [-bound, bound] up to a negligible bias.
    std::int64_t within(std::int64_t bound)
    {
        // The cast comes before the doubling so the span is computed in 64 bits. A bound of 1000
        // gives a span of 2001, remainders 0 to 2000 and results -1000 to 1000.
        const std::uint64_t span = static_cast<std::uint64_t>(bound) * 2 + 1;
        return static_cast<std::int64_t>(next() % span) - bound;
    }

private:
    std::uint64_t state;
};

// The inputs each member sees: full scale, a small amplitude (a different block shift) and
// full scale of one sign (sums that reach the saturation at the store).
struct Input {
    // Becomes the last part of each hash key, so renaming an input detaches it from its recorded
    // entries.
    const char* name;
    std::int64_t bound;
    // Folds negative values to their magnitude instead of drawing again, so "high" holds the
    // magnitudes of "full" for the same seed and limit.
    bool positive;
};

const Input kInputs[]
    = { { "full", 2147483647, false }, { "small", 1000, false }, { "high", 2147483647, true } };

// Draws count values from a generator of their own. The smaller of the input's bound and the
// caller's limit applies: "full" for a 16-bit member is cut from 2147483647 to 32767, while
// "small" stays at 1000. The limit must fit T, or the cast below would change values.
template <typename T>
std::vector<T> values(std::size_t count, const Input& input, std::uint64_t seed, std::int64_t limit)
{
    Words words(seed);
    const std::int64_t bound = input.bound < limit ? input.bound : limit;
    std::vector<T> out(count);
    for (T& v : out) {
        std::int64_t x = words.within(bound);
        if (input.positive)
            x = x < 0 ? -x : x;
        v = static_cast<T>(x);
    }
    return out;
}

// 64-bit FNV-1a over the words, each taken low byte first by shifting, so the result does not
// depend on the byte order of the machine. The position of a word matters too: the same words in
// another order normally hash differently.
std::uint64_t hashOf(const std::vector<std::int32_t>& words)
{
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (std::int32_t w : words) {
        const std::uint32_t u = static_cast<std::uint32_t>(w);
        for (int b = 0; b < 4; ++b) {
            h ^= (u >> (8 * b)) & 0xFFU;
            h *= 0x100000001B3ULL;
        }
    }
    return h;
}

using Hashes = std::map<std::string, std::uint64_t>;

// The limits are symmetric, so -32768 and -2^31 never occur as inputs and negating a value cannot
// leave its type.
constexpr std::int64_t k16 = 32767;
constexpr std::int64_t k32 = 2147483647;

void hashKernel(Hashes& out)
{
    for (int order = 1; order <= 12; ++order) {
        const int n = 1 << order;
        const fftref::FftSetupStorage storage(order);
        const dsp::DspFftTwiddles tw = storage.twiddles();
        for (const Input& input : kInputs) {
            const std::string tag = std::to_string(n) + "/" + input.name;
            // Steps of 16 keep the seeds of different orders apart: order 4 uses 64 for the real
            // parts and 65 for the imaginary ones, and the long-twiddle run of that order uses 72
            // and 73.
            const std::uint64_t seed = static_cast<std::uint64_t>(order) * 16;
            std::vector<std::int32_t> re
                = values<std::int32_t>(static_cast<std::size_t>(n), input, seed, k32);
            std::vector<std::int32_t> im
                = values<std::int32_t>(static_cast<std::size_t>(n), input, seed + 1, k32);
            std::vector<std::int32_t> pairs(2 * static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) {
                pairs[2 * static_cast<std::size_t>(k)] = re[static_cast<std::size_t>(k)];
                pairs[2 * static_cast<std::size_t>(k) + 1] = im[static_cast<std::size_t>(k)];
            }
            // The kernel calls work in place, so each starts from fresh copies and re and im keep
            // the original input.
            std::vector<std::int32_t> a = re, b = im;
            dsp::dspFftSplitRadix_32s(a.data(), b.data(), order, tw);
            a.insert(a.end(), b.begin(), b.end());
            out["SplitRadix/" + tag] = hashOf(a);
            a = re;
            b = im;
            dsp::dspFftSplitRadixOrdered_32s(a.data(), b.data(), order, tw);
            a.insert(a.end(), b.begin(), b.end());
            out["SplitRadixOrdered/" + tag] = hashOf(a);
            a = pairs;
            dsp::dspFftSplitRadixInterleaved_32s(a.data(), order, tw);
            out["SplitRadixInterleaved/" + tag] = hashOf(a);
            // Runs on the output of the interleaved transform just above, not on the input, so a
            // change in that transform alters this hash as well.
            dsp::dspFftBitReverseInterleaved(a.data(), order);
            out["BitReverseInterleaved/" + tag] = hashOf(a);
            // The split form reorders the raw input instead, so its hash depends on the
            // permutation alone.
            a = re;
            b = im;
            dsp::dspFftBitReverse(a.data(), b.data(), order);
            a.insert(a.end(), b.begin(), b.end());
            out["BitReverse/" + tag] = hashOf(a);
        }
    }
}

using Member32 = int (*)(const std::int32_t*, std::int32_t*);
using Member16 = int (*)(const std::int16_t*, std::int32_t*);

// One fixed-size member and its buffer sizes. Exactly one of from16 and from32 is set; hashFixed
// calls whichever is not null.
struct Fixed {
    const char* name;
    int size;
    Member16 from16;
    Member32 from32;
    // Counts are in single values, not complex points: the 32-point complex transform takes 64,
    // and the 128-point real one yields 130 for its 65 bins.
    std::size_t inCount;
    std::size_t outCount;
};

const Fixed kFixed[] = {
    { "RealFftFwd", 128, dsp::dspRealFftFwd128_16s32s, nullptr, 128, 130 },
    { "RealFftFwd", 256, dsp::dspRealFftFwd256_16s32s, nullptr, 256, 258 },
    { "RealFftFwd", 512, dsp::dspRealFftFwd512_16s32s, nullptr, 512, 514 },
    { "RealFftFwd", 1024, dsp::dspRealFftFwd1024_16s32s, nullptr, 1024, 1026 },
    { "RealFftInv", 128, nullptr, dsp::dspRealFftInv128_32s, 130, 128 },
    { "RealFftInv", 256, nullptr, dsp::dspRealFftInv256_32s, 258, 256 },
    { "RealFftInv", 512, nullptr, dsp::dspRealFftInv512_32s, 514, 512 },
    { "RealFftInv", 1024, nullptr, dsp::dspRealFftInv1024_32s, 1026, 1024 },
    { "FftFwd", 32, nullptr, dsp::dspFftFwd32_32s, 64, 64 },
    { "FftFwd", 64, nullptr, dsp::dspFftFwd64_32s, 128, 128 },
    { "FftFwd", 128, nullptr, dsp::dspFftFwd128_32s, 256, 256 },
    { "FftFwd", 256, nullptr, dsp::dspFftFwd256_32s, 512, 512 },
    { "FftFwd", 512, nullptr, dsp::dspFftFwd512_32s, 1024, 1024 },
    { "FftFwd", 1024, nullptr, dsp::dspFftFwd1024_32s, 2048, 2048 },
    { "FftInv", 32, nullptr, dsp::dspFftInv32_32s, 64, 64 },
    { "FftInv", 64, nullptr, dsp::dspFftInv64_32s, 128, 128 },
    { "FftInv", 128, nullptr, dsp::dspFftInv128_32s, 256, 256 },
    { "FftInv", 256, nullptr, dsp::dspFftInv256_32s, 512, 512 },
    { "FftInv", 512, nullptr, dsp::dspFftInv512_32s, 1024, 1024 },
    { "FftInv", 1024, nullptr, dsp::dspFftInv1024_32s, 2048, 2048 },
    { "MdctFwd", 256, dsp::dspMdctFwd256_16s32s, nullptr, 256, 128 },
    { "MdctFwd", 2048, dsp::dspMdctFwd2048_16s32s, nullptr, 2048, 1024 },
    { "MdctInv", 256, nullptr, dsp::dspMdctInv256_32s, 128, 256 },
    { "MdctInv", 2048, nullptr, dsp::dspMdctInv2048_32s, 1024, 2048 },
};

void hashFixed(Hashes& out)
{
    for (const Fixed& f : kFixed) {
        for (const Input& input : kInputs) {
            const std::uint64_t seed = 1000 + static_cast<std::uint64_t>(f.size);
            // The fill gives words a member leaves unwritten a known value, so a change in which
            // words are written can show in the hash.
            std::vector<std::int32_t> result(f.outCount, 0x5A5A5A5A);
            // The temporary input vector lives until the end of the full expression, so its data
            // stays valid throughout the call.
            if (f.from16 != nullptr)
                f.from16(values<std::int16_t>(f.inCount, input, seed, k16).data(), result.data());
            else
                f.from32(values<std::int32_t>(f.inCount, input, seed, k32).data(), result.data());
            // The "Fixed" suffix separates these keys from those of hashAnyLength:
            // "FftFwdFixed/256/full" beside "FftFwd/256/full". Equal keys would overwrite each
            // other in the map.
            out[std::string(f.name) + "Fixed/" + std::to_string(f.size) + "/" + input.name] = hashOf(result);
        }
    }
}

void hashAnyLength(Hashes& out)
{
    for (int order = 1; order <= 12; ++order) {
        const std::size_t n = std::size_t { 1 } << order;
        const fftref::FftSetupStorage complex(order);
        // The real transforms also take a record of half the length, one order lower. At order 1
        // that would be order 0, so the order is held at 1.
        const fftref::FftSetupStorage half(order > 1 ? order - 1 : 1);
        const fftref::RealFftSetupStorage real(order);
        for (const Input& input : kInputs) {
            const std::string tag = "/" + std::to_string(n) + "/" + input.name;
            const std::uint64_t seed = 2000 + static_cast<std::uint64_t>(order);
            // The n complex points fill 2n words; the two further words keep the fill, so a write
            // just past the end changes the hash.
            std::vector<std::int32_t> result(2 * n + 2, 0x5A5A5A5A);
            dsp::dspFftFwd_16s32s(
                values<std::int16_t>(2 * n, input, seed, k16).data(), result.data(), order, &complex.setup);
            out["FftFwd" + tag] = hashOf(result);
            // Refilled before each member, so no output of the previous one can enter this hash.
            result.assign(2 * n + 2, 0x5A5A5A5A);
            dsp::dspFftInv_32s(
                values<std::int32_t>(2 * n, input, seed, k32).data(), result.data(), order, &complex.setup);
            out["FftInv" + tag] = hashOf(result);
            result.assign(n + 2, 0x5A5A5A5A);
            dsp::dspRealFftFwd_16s32s(values<std::int16_t>(n, input, seed, k16).data(), result.data(), order,
                &real.setup, &half.setup);
            out["RealFftFwd" + tag] = hashOf(result);
            result.assign(n, 0x5A5A5A5A);
            dsp::dspRealFftInv_32s(values<std::int32_t>(n + 2, input, seed, k32).data(), result.data(), order,
                &real.setup, &half.setup);
            out["RealFftInv" + tag] = hashOf(result);
        }
    }
    for (int order = 2; order <= 12; ++order) {
        const std::size_t big = std::size_t { 1 } << order;
        const fftref::MdctSetupStorage mdct(order);
        for (const Input& input : kInputs) {
            const std::string tag = "/" + std::to_string(big) + "/" + input.name;
            const std::uint64_t seed = 3000 + static_cast<std::uint64_t>(order);
            std::vector<std::int32_t> result(big / 2, 0x5A5A5A5A);
            dsp::dspMdctFwd_16s32s(
                values<std::int16_t>(big, input, seed, k16).data(), result.data(), order, &mdct.setup);
            out["MdctFwd" + tag] = hashOf(result);
            result.assign(big, 0x5A5A5A5A);
            // The limit shrinks with the length because the inverse sums over all coefficients. At
            // order 12 it is 2147483647 >> 12 = 524287, still above the 1000 of "small", so only
            // the two full-scale inputs are reduced.
            dsp::dspMdctInv_32s(values<std::int32_t>(big / 2, input, seed, k32 >> order).data(),
                result.data(), order, &mdct.setup);
            out["MdctInv" + tag] = hashOf(result);
        }
    }
}

// Twiddles of no single angle (each cos, sin pair far longer than one): the kernel still owes
// their 64-bit products, also where the sums the vectors round would leave 32 bits.
void hashKernelLongTwiddles(Hashes& out)
{
    for (int order : { 4, 6, 10 }) {
        const int n = 1 << order;
        fftref::FftSetupStorage storage(order);
        // A record of n points has n/8 - 1 entries per array: 1, 7 and 127 for these orders. At
        // the last index, 126, the values are 29118, 29378, -30370 and -28252, all within 16 bits.
        for (int j = 0; j < n / 8 - 1; ++j) {
            const auto at = static_cast<std::size_t>(j);
            storage.cos1[at] = static_cast<std::int16_t>(30000 - 7 * j);
            storage.sin1[at] = static_cast<std::int16_t>(29000 + 3 * j);
            storage.cos3[at] = static_cast<std::int16_t>(-31000 + 5 * j);
            storage.sin3[at] = static_cast<std::int16_t>(-28000 - 2 * j);
        }
        for (const Input& input : kInputs) {
            const std::uint64_t seed = static_cast<std::uint64_t>(order) * 16 + 8;
            std::vector<std::int32_t> a = values<std::int32_t>(static_cast<std::size_t>(n), input, seed, k32);
            std::vector<std::int32_t> b
                = values<std::int32_t>(static_cast<std::size_t>(n), input, seed + 1, k32);
            dsp::dspFftSplitRadix_32s(a.data(), b.data(), order, storage.twiddles());
            a.insert(a.end(), b.begin(), b.end());
            out["SplitRadixLongTwiddles/" + std::to_string(n) + "/" + input.name] = hashOf(a);
        }
    }
}

// One line per output, so a build whose arithmetic changed shows every member it touched.
void compareWithRecorded(const Hashes& actual);

// The selected build outlasts a test, so TearDown puts the widest one back even when the test
// fails; later tests would otherwise run on the baseline.
class OutputHashTest : public ::testing::TestWithParam<dsp::DspFftBuild> {
protected:
    void TearDown() override { dsp::dspFftSelectBuild(dsp::DspFftBuild::Widest); }
};

TEST_P(OutputHashTest, EveryMemberGivesTheRecordedOutputs)
{
    // Must come before the hashing, as the selection governs the transforms called afterwards.
    // Both parameters are compared with the same table.
    dsp::dspFftSelectBuild(GetParam());
    Hashes actual;
    hashKernel(actual);
    hashKernelLongTwiddles(actual);
    hashFixed(actual);
    hashAnyLength(actual);
    compareWithRecorded(actual);
}

INSTANTIATE_TEST_SUITE_P(Builds, OutputHashTest,
    ::testing::Values(dsp::DspFftBuild::Widest, dsp::DspFftBuild::Baseline),
    [](const ::testing::TestParamInfo<dsp::DspFftBuild>& info) {
        return info.param == dsp::DspFftBuild::Widest ? std::string("Widest") : std::string("Baseline");
    });

struct Recorded {
    const char* name;
    std::uint64_t hash;
};

// The rows have the form that compareWithRecorded prints, and their names must match the keys
// built above exactly.
const Recorded kRecorded[] = {
#include "OutputHashes.inc"
};

void compareWithRecorded(const Hashes& actual)
{
    std::map<std::string, std::uint64_t> recorded;
    for (const Recorded& r : kRecorded)
        recorded[r.name] = r.hash;
    // Catches recorded names that are no longer produced, which the loop over the actual hashes
    // cannot see. Being an EXPECT, it lets the loop go on and list each difference.
    EXPECT_EQ(recorded.size(), actual.size());
    for (const auto& [name, hash] : actual) {
        const auto found = recorded.find(name);
        // The longest key, "SplitRadixLongTwiddles/1024/small", has 33 characters and makes a line
        // of 63, so it fits; snprintf would cut a longer one short.
        char line[128];
        std::snprintf(line, sizeof line, "{ \"%s\", 0x%016llXULL },", name.c_str(),
            static_cast<unsigned long long>(hash));
        if (found == recorded.end())
            ADD_FAILURE() << "not recorded: " << line;
        else
            EXPECT_EQ(found->second, hash) << line;
    }
}

} // namespace
