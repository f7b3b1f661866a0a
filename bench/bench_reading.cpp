// Benchmarks of reading comfort: counting the matches of a search over the whole text, as Find does
// for its "N matches", beside the floor of one QString::count over the same text.
#include "bench_inputs.h"

#include "text_decode.h"
#include "text_search.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// A word that every RFC holds hundreds of times; matched as Find's default options do, without
// regard to case.
const QString kCommonWord = QStringLiteral("the");

QString TextOf(const BenchInput& input) {
    return DecodeDocumentText(input.bytes.data(), input.bytes.size());
}

void BM_CountMatches(benchmark::State& state, const BenchInput* input, bool wholeWord) {
    const QString text = TextOf(*input);
    int count = 0;
    for (auto _ : state) {
        count = CountMatches(text, kCommonWord, false, wholeWord);
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = count;
}

void BM_Floor_QStringCount(benchmark::State& state, const BenchInput* input) {
    const QString text = TextOf(*input);
    qsizetype count = 0;
    for (auto _ : state) {
        count = text.count(kCommonWord, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(count);
    }
    state.counters["matches"] = static_cast<double>(count);
}

} // namespace

void RegisterReadingBenchmarks() {
    for (const BenchInput& input : BenchInputs()) {
        const std::string suffix = "/" + input.name;
        benchmark::RegisterBenchmark(("BM_CountMatches" + suffix).c_str(), BM_CountMatches, &input, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_CountMatchesWholeWord" + suffix).c_str(), BM_CountMatches, &input,
                                     true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_Floor_QStringCount" + suffix).c_str(), BM_Floor_QStringCount,
                                     &input)
            ->Unit(benchmark::kMillisecond);
    }
}
