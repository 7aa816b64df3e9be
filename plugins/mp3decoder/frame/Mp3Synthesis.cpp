// Polyphase synthesis filter bank: 32 subband samples to 32 PCM samples. The matrixing
// V[n] = sum_k cos((16 + n)(2k + 1) pi / 64) S[k] (n = 0..63) is computed from the 32 values
// A[m] = sum_k cos(m (2k + 1) pi / 64) S[k], m = 0..31, by the cosine's symmetries; the window
// D is applied exactly (integers D x 65536).
#include "Mp3Primitives.h"
#include "Mp3Simd.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

inline int32_t clampSample(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kMP3SampleLimit, kMP3SampleLimit));
}

// One stage of size N of the matrixing: the odd outputs j (at a[step * j]) from the differences
// cur[k] - cur[N - 1 - k]; cur keeps the sums, the input of the next stage of size N / 2.
// Differences fit 32 bits for any clamped input up to the stage of size 8 and beyond it for all
// but hostile data; clamping keeps every sum of Q29 products inside 64 bits.
template <int N> inline const int32_t* dctStage(int64_t* cur, int32_t* a, int step, const int32_t* c)
{
    constexpr int half = N / 2;
    int32_t diff[half];
    for (int k = 0; k < half; ++k) {
        diff[k] = static_cast<int32_t>(std::clamp<int64_t>(cur[k] - cur[N - 1 - k], -INT32_MAX, INT32_MAX));
        cur[k] = cur[k] + cur[N - 1 - k];
    }
    for (int j = 1; j < N; j += 2, c += half) {
        int64_t acc = 0;
        for (int k = 0; k < half; ++k)
            acc += int64_t(diff[k]) * c[k];
        a[step * j] = clampSample((acc + (int64_t(1) << 28)) >> 29);
    }
    return c;
}

MP3_HOT_LOOP void _sSynthPQMFCore_MP3(
    const int32_t* s, int32_t* history, int position, short* pcm, int stride)
{
    const mp3::DerivedTables& t = mp3::derivedTables();
    // A[m] = sum_k S[k] cos(m (2k + 1) pi / 64) as a DCT of size 32 split by the symmetry
    // k <-> n - 1 - k: odd outputs from differences, even outputs a DCT of half size of sums.
    int32_t a[32];
    int64_t cur[32];
    for (int k = 0; k < 32; ++k)
        cur[k] = s[k];
    const int32_t* c = t.synthCos;
    c = dctStage<32>(cur, a, 1, c);
    c = dctStage<16>(cur, a, 2, c);
    c = dctStage<8>(cur, a, 4, c);
    c = dctStage<4>(cur, a, 8, c);
    dctStage<2>(cur, a, 16, c);
    a[0] = clampSample(cur[0]);
    int32_t* v = history;
    auto at = [position](int n) { return (position + n) & 1023; };
    for (int n = 0; n < 16; ++n)
        v[at(n)] = a[n + 16];
    v[at(16)] = 0;
    for (int n = 17; n < 48; ++n)
        v[at(n)] = -a[48 - n];
    v[at(48)] = -a[0];
    for (int n = 49; n < 64; ++n)
        v[at(n)] = -a[n - 48];

    // The position is a multiple of 64, so no run of 32 values below wraps around the history.
    int64_t acc[32] = {};
    for (int i = 0; i < 8; ++i) {
        const int32_t* v0 = v + at(128 * i);
        const int32_t* v1 = v + at(128 * i + 96);
        const int32_t* d0 = mp3::kSynthWindow + 64 * i;
        const int32_t* d1 = d0 + 32;
        for (int j = 0; j < 32; ++j)
            acc[j] += int64_t(d0[j]) * v0[j] + int64_t(d1[j]) * v1[j];
    }
    for (int j = 0; j < 32; ++j) {
        // Q24 x 2^16 window scale = Q40; one LSB of 16-bit PCM is 2^25 of that.
        const int64_t sample = (acc[j] + (int64_t(1) << 24)) >> 25;
        pcm[j * stride] = static_cast<short>(std::clamp<int64_t>(sample, -32768, 32767));
    }
}

} // namespace

int ippsSynthPQMF_MP3_32s16s(
    const int32_t* subbandSamples, short* pcm, int32_t* history, int* position, int stride)
{
    if (!subbandSamples || !pcm || !history || !position || stride < 1)
        return kMP3BadArgument;
    const int newPosition = (*position - 64) & 1023;
    _sSynthPQMFCore_MP3(subbandSamples, history, newPosition, pcm, stride);
    *position = newPosition;
    return kMP3Ok;
}

void _ippsZero_Audio_32s(int32_t* dst, int length)
{
    if (dst && length > 0)
        std::memset(dst, 0, sizeof(int32_t) * static_cast<size_t>(length));
}

void _ippsSet_Audio_32s(int32_t* dst, int32_t value, int length)
{
    if (dst && length > 0)
        std::fill(dst, dst + length, value);
}

void _ippsCopy_Audio_32s(int32_t* dst, const int32_t* src, int length)
{
    if (dst && src && length > 0)
        std::memmove(dst, src, sizeof(int32_t) * static_cast<size_t>(length));
}
