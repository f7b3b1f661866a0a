// The texts every benchmark runs on: "generated" always, "file" when SCRIVOLO_BENCH_FILE names one.
#pragma once

#include <string>
#include <vector>

struct BenchInput {
    std::string name; // the part after the benchmark's name: "generated" or "file"
    std::vector<char> bytes;
};

// Reads the inputs once; exits with a message when SCRIVOLO_BENCH_FILE cannot be read.
const std::vector<BenchInput>& BenchInputs();

// Each file of benchmarks offers one function that registers them for every input.
void RegisterCoreBenchmarks();
#ifdef SCRIVOLO_BENCH_GUI
void RegisterGuiBenchmarks();
// Closes the windows and ends the application; main calls it before returning.
void ShutdownGuiBenchmarks();
// Find's match count and the index following the reader; after the GUI's, which make the application.
void RegisterReadingBenchmarks();
#endif
