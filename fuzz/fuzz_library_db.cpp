// Feeds arbitrary bytes to the library index in two ways, chosen by the first byte. Even: the rest
// is the database file itself, opened as the program opens library.sqlite, searched, asked for
// relations, then brought up to date with an empty library. Odd: the rest is a query, up to four
// RFC texts and an RFC index, separated by kSeparator, indexed and searched. Either way nothing
// may throw out of the index, and what it answers must hold together: hits name documents of the
// library, a second update reads nothing again, an emptied library leaves no document behind.
#include "library_index.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSeparator("\x00\xFF|", 3);

void Check(bool ok, const char* rule) {
    if (!ok) {
        std::fprintf(stderr, "broken: %s\n", rule);
        std::abort();
    }
}

// A folder of this process's own, emptied before every input. libFuzzer ends without running exit
// handlers, so the folders of runs that are over are removed when the next one starts.
const fs::path& Work() {
    static const fs::path dir = [] {
        const std::string prefix = "scrivolo-fuzz-db-";
        std::error_code ec;
        for (const fs::directory_entry& e : fs::directory_iterator(fs::temp_directory_path(), ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0 && !fs::exists("/proc/" + name.substr(prefix.size())))
                fs::remove_all(e.path(), ec);
        }
        const fs::path own = fs::temp_directory_path() / (prefix + std::to_string(getpid()));
        fs::remove_all(own, ec);
        Check(fs::create_directories(own, ec), "a folder of our own");
        return own;
    }();
    return dir;
}

void Fresh() {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(Work()))
        fs::remove_all(e.path(), ec);
    fs::create_directories(Work() / "rfc", ec);
}

void Put(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Ask(const CLibraryIndex& index, const std::set<std::string>& documents) {
    for (const char* query : {"protocol", "section*", "\"body text\"", "page OR line", "x NEAR(y z)"}) {
        for (const bool hide : {false, true}) {
            LibrarySearchOptions options;
            options.limit = 8;
            options.hideObsoleted = hide;
            const std::vector<LibrarySearchHit> hits = index.Search(query, options);
            Check(hits.size() <= options.limit, "no more hits than asked");
            if (!documents.empty())
                for (const LibrarySearchHit& h : hits)
                    Check(documents.count(h.document) == 1, "a hit names a document of the library");
        }
    }
    for (const char* name : {"RFC1", "RFC2", "8446", "draft-x-y-00"}) {
        const LibraryRelated r = index.Related(name);
        if (!documents.empty())
            Check(!r.inLibrary || documents.count(r.document) == 1, "only the library's are in it");
    }
    index.Skipped();
    index.DocumentCount();
}

void OpenFile(std::string_view bytes) {
    const std::string db = (Work() / "library.sqlite").string();
    Put(db, bytes);
    CLibraryIndex index(db);
    Ask(index, {});
    const LibraryUpdateResult r = index.Update({(Work() / "rfc").string()}, {}, nullptr, 1);
    if (r.written && r.error.empty()) {
        Check(index.DocumentCount() == 0, "an empty library leaves no document");
        Check(index.Search("protocol").empty(), "an empty library finds nothing");
    }
    Ask(index, {});
}

void IndexTexts(std::string_view bytes) {
    std::vector<std::string_view> parts;
    for (std::size_t pos = 0;;) {
        const std::size_t at = bytes.find(kSeparator, pos);
        parts.push_back(bytes.substr(pos, at == std::string_view::npos ? std::string_view::npos : at - pos));
        if (at == std::string_view::npos || parts.size() == 6)
            break;
        pos = at + kSeparator.size();
    }
    const std::string query(parts[0]);
    std::set<std::string> documents;
    for (std::size_t i = 1; i < parts.size() && i <= 4; ++i) {
        Put(Work() / "rfc" / ("rfc" + std::to_string(i) + ".txt"), parts[i]);
        documents.insert("RFC" + std::to_string(i));
    }
    if (parts.size() == 6)
        Put(Work() / "rfc" / "rfc-index.xml", parts[5]);
    CLibraryIndex index((Work() / "library.sqlite").string());
    Check(index.IsWritable(), "a new index is written");
    const LibraryUpdateResult first = index.Update({(Work() / "rfc").string()}, {}, nullptr, 1);
    Check(first.error.empty(), "a new index takes any text");
    Check(first.indexed + first.skipped == documents.size(), "every file indexed or skipped");
    Check(index.DocumentCount() == first.indexed, "every file indexed is a document");
    const LibraryUpdateResult second = index.Update({(Work() / "rfc").string()}, {}, nullptr, 1);
    Check(second.indexed == 0 && second.removed == 0, "nothing changed, nothing read again");
    Ask(index, documents);
    const std::vector<LibrarySearchHit> hits = index.Search(query);
    for (const LibrarySearchHit& h : hits)
        Check(documents.count(h.document) == 1, "a hit of the reader's query names a document");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    Fresh();
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0)
        OpenFile(rest);
    else
        IndexTexts(rest);
    return 0;
}
