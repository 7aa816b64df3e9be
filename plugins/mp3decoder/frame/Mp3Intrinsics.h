// The x86 intrinsics of the AVX2 and AVX-512 kernel sets (Mp3Simd.h), for the kernels' own files.
#pragma once

#include "Mp3Simd.h"

#if MP3_HAVE_X86_KERNELS
// GCC 12 takes the deliberately undefined pass-through operands inside the AVX-512 intrinsics
// for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif
