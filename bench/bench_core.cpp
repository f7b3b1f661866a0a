// The document's load, its indexing and its references, beside a floor: one pass counting the line
// feeds of the same bytes, the least that any line-based processing of the text must do.
#include "bench_inputs.h"
#include "full_contents.h"
#include "reference_finder.h"
#include "reference_resolver.h"
#include "rfc_document.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The input's bytes as a file, read without a copy of its own.
class BenchFile : public CFile {
public:
    explicit BenchFile(const std::vector<char>& bytes) : m_bytes(bytes) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, m_bytes.size() - m_nPos);
        std::memcpy(buffer, m_bytes.data() + m_nPos, n);
        m_nPos += n;
        return n;
    }

private:
    const std::vector<char>& m_bytes;
    std::size_t m_nPos = 0;
};

void BM_Floor_CountLines(benchmark::State& state, const BenchInput* input) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(input->bytes.data());
        const auto lines = std::count(input->bytes.begin(), input->bytes.end(), '\n');
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
}

void BM_LoadRfc(benchmark::State& state, const BenchInput* input) {
    // One document for all iterations, as its buffers are meant to be reused by a load.
    static const auto doc = std::make_unique<CRfcDocument>();
    for (auto _ : state) {
        BenchFile file(input->bytes);
        doc->LoadRfc(&file);
        benchmark::DoNotOptimize(doc->NoHFBuffer().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
}

void BM_Index(benchmark::State& state, const BenchInput* input) {
    static const auto doc = std::make_unique<CRfcDocument>();
    BenchFile file(input->bytes);
    doc->LoadRfc(&file);
    for (auto _ : state) {
        // As the load runs them, with the lengths that it knows.
        auto pages = ScanPageBreaks(doc->OriginalBuffer(), doc->OriginalLength());
        auto sections = ScanSectionHeadings(doc->OriginalBuffer(), doc->OriginalLength());
        auto sectionsNoHF = ScanSectionHeadings(doc->NoHFBuffer(), doc->NoHFLength());
        benchmark::DoNotOptimize(pages.data());
        benchmark::DoNotOptimize(sections.data());
        benchmark::DoNotOptimize(sectionsNoHF.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
    state.counters["pages"] = static_cast<double>(ScanPageBreaks(doc->OriginalBuffer()).size());
    state.counters["sections"] = static_cast<double>(ScanSectionHeadings(doc->OriginalBuffer()).size());
}

// What the full contents add to a load: their reading of both texts, over the headings the load found.
void BM_FullContents(benchmark::State& state, const BenchInput* input) {
    static const auto doc = std::make_unique<CRfcDocument>();
    BenchFile file(input->bytes);
    doc->LoadRfc(&file);
    std::size_t entries = 0;
    for (auto _ : state) {
        const auto original =
            BuildFullContents(doc->OriginalBuffer(), doc->OriginalLength(), doc->SectionHeadings());
        const auto noHF = BuildFullContents(doc->NoHFBuffer(), doc->NoHFLength(), doc->SectionHeadingsNoHF());
        entries = original.size();
        benchmark::DoNotOptimize(original.data());
        benchmark::DoNotOptimize(noHF.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
    state.counters["entries"] = static_cast<double>(entries);
}

// Every reference of the original text in one pass, as scrivolo-text refs finds them; the view
// itself only looks at the lines in sight.
void BM_FindReferences(benchmark::State& state, const BenchInput* input) {
    static const auto doc = std::make_unique<CRfcDocument>();
    BenchFile file(input->bytes);
    doc->LoadRfc(&file);
    const std::string_view text(doc->OriginalBuffer(), doc->OriginalLength());
    std::size_t found = 0;
    for (auto _ : state) {
        const auto refs = FindReferences(text);
        found = refs.size();
        benchmark::DoNotOptimize(refs.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
    state.counters["references"] = static_cast<double>(found);
}

// A new resolver of the original text asked as the view asks it. `entries`: whether a citation
// lives, what the first citation in sight reads (the list of references); `whole`: besides, where a
// citation of a section and a section land, what the first reference followed or hovered reads (the
// documents that the entries name, the headings).
void BM_ReferenceResolver(benchmark::State& state, const BenchInput* input, bool whole) {
    static const auto doc = std::make_unique<CRfcDocument>();
    BenchFile file(input->bytes);
    doc->LoadRfc(&file);
    const RfcText original = doc->Text(DisplayMode::Original);
    const std::string_view text(original.text, original.length);
    // As the finder reads them in a sentence.
    const std::vector<TextReference> asked = FindReferences("See [HTTP], Section 2, and Section 3.\n");
    if (asked.size() != 2 || asked[0].document.kind != ReferencedDocument::Kind::Citation ||
        asked[0].anchor.kind != ReferenceAnchor::Kind::Section) {
        state.SkipWithError("the finder no longer reads the references asked");
        return;
    }
    const ReferenceTarget& citation = asked[0];
    const ReferenceTarget& section = asked[1];
    for (auto _ : state) {
        const CReferenceResolver resolver(text, original.headings);
        benchmark::DoNotOptimize(resolver.IsLive(citation, 0));
        if (whole) {
            benchmark::DoNotOptimize(resolver.Resolve(citation));
            benchmark::DoNotOptimize(resolver.Resolve(section));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
}

} // namespace

void RegisterCoreBenchmarks() {
    for (const BenchInput& input : BenchInputs()) {
        benchmark::RegisterBenchmark(("BM_Floor_CountLines/" + input.name).c_str(), BM_Floor_CountLines,
                                     &input)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_LoadRfc/" + input.name).c_str(), BM_LoadRfc, &input)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_FullContents/" + input.name).c_str(), BM_FullContents, &input)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_Index/" + input.name).c_str(), BM_Index, &input)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_FindReferences/" + input.name).c_str(), BM_FindReferences, &input)
            ->Unit(benchmark::kMicrosecond);
        for (const bool whole : {false, true})
            benchmark::RegisterBenchmark(
                ("BM_ReferenceResolver/" + std::string(whole ? "whole/" : "entries/") + input.name).c_str(),
                BM_ReferenceResolver, &input, whole)
                ->Unit(benchmark::kMicrosecond);
    }
    const BenchInput& formFeeds = PathologicalInput("formfeeds");
    benchmark::RegisterBenchmark("BM_Floor_CountLines/formfeeds", BM_Floor_CountLines, &formFeeds)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LoadRfc/formfeeds", BM_LoadRfc, &formFeeds)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FullContents/formfeeds", BM_FullContents, &formFeeds)
        ->Unit(benchmark::kMicrosecond);
    const BenchInput& headings = PathologicalInput("headings");
    benchmark::RegisterBenchmark("BM_Floor_CountLines/headings", BM_Floor_CountLines, &headings)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LoadRfc/headings", BM_LoadRfc, &headings)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_FullContents/headings", BM_FullContents, &headings)
        ->Unit(benchmark::kMicrosecond);
}
