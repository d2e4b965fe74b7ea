// The benchmarks run with the heap settings every program of the project starts with, so
// that a figure is what the editor or a command would see.
#include <benchmark/benchmark.h>

#include "heap_settings.h"

int main(int argc, char** argv)
{
    fix_heap_thresholds();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
