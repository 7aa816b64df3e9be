// The functions behind each kernel set of Mp3Simd.h. Internal to the frame library.
#pragma once

#include "Mp3Simd.h"

#include <cstdint>

namespace mp3 {

// Declares the kernel stages through one macro expanded once per namespace, so the sets share
// identical signatures; a parameter changed here must change in each namespace's definitions too.
#define MP3_KERNEL_SET_DECLARATIONS                                                                          \
    void hybrid(int32_t* spectrum, int32_t* out, int32_t* overlap, int aliasBoundaries, int longSubbands,    \
        int transforms, int blockType);                                                                      \
    void synthesize(const int32_t* subbands, int32_t* history, int position, short* pcm, int stride);        \
    int middleSide(int32_t* left, int32_t* right, int start, int end);                                       \
    int requantise(int32_t* values, int count, int quarterExponent);

namespace baseline {
// Outside the x86 guard, so this set is declared on every target.
MP3_KERNEL_SET_DECLARATIONS
}
#if MP3_HAVE_X86_KERNELS
namespace avx2 {
MP3_KERNEL_SET_DECLARATIONS
}
namespace avx512 {
// The hybrid of this set runs the AVX2 alias butterflies, so it needs AVX2 as well.
MP3_KERNEL_SET_DECLARATIONS
}
#endif

#undef MP3_KERNEL_SET_DECLARATIONS

} // namespace mp3
