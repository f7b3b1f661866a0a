// The library index on a library of RFC-shaped files (SCRIVOLO_BENCH_LIBRARY_DOCS of them, 9,000
// for the full size, a few hundred by default) or on the folder SCRIVOLO_BENCH_LIBRARY names, beside
// two floors of the same run: reading the files, and SQLite's own FTS5 insert of each file as one
// row, without any parsing of ours. The index's size on disk is reported against the text's.
#include "bench_inputs.h"
#include "library_index.h"
#include "library_names.h"
#include "rfc_generator.h"
#include "sqlite_db.h"
#include "sqlite_statement.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct BenchLibrary {
    fs::path folder;
    fs::path work; // databases of the benchmarks
    std::vector<fs::path> files;
    std::uintmax_t bytes = 0;
    bool generated = false;

    ~BenchLibrary() {
        std::error_code ec;
        fs::remove_all(work, ec);
        if (generated)
            fs::remove_all(folder, ec);
    }
};

// Sizes of real RFCs: mostly 10-60 kB, some up to a few hundred, a mean near 55 kB.
std::size_t DocumentSize(std::size_t i) {
    const std::size_t r = (i * 2654435761u) % 1000;
    if (r < 600)
        return 10'000 + r * 80;
    if (r < 950)
        return 58'000 + (r - 600) * 250;
    return 150'000 + (r - 950) * 6'000;
}

std::string GeneratedDocument(std::size_t i) {
    const unsigned number = 1000 + static_cast<unsigned>(i);
    std::string text = "Internet Engineering Task Force (IETF)                        A. Writer\n"
                       "Request for Comments: " +
                       std::to_string(number) +
                       "                                   Example\n"
                       "Category: Standards Track                                      May 2020\n\n\n"
                       "        Generated Document Number " +
                       std::to_string(number) + "\n\n";
    text += rfc_gen::SizedText(DocumentSize(i));
    text += "\n\n99.  References\n\n";
    for (unsigned k = 1; k <= 12; ++k)
        text += "   [RFC" + std::to_string(1000 + (number * 7 + k * 131) % 9000) +
                "]  A cited document, RFC " + std::to_string(1000 + (number * 7 + k * 131) % 9000) + ".\n";
    return text;
}

BenchLibrary& Library() {
    static BenchLibrary lib = [] {
        BenchLibrary l;
        std::string pattern = (fs::temp_directory_path() / "scrivolo-bench-library-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("scrivolo-bench: mkdtemp");
            std::exit(1);
        }
        l.work = pattern;
        if (const char* path = std::getenv("SCRIVOLO_BENCH_LIBRARY"); path != nullptr && *path != '\0') {
            l.folder = path;
        } else {
            l.generated = true;
            l.folder = l.work / "library";
            fs::create_directories(l.folder);
            const char* count = std::getenv("SCRIVOLO_BENCH_LIBRARY_DOCS");
            const std::size_t n = count != nullptr ? std::strtoul(count, nullptr, 10) : 500;
            for (std::size_t i = 0; i < n; ++i)
                std::ofstream(l.folder / ("rfc" + std::to_string(1000 + i) + ".txt"), std::ios::binary)
                    << GeneratedDocument(i);
        }
        for (const fs::directory_entry& e : fs::directory_iterator(l.folder))
            if (e.is_regular_file() && e.path().extension() == ".txt") {
                l.files.push_back(e.path());
                l.bytes += e.file_size();
            }
        std::sort(l.files.begin(), l.files.end());
        return l;
    }();
    return lib;
}

// As cat reads: the file's size in one read.
std::string ReadAll(const fs::path& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        text.resize(static_cast<std::size_t>(fs::file_size(path)));
        text.resize(std::fread(text.data(), 1, text.size(), f));
        std::fclose(f);
    }
    return text;
}

void RemoveDatabase(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", ".lock"})
        fs::remove(path + suffix);
}

std::uintmax_t DatabaseBytes(const std::string& path) {
    std::uintmax_t n = 0;
    for (const char* suffix : {"", "-wal"})
        if (fs::exists(path + suffix))
            n += fs::file_size(path + suffix);
    return n;
}

void SetLibraryCounters(benchmark::State& state) {
    state.counters["files"] = static_cast<double>(Library().files.size());
    state.counters["MB"] = static_cast<double>(Library().bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Library().bytes));
}

void BM_LibraryFloor_ReadFiles(benchmark::State& state) {
    for (auto _ : state)
        for (const fs::path& f : Library().files) {
            std::string text = ReadAll(f);
            benchmark::DoNotOptimize(text.data());
        }
    SetLibraryCounters(state);
}

void BM_LibraryFloor_Fts5Insert(benchmark::State& state) {
    const std::string path = (Library().work / "floor.sqlite").string();
    for (auto _ : state) {
        state.PauseTiming();
        RemoveDatabase(path);
        state.ResumeTiming();
        CSqliteDb db(path, CSqliteDb::Mode::ReadWrite);
        db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                "CREATE VIRTUAL TABLE docs USING fts5(body, tokenize='porter unicode61'); BEGIN");
        CSqliteStatement insert(db, "INSERT INTO docs(body) VALUES(?)");
        for (const fs::path& f : Library().files) {
            insert.Bind(1, ReadAll(f)).Run();
            insert.Reset();
        }
        db.Exec("COMMIT");
    }
    state.counters["size_vs_text"] =
        static_cast<double>(DatabaseBytes(path)) / static_cast<double>(Library().bytes);
    SetLibraryCounters(state);
}

void BM_Library_FullIndex(benchmark::State& state) {
    const std::string path = (Library().work / "full.sqlite").string();
    for (auto _ : state) {
        state.PauseTiming();
        RemoveDatabase(path);
        state.ResumeTiming();
        CLibraryIndex index(path);
        index.Update({Library().folder.string()});
    }
    {
        CSqliteDb db(path, CSqliteDb::Mode::ReadWrite);
        db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    state.counters["size_vs_text"] =
        static_cast<double>(DatabaseBytes(path)) / static_cast<double>(Library().bytes);
    SetLibraryCounters(state);
}

// The index that the benchmarks below use, built once.
CLibraryIndex& BuiltIndex() {
    static CLibraryIndex& index = []() -> CLibraryIndex& {
        const std::string path = (Library().work / "built.sqlite").string();
        RemoveDatabase(path);
        static CLibraryIndex built(path);
        built.Update({Library().folder.string()});
        return built;
    }();
    return index;
}

void BM_Library_UpdateOneChanged(benchmark::State& state) {
    CLibraryIndex& index = BuiltIndex();
    // A copy of the first file of its own, so that a real folder is never written.
    const fs::path changed = Library().work / "changed" / "rfc99999.txt";
    fs::create_directories(changed.parent_path());
    const std::string original = ReadAll(Library().files.front());
    const std::vector<std::string> folders{Library().folder.string(), changed.parent_path().string()};
    std::ofstream(changed, std::ios::binary) << original;
    index.Update(folders);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(changed, std::ios::binary) << original << "\n   Changed line " << ++round << ".\n";
        state.ResumeTiming();
        const LibraryUpdateResult r = index.Update(folders);
        if (r.indexed != 1)
            state.SkipWithError("the changed file was not indexed again");
    }
}

void BM_Library_Query(benchmark::State& state) {
    const CLibraryIndex& index = BuiltIndex();
    // Single words, phrases and prefixes, frequent and rare, as readers type them.
    static const char* const kQueries[] = {"protocol",
                                           "handshake",
                                           "\"key share\"",
                                           "retransmit*",
                                           "congestion window",
                                           "\"hello retry request\"",
                                           "MUST NOT",
                                           "receiver",
                                           "octets length",
                                           "extension*",
                                           "\"message field\"",
                                           "zlib",
                                           "server client",
                                           "record",
                                           "\"the protocol\"",
                                           "security considerations",
                                           "IANA",
                                           "timeout",
                                           "value of the field",
                                           "references"};
    std::vector<double> times;
    for (auto _ : state) {
        for (const char* q : kQueries) {
            const auto start = std::chrono::steady_clock::now();
            auto hits = index.Search(q);
            benchmark::DoNotOptimize(hits.data());
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}

void BM_Library_Related(benchmark::State& state) {
    const CLibraryIndex& index = BuiltIndex();
    // RFC 8446 when the folder holds it (its relations fill every list), else the first file.
    const bool tls = fs::exists(Library().folder / "rfc8446.txt");
    const std::string name =
        tls ? "RFC8446" : DocumentNameOfFile(Library().files.front().filename().string());
    for (auto _ : state) {
        LibraryRelated r = index.Related(name);
        benchmark::DoNotOptimize(r.citedBy.data());
    }
}

} // namespace

void RegisterLibraryBenchmarks() {
    // Each runs once a repetition: a full index takes seconds, and its figure is what is asked.
    benchmark::RegisterBenchmark("BM_LibraryFloor_ReadFiles", BM_LibraryFloor_ReadFiles)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_LibraryFloor_Fts5Insert", BM_LibraryFloor_Fts5Insert)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_Library_FullIndex", BM_Library_FullIndex)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_Library_UpdateOneChanged", BM_Library_UpdateOneChanged)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_Library_Query", BM_Library_Query)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_Library_Related", BM_Library_Related)->Unit(benchmark::kMillisecond);
}
