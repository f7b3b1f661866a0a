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

// Inputs that once took quadratic time, each as large as a file the program reads, for the
// benchmarks that they slowed down: "formfeeds" (a form-feed line, over and over: the furniture
// marking and the page index), "headings" (a heading line, over and over: the section index) and
// "blanklines" (a text line, blank lines up to the text cap, a text
// line: printing); "longline" (one line of words up to the text cap) and "longline-middle" (an RFC
// with a 1.9 MB line in its middle): every action on the line in sight.
const BenchInput& PathologicalInput(const std::string& name);

// Each file of benchmarks offers one function that registers them for every input.
void RegisterCoreBenchmarks();
// The placing of fifty errata in the text, beside BM_LoadRfc.
void RegisterErrataBenchmarks();
// The library index on a library of files, beside reading them and a bare FTS5 insert.
void RegisterLibraryBenchmarks();
#ifdef SCRIVOLO_BENCH_GUI
void RegisterGuiBenchmarks();
// Closes the windows and ends the application; main calls it before returning.
void ShutdownGuiBenchmarks();
// Find's match count and the index following the reader; after the GUI's, which make the application.
void RegisterReadingBenchmarks();
#endif
