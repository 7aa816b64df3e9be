#include "reader/dsp/dct/DctVectorPasses.h"

#include "reader/dsp/dct/DctTables.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define DCT_VECTOR_PASSES 1
#include <immintrin.h>
#else
#define DCT_VECTOR_PASSES 0
#endif

namespace dsp::detail {

#if DCT_VECTOR_PASSES

namespace {

#define DCT_VECTOR __attribute__((target("avx2")))

constexpr DctWork kRootHalfQ31 = 0x5A82799A; // sqrt(1/2) in Q31

constexpr DctWork kBit(int n)
{
    return DctWork { 1 } << n;
}

// (v c + 2^29) >> 30 exactly in each lane, for |v| < 2^62 and c a 32-bit value: v is split as
// h 2^32 + l with l the low 32 bits read signed, so that both products are signed 32 x 32 bits;
// h c 2^32 is a whole multiple of 2^30, and the rounded low product is shifted with a bias of
// 2^62 that makes it non-negative (the baseline has no arithmetic 64-bit shift).
DCT_VECTOR inline __m256i weigh(__m256i v, __m256i cosine) noexcept
{
    const __m256i high = _mm256_srli_epi64(_mm256_add_epi64(v, _mm256_set1_epi64x(kBit(31))), 32);
    const __m256i highProduct = _mm256_mul_epi32(high, cosine);
    const __m256i lowProduct = _mm256_mul_epi32(v, cosine);
    const __m256i rounded
        = _mm256_srli_epi64(_mm256_add_epi64(lowProduct, _mm256_set1_epi64x(kBit(62) + kBit(29))), 30);
    return _mm256_sub_epi64(
        _mm256_add_epi64(_mm256_slli_epi64(highProduct, 2), rounded), _mm256_set1_epi64x(kBit(32)));
}

// Four butterflies; the halving ones shift right arithmetically through the same bias.
template <bool Halving>
DCT_VECTOR inline void butterflies(__m256i& low, __m256i& high, __m256i cosine) noexcept
{
    const __m256i p = weigh(high, cosine);
    if constexpr (Halving) {
        const __m256i a = _mm256_add_epi64(low, _mm256_set1_epi64x(kBit(62) + 1));
        const __m256i bias = _mm256_set1_epi64x(kBit(61));
        low = _mm256_sub_epi64(_mm256_srli_epi64(_mm256_add_epi64(a, p), 1), bias);
        high = _mm256_sub_epi64(_mm256_srli_epi64(_mm256_sub_epi64(a, p), 1), bias);
    } else {
        const __m256i a = low;
        low = _mm256_add_epi64(a, p);
        high = _mm256_sub_epi64(a, p);
    }
}

DCT_VECTOR inline __m256i load(const DctWork* at) noexcept
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

DCT_VECTOR inline void store(DctWork* at, __m256i value) noexcept
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), value);
}

DCT_VECTOR inline __m256i cosines(const std::int32_t* at) noexcept
{
    return _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

int cosineBlock(int length) noexcept
{
    return 1024 - length;
}

template <bool Halving> DCT_VECTOR void pass(DctWork* work, int n, int length) noexcept
{
    const int half = length / 2;
    const std::int32_t* table = tables::dctCosineTable + cosineBlock(length);
    for (DctWork* low = work; low < work + n; low += length) {
        DctWork* high = low + half;
        for (int i = 0; i < half; i += 4) {
            __m256i a = load(low + i);
            __m256i b = load(high + i);
            butterflies<Halving>(a, b, cosines(table + i));
            store(low + i, a);
            store(high + i, b);
        }
    }
}

template <bool HalvingFirst, bool HalvingSecond>
DCT_VECTOR void passPair(DctWork* work, int n, int length) noexcept
{
    const int half = length / 2;
    const std::int32_t* first = tables::dctCosineTable + cosineBlock(length);
    const std::int32_t* second = tables::dctCosineTable + cosineBlock(2 * length);
    for (DctWork* block = work; block < work + n; block += 2 * length) {
        for (int i = 0; i < half; i += 4) {
            __m256i w0 = load(block + i);
            __m256i w1 = load(block + i + half);
            __m256i w2 = load(block + i + length);
            __m256i w3 = load(block + i + length + half);
            const __m256i c = cosines(first + i);
            butterflies<HalvingFirst>(w0, w1, c);
            butterflies<HalvingFirst>(w2, w3, c);
            butterflies<HalvingSecond>(w0, w2, cosines(second + i));
            butterflies<HalvingSecond>(w1, w3, cosines(second + i + half));
            store(block + i, w0);
            store(block + i + half, w1);
            store(block + i + length, w2);
            store(block + i + length + half, w3);
        }
    }
}

// The bit-reversed load with the first two passes for four blocks of four at a time: lane t
// reads elements r + t, r + t + N/2, r + t + N/4 and r + t + 3N/4 of the pre-subtracted block
// (r a multiple of 4), and its four results go to the block of four at the reversal of r + t.
template <typename Scale>
DCT_VECTOR void loadFirstPasses(const DctWork* block, DctWork* work, int order, Scale scale) noexcept
{
    const int n = 1 << order;
    const int quarter = n / 4;
    const __m256i c2 = _mm256_set1_epi64x(tables::dctCosineTable[cosineBlock(2)]);
    const __m256i c40 = _mm256_set1_epi64x(tables::dctCosineTable[cosineBlock(4)]);
    const __m256i c41 = _mm256_set1_epi64x(tables::dctCosineTable[cosineBlock(4) + 1]);
    int reversed = 0; // the (order - 2)-bit reversal of r
    for (int r = 0; r < quarter; r += 4) {
        const __m256i x0 = scale(load(block + r));
        const __m256i x1 = scale(load(block + r + n / 2));
        const __m256i x2 = scale(load(block + r + quarter));
        const __m256i x3 = scale(load(block + r + n / 2 + quarter));
        const __m256i p01 = weigh(x1, c2);
        const __m256i p23 = weigh(x3, c2);
        const __m256i a0 = _mm256_add_epi64(x0, p01);
        const __m256i a1 = _mm256_sub_epi64(x0, p01);
        const __m256i p0 = weigh(_mm256_add_epi64(x2, p23), c40);
        const __m256i p1 = weigh(_mm256_sub_epi64(x2, p23), c41);
        const __m256i o0 = _mm256_add_epi64(a0, p0);
        const __m256i o1 = _mm256_add_epi64(a1, p1);
        const __m256i o2 = _mm256_sub_epi64(a0, p0);
        const __m256i o3 = _mm256_sub_epi64(a1, p1);
        // Lane t's four results into one register each.
        const __m256i t0 = _mm256_unpacklo_epi64(o0, o1);
        const __m256i t1 = _mm256_unpackhi_epi64(o0, o1);
        const __m256i t2 = _mm256_unpacklo_epi64(o2, o3);
        const __m256i t3 = _mm256_unpackhi_epi64(o2, o3);
        store(work + 4 * reversed, _mm256_permute2x128_si256(t0, t2, 0x20));
        store(work + 4 * (reversed + quarter / 2), _mm256_permute2x128_si256(t1, t3, 0x20));
        store(work + 4 * (reversed + quarter / 4), _mm256_permute2x128_si256(t0, t2, 0x31));
        store(work + 4 * (reversed + quarter / 2 + quarter / 4), _mm256_permute2x128_si256(t1, t3, 0x31));
        int bit = quarter / 8;
        while ((reversed & bit) != 0) {
            reversed ^= bit;
            bit /= 2;
        }
        reversed |= bit;
    }
}

// The finish of the inverse for a positive undo shift, four outputs of each half at a time:
// the optional product by sqrt(2), the rounded shift (through a bias of 2^62) and saturation,
// with the first half going to the even outputs and the second half, backwards, to the odd ones.
template <bool RootTwo>
DCT_VECTOR void finishOutputs(const DctWork* work, std::int32_t* destination, int order, int undo) noexcept
{
    const int n = 1 << order;
    const __m256i root = _mm256_set1_epi64x(kRootHalfQ31);
    const __m128i count = _mm_cvtsi32_si128(undo);
    const __m256i add = _mm256_set1_epi64x(kBit(62) + kBit(undo - 1));
    const __m256i bias = _mm256_set1_epi64x(kBit(62 - undo));
    const __m256i largest = _mm256_set1_epi64x(INT32_MAX);
    const __m256i smallest = _mm256_set1_epi64x(INT32_MIN);
    const auto finish = [&](__m256i value) DCT_VECTOR {
        if constexpr (RootTwo)
            value = weigh(value, root);
        value = _mm256_sub_epi64(_mm256_srl_epi64(_mm256_add_epi64(value, add), count), bias);
        value = _mm256_blendv_epi8(value, largest, _mm256_cmpgt_epi64(value, largest));
        return _mm256_blendv_epi8(value, smallest, _mm256_cmpgt_epi64(smallest, value));
    };
    for (int k = 0; k < n / 2; k += 4) {
        const __m256i even = finish(load(work + k));
        const __m256i odd = finish(_mm256_permute4x64_epi64(load(work + n - 4 - k), 0x1B));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + 2 * k),
            _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA));
    }
}

struct ScaleUp {
    __m128i count;
    DCT_VECTOR __m256i operator()(__m256i value) const noexcept { return _mm256_sll_epi64(value, count); }
};

// (v + 2^(s-1)) >> s through a bias of 2^62 (the values stay far below it).
struct ScaleDown {
    __m128i count;
    __m256i add;
    __m256i bias;
    DCT_VECTOR __m256i operator()(__m256i value) const noexcept
    {
        return _mm256_sub_epi64(_mm256_srl_epi64(_mm256_add_epi64(value, add), count), bias);
    }
};

struct Keep {
    DCT_VECTOR __m256i operator()(__m256i value) const noexcept { return value; }
};

} // namespace

bool dctVectorPasses() noexcept
{
    return __builtin_cpu_supports("avx2");
}

DCT_VECTOR void dctLoadInvVector(const DctWork* block, DctWork* work, int order, int shift) noexcept
{
    if (shift > 0) {
        loadFirstPasses(block, work, order, ScaleUp { _mm_cvtsi32_si128(shift) });
    } else if (shift < 0) {
        const int down = -shift;
        loadFirstPasses(block, work, order,
            ScaleDown { _mm_cvtsi32_si128(down), _mm256_set1_epi64x(kBit(62) + kBit(down - 1)),
                _mm256_set1_epi64x(kBit(62 - down)) });
    } else {
        loadFirstPasses(block, work, order, Keep {});
    }
}

void dctFinishInvVector(
    const DctWork* work, std::int32_t* destination, int order, bool rootTwo, int undo) noexcept
{
    if (rootTwo)
        finishOutputs<true>(work, destination, order, undo);
    else
        finishOutputs<false>(work, destination, order, undo);
}

DCT_VECTOR void dctPassFwdVector(DctWork* work, int n, int length) noexcept
{
    const int half = length / 2;
    const std::int32_t* table = tables::dctCosineTable + cosineBlock(length);
    for (DctWork* low = work; low < work + n; low += length) {
        DctWork* high = low + half;
        for (int i = 0; i < half; i += 4) {
            const __m256i a = load(low + i);
            const __m256i d = load(high + i);
            store(low + i, _mm256_add_epi64(a, d));
            store(high + i, weigh(_mm256_sub_epi64(a, d), cosines(table + i)));
        }
    }
}

DCT_VECTOR void dctPostAddVector(DctWork* work, int order, int group) noexcept
{
    const int steps = (1 << order) / (2 * group) - 1;
    // Four neighbouring columns in one register, each running value kept there.
    for (int j = 0; j < group; j += 4) {
        __m256i running = load(work + group + j);
        for (int t = 1; t <= steps; ++t) {
            DctWork* target = work + (2 * t + 1) * group + j;
            running = _mm256_sub_epi64(load(target), running);
            store(target, running);
        }
    }
}

DCT_VECTOR void dctPreSubtractVector(DctWork* work, int n, int distance) noexcept
{
    // Four neighbouring columns in one register, each running value kept there.
    for (int j = 0; j < distance / 2; j += 4) {
        __m256i running = load(work + n - 4 - j);
        for (int e = n - 1 - distance; e >= distance - 1; e -= distance) {
            running = _mm256_sub_epi64(load(work + e - j - 3), running);
            store(work + e - j - 3, running);
        }
    }
}

void dctPassInvVector(DctWork* work, int n, int length, bool halving) noexcept
{
    if (halving)
        pass<true>(work, n, length);
    else
        pass<false>(work, n, length);
}

void dctPassPairInvVector(DctWork* work, int n, int length, bool halvingFirst, bool halvingSecond) noexcept
{
    if (halvingFirst)
        passPair<true, true>(work, n, length);
    else if (halvingSecond)
        passPair<false, true>(work, n, length);
    else
        passPair<false, false>(work, n, length);
}

#else

bool dctVectorPasses() noexcept
{
    return false;
}

void dctLoadInvVector(const DctWork*, DctWork*, int, int) noexcept { }

void dctFinishInvVector(const DctWork*, std::int32_t*, int, bool, int) noexcept { }

void dctPassFwdVector(DctWork*, int, int) noexcept { }

void dctPostAddVector(DctWork*, int, int) noexcept { }

void dctPreSubtractVector(DctWork*, int, int) noexcept { }

void dctPassInvVector(DctWork*, int, int, bool) noexcept { }

void dctPassPairInvVector(DctWork*, int, int, bool, bool) noexcept { }

#endif

} // namespace dsp::detail
