// The main of a benchmark whose widgets live from the first benchmark to the end. Widgets left to
// the exit handlers are destroyed after Qt's per-thread data is gone, and the process crashes
// once the results are printed; so they are torn down here, before main returns.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace bench_support {

inline int runThenTearDown(int argc, char** argv, const std::function<void()>& tearDown)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tearDown();
    return 0;
}

} // namespace bench_support
