// scrivolo-bench: every benchmark of the program in one executable. Benchmarks are registered at
// run time so that the "/file" variants exist only when SCRIVOLO_BENCH_FILE names a file.
#include "bench_inputs.h"
#include "rfc_generator.h"
#include "rfc_text.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

const std::vector<BenchInput>& BenchInputs() {
    static const std::vector<BenchInput> inputs = [] {
        std::vector<BenchInput> list;
        const std::string generated = GenerateRfcText(RFC_BUFFER_SIZE);
        list.push_back(BenchInput{"generated", std::vector<char>(generated.begin(), generated.end())});
        if (const char* path = std::getenv("SCRIVOLO_BENCH_FILE"); path != nullptr && *path != '\0') {
            std::ifstream in(path, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "scrivolo-bench: cannot open '%s': %s\n", path, std::strerror(errno));
                std::exit(1);
            }
            list.push_back(BenchInput{"file", std::vector<char>(std::istreambuf_iterator<char>(in), {})});
        }
        return list;
    }();
    return inputs;
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterCoreBenchmarks();
    // Benchmarks of the window classes register here, built only with the GUI.
#ifdef SCRIVOLO_BENCH_GUI
    RegisterGuiBenchmarks();
    RegisterReadingBenchmarks();
#endif
    benchmark::RunSpecifiedBenchmarks();
#ifdef SCRIVOLO_BENCH_GUI
    ShutdownGuiBenchmarks();
#endif
    benchmark::Shutdown();
    return 0;
}
