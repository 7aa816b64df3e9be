// Hot loops of the frame decoder are built twice, for the baseline instruction set and for AVX2
// (signed 32 x 32 -> 64-bit multiplies on four lanes), and chosen at load time. Integer results are
// identical on both paths.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)                               \
    && !defined(__SANITIZE_THREAD__)
#define MP3_HOT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define MP3_HOT_LOOP
#endif
