// The signal library's transforms against single-precision FFTW (Debian libfftw3-dev, linked into
// this benchmark only) at every size each member offers: complex FFTs against complex plans, real
// FFTs against real-to-half-complex and back, the MDCT against the fold into N/2 points and the
// type-IV cosine transform (REDFT11), and the inverse MDCT against REDFT11 and the unfold. Plans
// and setup records are made before the timing; inputs are random at full scale. One run prints
// the time per transform of each side and the ratio ours / FFTW (goal at most 2).
#include "reader/dsp/fft/DspFftAnyLength.h"
#include "reader/dsp/fft/DspFftFixed.h"
#include "reader/dsp/fft/DspMdct.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Buffers a case owns for the lifetime of the run; FFTW's are aligned by its allocator.
struct FloatBuffer {
    // A count of zero still allocates one float while size stays 0. The contents are
    // uninitialised, so whoever creates the buffer must fill it before reading.
    explicit FloatBuffer(std::size_t count)
        : data(static_cast<float*>(fftwf_malloc(sizeof(float) * (count ? count : 1))))
        , size(count)
    {
    }
    // Memory from fftwf_malloc has to go back through fftwf_free. Copying is deleted because two
    // owners of the same pointer would free it twice.
    ~FloatBuffer() { fftwf_free(data); }
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;
    float* data;
    std::size_t size;
};

// One row of the final table: two argument-free closures that each run one transform of the same
// kind and size. The name must be unique, since "ours/" or "fftw/" plus the name is the key under
// which main finds the measured times again.
struct Case {
    std::string name; // "<transform>/<size>"
    std::function<void()> ours;
    std::function<void()> peer;
};

// Shared by all the random inputs and seeded with a constant, so a build gets the same data on
// each run. The values depend on the order of the draws: a case inserted in makeCases changes the
// inputs of those after it.
std::mt19937 generator(2024);

// Draws in 64 bits and narrows afterwards, with both limits included. The limits must therefore
// fit T, or the cast would change the values.
template <typename T> std::vector<T> randomValues(std::size_t count, std::int64_t low, std::int64_t high)
{
    std::uniform_int_distribution<std::int64_t> pick(low, high);
    std::vector<T> values(count);
    for (auto& v : values)
        v = static_cast<T>(pick(generator));
    return values;
}

// Filled with values from -1 up to, but not including, 1.
std::shared_ptr<FloatBuffer> floats(std::size_t count)
{
    auto buffer = std::make_shared<FloatBuffer>(count);
    std::uniform_real_distribution<float> pick(-1.0F, 1.0F);
    for (std::size_t i = 0; i < count; ++i)
        buffer->data[i] = pick(generator);
    return buffer;
}

// Owns an FFTW plan. The plan keeps raw pointers to the arrays it was made for, so the closures
// below hold the buffers together with it. Copying is deleted because the plan would be destroyed
// twice.
struct Plan {
    explicit Plan(fftwf_plan p)
        : plan(p)
    {
    }
    ~Plan() { fftwf_destroy_plan(plan); }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    fftwf_plan plan;
};

// FFTW_MEASURE times trial transforms while planning and overwrites the arrays it is given, so
// input written before the plan is made does not survive.
constexpr unsigned kPlanFlags = FFTW_MEASURE;

// FFTW peers; each returns the work of one transform.
std::function<void()> peerComplex(int n, int direction)
{
    // A complex point takes two neighbouring floats, real then imaginary, hence 2n floats for n
    // points.
    auto in = floats(2 * static_cast<std::size_t>(n));
    auto out = floats(2 * static_cast<std::size_t>(n));
    auto plan = std::make_shared<Plan>(fftwf_plan_dft_1d(n, reinterpret_cast<fftwf_complex*>(in->data),
        reinterpret_cast<fftwf_complex*>(out->data), direction, kPlanFlags));
    // The input is refilled here because planning has overwritten it. The values go into the
    // existing array, since the plan is bound to that address.
    auto fresh = floats(2 * static_cast<std::size_t>(n));
    std::copy(fresh->data, fresh->data + fresh->size, in->data);
    // Captured shared pointers keep both arrays and the plan alive after this function returns.
    // Copies of the closure share them instead of duplicating them.
    return [in, out, plan] { fftwf_execute(plan->plan); };
}

std::function<void()> peerRealForward(int big)
{
    auto in = floats(static_cast<std::size_t>(big));
    // A real transform of big samples yields big / 2 + 1 complex bins, which is big + 2 floats:
    // 128 samples give 65 bins in 130 floats.
    auto out = floats(static_cast<std::size_t>(big + 2));
    auto plan = std::make_shared<Plan>(
        fftwf_plan_dft_r2c_1d(big, in->data, reinterpret_cast<fftwf_complex*>(out->data), kPlanFlags));
    auto fresh = floats(static_cast<std::size_t>(big));
    std::copy(fresh->data, fresh->data + fresh->size, in->data);
    return [in, out, plan] { fftwf_execute(plan->plan); };
}

// The inverse real plan keeps its input, as ours does, so every run sees the same spectrum.
std::function<void()> peerRealInverse(int big)
{
    auto in = floats(static_cast<std::size_t>(big + 2));
    auto out = floats(static_cast<std::size_t>(big));
    // Complex-to-real plans may destroy their input by default, even out of place, so the flag has
    // to be combined with the planning flags here.
    auto plan = std::make_shared<Plan>(fftwf_plan_dft_c2r_1d(
        big, reinterpret_cast<fftwf_complex*>(in->data), out->data, kPlanFlags | FFTW_PRESERVE_INPUT));
    auto fresh = floats(static_cast<std::size_t>(big + 2));
    std::copy(fresh->data, fresh->data + fresh->size, in->data);
    return [in, out, plan] { fftwf_execute(plan->plan); };
}

// MDCT of N samples: fold into N/2 points (the cosine at t is the type-IV cosine at t + N/4,
// mirrored past N/2 and N with a sign change), then REDFT11.
std::function<void()> peerMdctForward(int big)
{
    // m is the number of coefficients, and q below is a quarter of the input length. The fold
    // pairs samples inside each half, so big must be a multiple of 4; the smallest size used is
    // 16.
    const int m = big / 2;
    auto x = floats(static_cast<std::size_t>(big));
    auto folded = floats(static_cast<std::size_t>(m));
    auto out = floats(static_cast<std::size_t>(m));
    auto plan
        = std::make_shared<Plan>(fftwf_plan_r2r_1d(m, folded->data, out->data, FFTW_REDFT11, kPlanFlags));
    // The fold is inside the closure and so counts towards FFTW's time, as the peer must do the
    // whole MDCT. The samples in x are not given to the planner and need no refill, and the folded
    // array is rebuilt on each call.
    return [x, folded, out, plan, m] {
        const float* a = x->data;
        float* u = folded->data;
        const int q = m / 2;
        // The first half of the input fills the upper half of u. For big = 16 (m = 8, q = 4), u[4]
        // = a[0] - a[7] and u[7] = a[3] - a[4].
        for (int j = 0; j < q; ++j)
            u[q + j] = a[j] - a[m - 1 - j];
        // The second half of the input fills the lower half of u, backwards. For big = 16, u[3] =
        // -a[8] - a[15] and u[0] = -a[11] - a[12], so the two loops together use each sample once.
        for (int j = 0; j < q; ++j)
            u[q - 1 - j] = -a[m + j] - a[2 * m - 1 - j];
        fftwf_execute(plan->plan);
    };
}

std::function<void()> peerMdctInverse(int big)
{
    const int m = big / 2;
    auto coefficients = floats(static_cast<std::size_t>(m));
    auto v = floats(static_cast<std::size_t>(m));
    auto y = floats(static_cast<std::size_t>(big));
    auto plan
        = std::make_shared<Plan>(fftwf_plan_r2r_1d(m, coefficients->data, v->data, FFTW_REDFT11, kPlanFlags));
    return [v, y, coefficients, plan, m] {
        fftwf_execute(plan->plan);
        const float* s = v->data;
        float* out = y->data;
        const int q = m / 2;
        // The unfold mirrors the forward fold: each of the m values lands in two of the 2m
        // outputs, with opposite signs in the first half and equal signs in the second. For big =
        // 16, s[4] gives out[0] and, negated, out[7]; s[3], negated, gives out[8] and out[15].
        for (int j = 0; j < q; ++j) {
            out[j] = s[q + j];
            out[m - 1 - j] = -s[q + j];
            out[m + j] = -s[q - 1 - j];
            out[2 * m - 1 - j] = -s[q - 1 - j];
        }
    };
}

// Caller-owned arrays behind the setup records of one order.
struct Records {
    // The member initialisers have already sized the vectors when this body runs, so the data()
    // pointers are valid. The records then point into this object's own vectors; a copied Records
    // would still point into the original, which is why the cases share one through a shared_ptr.
    explicit Records(int order)
    {
        // The any-length FFT loop also builds Records for order 1. There the MDCT record stays
        // zeroed, and no MDCT case uses it.
        if (order >= 2) {
            mdct = { 0, rotationCos.data(), rotationSin.data(), 0, mdctCos1.data(), mdctSin1.data(),
                mdctCos3.data(), mdctSin3.data() };
            dsp::dspMdctInitSpec(&mdct, order);
        }
        // The array pointers go into the record before the init call, which receives nothing but
        // the record and the order.
        complex = { 0, cos1.data(), sin1.data(), cos3.data(), sin3.data() };
        dsp::dspFftInitSpec(&complex, order);
        half = { 0, halfCos1.data(), halfSin1.data(), halfCos3.data(), halfSin3.data() };
        // The real transforms take a complex record of half the length as well, so it is set up
        // one order lower: order 12 gets a half record of order 11. Order 1 would give 0 and is
        // held at 1.
        dsp::dspFftInitSpec(&half, order > 1 ? order - 1 : 1);
        real = { 0, splitCos.data(), splitSin.data() };
        dsp::dspRealFftInitSpec(&real, order);
    }
    // The array sizes are the same for all orders, and 12 is the highest order used here; check
    // them against the init functions before raising it. Declaration order matters, because later
    // vectors are initialised as copies of earlier ones.
    std::vector<std::int16_t> rotationCos = std::vector<std::int16_t>(1024), rotationSin = rotationCos;
    std::vector<std::int16_t> mdctCos1 = std::vector<std::int16_t>(128), mdctSin1 = mdctCos1,
                              mdctCos3 = mdctCos1, mdctSin3 = mdctCos1;
    std::vector<std::int16_t> cos1 = std::vector<std::int16_t>(512), sin1 = cos1, cos3 = cos1, sin3 = cos1;
    std::vector<std::int16_t> halfCos1 = cos1, halfSin1 = cos1, halfCos3 = cos1, halfSin3 = cos1;
    std::vector<std::int16_t> splitCos = std::vector<std::int16_t>(2048), splitSin = splitCos;
    dsp::DspMdctSpec mdct {};
    dsp::DspFftSpec complex {};
    dsp::DspFftSpec half {};
    dsp::DspRealFftSpec real {};
};

using Samples = std::shared_ptr<std::vector<std::int16_t>>;
using Values = std::shared_ptr<std::vector<std::int32_t>>;

Samples samples(std::size_t count)
{
    return std::make_shared<std::vector<std::int16_t>>(randomValues<std::int16_t>(count, -32768, 32767));
}

// The range is symmetric, from -bound to bound, so even a bound of 2147483647 never produces the
// lowest 32-bit value.
Values values(std::size_t count, std::int64_t bound)
{
    return std::make_shared<std::vector<std::int32_t>>(randomValues<std::int32_t>(count, -bound, bound));
}

// Zero-filled output space, as opposed to the random inputs above.
Values buffer(std::size_t count)
{
    return std::make_shared<std::vector<std::int32_t>>(count);
}

std::string label(const char* transform, int size)
{
    return std::string(transform) + "/" + std::to_string(size);
}

using ComplexMember = int (*)(const std::int32_t*, std::int32_t*);
using RealForwardMember = int (*)(const std::int16_t*, std::int32_t*);

// Builds the inputs, records and FFTW plans for all cases up front, so none of that falls into a
// measurement. The order of the pushes is also the order of the rows in the final table.
std::vector<Case> makeCases()
{
    std::vector<Case> cases;
    constexpr std::int64_t kFull = 2147483647;

    // MDCT: the fixed members, then every order with a setup record.
    struct FixedMdct {
        int order;
        int (*forward)(const std::int16_t*, std::int32_t*);
        int (*inverse)(const std::int32_t*, std::int32_t*);
    };
    for (const FixedMdct& m : { FixedMdct { 8, dsp::dspMdctFwd256_16s32s, dsp::dspMdctInv256_32s },
             FixedMdct { 11, dsp::dspMdctFwd2048_16s32s, dsp::dspMdctInv2048_32s } }) {
        const std::size_t big = std::size_t { 1 } << m.order;
        auto x = samples(big);
        auto coefficients = buffer(big / 2);
        auto y = buffer(big);
        // Local copies of the function pointers, since the closures capture by value and run long
        // after the table that m refers to is gone.
        auto forward = m.forward;
        auto inverse = m.inverse;
        cases.push_back({ label("MdctFwdFixed", static_cast<int>(big)),
            [x, coefficients, forward] { forward(x->data(), coefficients->data()); },
            peerMdctForward(static_cast<int>(big)) });
        // The bound falls as the size grows: order 8 gives 2^32 >> 8 = 2^24, and with 128
        // coefficients the magnitudes sum to at most 2^31. The same holds at each order, as there
        // are 2^(order - 1) coefficients.
        auto spectrum = values(big / 2, (std::int64_t { 1 } << 32) >> m.order);
        cases.push_back({ label("MdctInvFixed", static_cast<int>(big)),
            [spectrum, y, inverse] { inverse(spectrum->data(), y->data()); },
            peerMdctInverse(static_cast<int>(big)) });
    }
    for (int order = 4; order <= 12; ++order) {
        const std::size_t big = std::size_t { 1 } << order;
        // Both directions of one order share these records; each closure holds a reference to keep
        // the arrays alive.
        auto records = std::make_shared<Records>(order);
        auto x = samples(big);
        auto coefficients = buffer(big / 2);
        auto spectrum = values(big / 2, (std::int64_t { 1 } << 32) >> order);
        auto y = buffer(big);
        cases.push_back({ label("MdctFwd", static_cast<int>(big)),
            [x, coefficients, records, order] {
                dsp::dspMdctFwd_16s32s(x->data(), coefficients->data(), order, &records->mdct);
            },
            peerMdctForward(static_cast<int>(big)) });
        cases.push_back({ label("MdctInv", static_cast<int>(big)),
            [spectrum, y, records, order] {
                dsp::dspMdctInv_32s(spectrum->data(), y->data(), order, &records->mdct);
            },
            peerMdctInverse(static_cast<int>(big)) });
    }

    // Fixed-length real FFTs.
    struct FixedReal {
        int big;
        RealForwardMember forward;
        // The inverse real transform has the same signature as the complex members, 32-bit in and
        // out, so it borrows their type.
        ComplexMember inverse;
    };
    for (const FixedReal& r : { FixedReal { 128, dsp::dspRealFftFwd128_16s32s, dsp::dspRealFftInv128_32s },
             FixedReal { 256, dsp::dspRealFftFwd256_16s32s, dsp::dspRealFftInv256_32s },
             FixedReal { 512, dsp::dspRealFftFwd512_16s32s, dsp::dspRealFftInv512_32s },
             FixedReal { 1024, dsp::dspRealFftFwd1024_16s32s, dsp::dspRealFftInv1024_32s } }) {
        const std::size_t big = static_cast<std::size_t>(r.big);
        auto x = samples(big);
        auto half = buffer(big + 2);
        auto spectrum = values(big + 2, kFull);
        auto y = buffer(big);
        auto forward = r.forward;
        auto inverse = r.inverse;
        cases.push_back({ label("RealFftFwdFixed", r.big),
            [x, half, forward] { forward(x->data(), half->data()); }, peerRealForward(r.big) });
        cases.push_back({ label("RealFftInvFixed", r.big),
            [spectrum, y, inverse] { inverse(spectrum->data(), y->data()); }, peerRealInverse(r.big) });
    }

    // Fixed-length complex FFTs.
    struct FixedComplex {
        int n;
        ComplexMember forward;
        ComplexMember inverse;
    };
    for (const FixedComplex& c : { FixedComplex { 32, dsp::dspFftFwd32_32s, dsp::dspFftInv32_32s },
             FixedComplex { 64, dsp::dspFftFwd64_32s, dsp::dspFftInv64_32s },
             FixedComplex { 128, dsp::dspFftFwd128_32s, dsp::dspFftInv128_32s },
             FixedComplex { 256, dsp::dspFftFwd256_32s, dsp::dspFftInv256_32s },
             FixedComplex { 512, dsp::dspFftFwd512_32s, dsp::dspFftInv512_32s },
             FixedComplex { 1024, dsp::dspFftFwd1024_32s, dsp::dspFftInv1024_32s } }) {
        const std::size_t n = static_cast<std::size_t>(c.n);
        auto x = values(2 * n, kFull);
        // The inverse gets smaller input than the forward transform. For n = 32 the bound is
        // 2147483647 / 32 / 2 = 33554431, so the magnitudes of all 64 values sum to less than
        // 2^31.
        auto small = values(2 * n, kFull / c.n / 2);
        auto out = buffer(2 * n);
        auto forward = c.forward;
        auto inverse = c.inverse;
        cases.push_back({ label("FftFwdFixed", c.n), [x, out, forward] { forward(x->data(), out->data()); },
            peerComplex(c.n, FFTW_FORWARD) });
        cases.push_back(
            { label("FftInvFixed", c.n), [small, out, inverse] { inverse(small->data(), out->data()); },
                peerComplex(c.n, FFTW_BACKWARD) });
    }

    // Any length with setup records.
    for (int order = 1; order <= 12; ++order) {
        const std::size_t n = std::size_t { 1 } << order;
        auto records = std::make_shared<Records>(order);
        // Interleaved pairs, two 16-bit values per complex point; the real transform below takes
        // its n samples from x instead.
        auto pairs = samples(2 * n);
        auto spectrum = values(2 * n, kFull);
        auto out = buffer(2 * n);
        auto x = samples(n);
        auto half = values(n + 2, kFull);
        auto halfOut = buffer(n + 2);
        auto y = buffer(n);
        const int size = static_cast<int>(n);
        cases.push_back({ label("FftFwd", size),
            [pairs, out, records, order] {
                dsp::dspFftFwd_16s32s(pairs->data(), out->data(), order, &records->complex);
            },
            peerComplex(size, FFTW_FORWARD) });
        cases.push_back({ label("FftInv", size),
            [spectrum, out, records, order] {
                dsp::dspFftInv_32s(spectrum->data(), out->data(), order, &records->complex);
            },
            peerComplex(size, FFTW_BACKWARD) });
        cases.push_back({ label("RealFftFwd", size),
            [x, halfOut, records, order] {
                // The order passed is that of the real transform, although records->half was set
                // up for one order less.
                dsp::dspRealFftFwd_16s32s(x->data(), halfOut->data(), order, &records->real, &records->half);
            },
            peerRealForward(size) });
        cases.push_back({ label("RealFftInv", size),
            [half, y, records, order] {
                dsp::dspRealFftInv_32s(half->data(), y->data(), order, &records->real, &records->half);
            },
            peerRealInverse(size) });
    }
    return cases;
}

// Keeps each benchmark's time per iteration for the table printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Aggregate rows such as means, and runs without iterations, are left out. The key is the
        // registered name alone, without the min_time suffix shown on the console, so it matches
        // the lookup in main. With repetitions the last one wins. No time unit is set at
        // registration, so the time is in nanoseconds by default.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                nanoseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        // The base class still prints the usual console line for each run.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanoseconds;
};

} // namespace

int main(int argc, char** argv)
{
    const std::vector<Case> cases = makeCases();
    for (const Case& c : cases) {
        // Copies for the benchmark closures to capture; they still refer to the same buffers and
        // plans as the case.
        const std::function<void()> ours = c.ours;
        const std::function<void()> peer = c.peer;
        benchmark::RegisterBenchmark(("ours/" + c.name).c_str(), [ours](benchmark::State& state) {
            for (auto _ : state) {
                ours();
                // Makes the compiler treat memory as read and written here, so the transform's
                // output cannot be dropped as unused.
                benchmark::ClobberMemory();
            }
        })->MinTime(0.05);
        benchmark::RegisterBenchmark(("fftw/" + c.name).c_str(), [peer](benchmark::State& state) {
            for (auto _ : state) {
                peer();
                benchmark::ClobberMemory();
            }
        })->MinTime(0.05);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-22s %12s %12s %8s\n", "transform/size", "ours ns", "fftw ns", "ratio");
    int over = 0;
    for (const Case& c : cases) {
        const auto ours = reporter.nanoseconds.find("ours/" + c.name);
        const auto peer = reporter.nanoseconds.find("fftw/" + c.name);
        // A case without both times, for example one excluded by a benchmark filter, gets no row.
        if (ours == reporter.nanoseconds.end() || peer == reporter.nanoseconds.end())
            continue;
        const double ratio = ours->second / peer->second;
        // Strictly above the goal: a ratio of exactly 2.0 is not counted. 500 ns against 200 ns
        // gives 2.50 and is marked.
        over += ratio > 2.0 ? 1 : 0;
        std::printf("%-22s %12.1f %12.1f %8.2f%s\n", c.name.c_str(), ours->second, peer->second, ratio,
            ratio > 2.0 ? "  over 2" : "");
    }
    std::printf("%d of %zu sizes over the goal of 2.0\n", over, cases.size());
    benchmark::Shutdown();
    // The exit status does not depend on the ratios; a size over the goal shows only in the
    // printed table and count.
    return 0;
}
