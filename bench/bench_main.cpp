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
        const std::string generated = rfc_gen::SizedText(RFC_BUFFER_SIZE);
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

const BenchInput& PathologicalInput(const std::string& name) {
    static const std::vector<BenchInput> inputs = [] {
        std::vector<BenchInput> list;
        std::vector<char> formFeeds;
        for (std::size_t i = 0; i < RFC_BUFFER_SIZE / 2; ++i) {
            formFeeds.push_back('\f');
            formFeeds.push_back('\n');
        }
        list.push_back(BenchInput{"formfeeds", std::move(formFeeds)});
        // A heading line, over and over: the largest section index a file can have.
        std::vector<char> headings;
        while (headings.size() + 3 <= RFC_BUFFER_SIZE - 1) {
            headings.push_back('1');
            headings.push_back('.');
            headings.push_back('\n');
        }
        list.push_back(BenchInput{"headings", std::move(headings)});
        const std::string first = "First line\n";
        const std::string last = "Last line\n";
        // As many blank lines as the text cap leaves room for, each one CR LF in the text.
        const std::size_t blankLines = (RFC_TEXT_CAP - 2 * first.size() - 2 * last.size()) / 2;
        const std::string blank = first + std::string(blankLines, '\n') + last;
        list.push_back(BenchInput{"blanklines", std::vector<char>(blank.begin(), blank.end())});
        // Words with references in them, never a line end: a line as long as a file can hold, alone
        // ("longline") and in the middle of an ordinary RFC ("longline-middle").
        const std::string phrase =
            "See Section 3.1 of [RFC9110] and RFC 8446 for the rules, as the text goes on. ";
        auto longLine = [&phrase](std::size_t length) {
            std::string line;
            while (line.size() < length)
                line += phrase;
            line.resize(length);
            return line + '\n';
        };
        const std::string single = longLine(RFC_TEXT_CAP - 1);
        list.push_back(BenchInput{"longline", std::vector<char>(single.begin(), single.end())});
        const std::string rfc = rfc_gen::SizedText(90'000);
        const std::size_t half = rfc.find('\n', rfc.size() / 2) + 1;
        const std::string middle = rfc.substr(0, half) + longLine(1'900'000) + rfc.substr(half);
        list.push_back(BenchInput{"longline-middle", std::vector<char>(middle.begin(), middle.end())});
        return list;
    }();
    for (const BenchInput& input : inputs)
        if (input.name == name)
            return input;
    std::fprintf(stderr, "scrivolo-bench: no input '%s'\n", name.c_str());
    std::exit(1);
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RegisterCoreBenchmarks();
    RegisterErrataBenchmarks();
    RegisterLibraryBenchmarks();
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
