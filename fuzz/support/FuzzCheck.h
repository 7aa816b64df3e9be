// The invariant check of the fuzz targets that test what a parser made of their input: a broken
// invariant prints where it is and what it says, then aborts, so that libFuzzer keeps the input
// and the replay test fails on it.
#pragma once

#include <cstdio>
#include <cstdlib>

inline void fuzzCheck(bool condition, const char* file, int line, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s:%d: broken invariant: %s\n", file, line, what);
        std::abort();
    }
}

#define CHECK(condition) fuzzCheck((condition), __FILE__, __LINE__, #condition)
