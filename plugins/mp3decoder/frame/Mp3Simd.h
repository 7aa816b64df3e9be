// Hot loops of the frame decoder exist twice: a baseline version and an AVX2 version (signed
// 32 x 32 -> 64-bit multiplies on four lanes, vpmuldq), the latter chosen at run time when the CPU
// has AVX2. Both compute the same integer sums, so their output is bit-identical; tests switch the
// AVX2 kernels off to check that.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define MP3_HAVE_AVX2_KERNELS 1
#define MP3_AVX2_KERNEL __attribute__((target("avx2")))
#else
#define MP3_HAVE_AVX2_KERNELS 0
#define MP3_AVX2_KERNEL
#endif

// Compiler-cloned loops (no intrinsics): the loader picks the AVX2 clone. Clones need ifunc
// resolvers, which the sanitizer runtimes do not support.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)                               \
    && !defined(__SANITIZE_THREAD__)
#define MP3_HOT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define MP3_HOT_LOOP
#endif

namespace mp3 {

// True when the hand-written AVX2 kernels run: the CPU has AVX2 and they are not switched off.
bool avx2KernelsActive();

// Process-wide switch for tests and benchmarks (on by default); false forces the baseline
// kernels. Not meant to be flipped while another thread decodes.
void setAvx2KernelsEnabled(bool enabled);

} // namespace mp3
