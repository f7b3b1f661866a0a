// The placing of an RFC's errata, beside the load of the same text (BM_LoadRfc): fifty errata whose
// quotes are taken from the text itself, three lines each at even steps (some across a page break),
// each with the section it stands in, and a few that the text does not hold (placed at their
// section or at the top after a search of the whole text).
#include "bench_inputs.h"
#include "errata_placing.h"
#include "rfc_document.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::vector<Erratum> ErrataOf(const CRfcDocument& doc, std::size_t count) {
    const RfcText text = doc.Text(DisplayMode::Original);
    const std::string_view t(text.text, text.length);
    std::vector<std::size_t> starts{0};
    for (std::size_t k = 0; k < t.size(); ++k)
        if (t[k] == '\n')
            starts.push_back(k + 1);
    std::vector<Erratum> errata;
    const std::vector<SectionHeading>& headings = doc.SectionHeadings();
    for (std::size_t i = 0; i < count && starts.size() > 8; ++i) {
        Erratum e;
        e.id = i + 1;
        e.docId = "RFC9999";
        e.rfc = 9999;
        const std::size_t line = (starts.size() - 5) * (i + 1) / (count + 1);
        if (i % 10 == 9) {
            // Words that the text does not hold, half of them global.
            e.origText = "These words stand nowhere in the text " + std::to_string(i);
            e.section = i % 20 == 9 ? "GLOBAL" : "1";
        } else {
            e.origText = std::string(t.substr(starts[line], starts[line + 3] - starts[line]));
            for (const SectionHeading& h : headings) {
                if (h.line > line)
                    break;
                e.section = h.text.substr(0, h.text.find(' '));
            }
        }
        errata.push_back(std::move(e));
    }
    return errata;
}

void BM_PlaceErrata(benchmark::State& state, const BenchInput* input) {
    auto doc = std::make_unique<CRfcDocument>();
    CMemFile file(input->bytes);
    doc->LoadRfc(&file);
    const std::vector<Erratum> errata = ErrataOf(*doc, 50);
    std::size_t atText = 0;
    for (auto _ : state) {
        const std::vector<ErratumPlace> places = PlaceErrata(*doc, errata);
        benchmark::DoNotOptimize(places.data());
        atText = 0;
        for (const ErratumPlace& p : places)
            atText += p.placed == ErratumPlacedAt::Text ? 1 : 0;
    }
    state.counters["errata"] = static_cast<double>(errata.size());
    state.counters["at_text"] = static_cast<double>(atText);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input->bytes.size()));
}

} // namespace

void RegisterErrataBenchmarks() {
    for (const BenchInput& input : BenchInputs())
        benchmark::RegisterBenchmark(("BM_PlaceErrata/" + input.name).c_str(), BM_PlaceErrata, &input)
            ->Unit(benchmark::kMicrosecond);
}
