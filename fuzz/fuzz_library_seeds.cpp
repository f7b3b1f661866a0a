// scrivolo-fuzz-library-seeds DIR: writes the database seeds of the library index's fuzzer, each a
// library.sqlite as the program builds it, with the fuzzer's leading byte that reads the rest as a
// database file: one with the schema alone and one holding two RFCs, their citations and the
// relations of a small RFC index. They are packed into pages of 512 bytes, so that mutations reach
// every table of the file within the fuzzer's input size.
#include "library_index.h"
#include "rfc_generator.h"

#include <sqlite3.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool Pack(const std::string& db) {
    sqlite3* handle = nullptr;
    const bool ok = sqlite3_open(db.c_str(), &handle) == SQLITE_OK &&
                    sqlite3_exec(handle, "PRAGMA journal_mode=DELETE; PRAGMA page_size=512; VACUUM;", nullptr,
                                 nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(handle);
    return ok;
}

bool Keep(const std::string& db, const fs::path& out) {
    std::ifstream in(db, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::ofstream seed(out, std::ios::binary);
    seed << '\0' << bytes.str();
    return static_cast<bool>(seed);
}

std::string Rfc(unsigned number, const std::string& cites) {
    rfc_gen::Shape shape;
    shape.pages = 2;
    shape.bodyLinesPerPage = 20;
    shape.header =
        "RFC " + std::to_string(number) + "               A Generated Document              May 2024";
    shape.titleLines = {"Request for Comments: " + std::to_string(number), "Category: Standards Track", "",
                        "                 A Generated Protocol " + std::to_string(number)};
    shape.bodyText = [cites](int page, int index) {
        return "   Protocol text of page " + std::to_string(page) + ", line " + std::to_string(index) +
               ", see " + cites + ".";
    };
    return rfc_gen::Generate(shape).bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    std::string pattern = (fs::temp_directory_path() / "scrivolo-fuzz-seeds-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    const fs::path work = pattern;
    const fs::path lib = work / "rfc";
    fs::create_directories(lib);
    bool ok = true;

    const std::string empty = (work / "empty.sqlite").string();
    {
        CLibraryIndex index(empty);
        ok = ok && index.Update({(work / "none").string()}).written;
    }
    ok = ok && Pack(empty) && Keep(empty, out / "db-schema-only");

    std::ofstream(lib / "rfc1.txt", std::ios::binary) << Rfc(1, "RFC 2 and draft-ietf-x-y-01");
    std::ofstream(lib / "rfc2.txt", std::ios::binary) << Rfc(2, "RFC 1");
    std::ofstream(lib / "rfc-index.xml", std::ios::binary)
        << "<rfc-index><rfc-entry><doc-id>RFC1</doc-id><title>One</title><date><month>May</month>"
           "<year>2024</year></date><obsoleted-by><doc-id>RFC2</doc-id></obsoleted-by>"
           "<current-status>HISTORIC</current-status></rfc-entry><rfc-entry><doc-id>RFC2</doc-id>"
           "<title>Two</title><obsoletes><doc-id>RFC1</doc-id></obsoletes><updates><doc-id>RFC3</doc-id>"
           "</updates></rfc-entry></rfc-index>\n";
    const std::string two = (work / "two.sqlite").string();
    {
        CLibraryIndex index(two);
        ok = ok && index.Update({lib.string()}).indexed == 2;
    }
    ok = ok && Pack(two) && Keep(two, out / "db-two-rfcs");

    std::error_code ec;
    fs::remove_all(work, ec);
    if (!ok)
        std::fprintf(stderr, "%s: the seeds could not be made\n", argv[0]);
    return ok ? 0 : 1;
}
