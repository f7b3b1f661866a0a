/*
 * Parses one set of options for three commands, opens the library index and either queries or
 * updates it. Searching and relating print JSON on standard output and refuse to run without an
 * existing index, while reindexing may start from none and reports on standard error alone.
 * Messages of the index go to standard error as well, so that they do not mix with the JSON.
 * Results are built in one string and written at the end, and the outcome of that write decides
 * the exit status.
 */
#include "library_commands.h"

#include "cli_io.h"
#include "json_object_writer.h"
#include "json_string.h"
#include "library_index.h"
#include "library_locations.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const kProgram = "scrivolo-text";

// What the command line asked for. The options are accepted by all three commands: limit and
// hideObsoleted are read by Search, folders by Reindex, and each command judges for itself whether
// the number of words suits it.
struct LibraryArgs {
    std::string database;
    std::vector<std::string> folders;
    std::size_t limit = 20;
    bool hideObsoleted = false;
    std::vector<std::string> words;
};

// Options first or between the words; "--" ends them. False on wrong usage, said on stderr.
bool ParseArgs(int argc, char** args, LibraryArgs& out) {
    // Turned off by "--", after which arguments that begin with a dash are words too, as in:
    // search -- --flag.
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = args[i];
        if (options && a == "--") {
            options = false;
        } else if (options && (a == "--db" || a == "--library" || a == "--limit")) {
            // The value is the next argument as it stands, so a missing one is noticed only at the
            // end of the line: "--db --limit" names a database "--limit".
            if (i + 1 == argc) {
                std::fprintf(stderr, "%s: %s needs a value\n", kProgram, args[i]);
                return false;
            }
            const char* value = args[++i];
            if (a == "--db") {
                out.database = value;
            } else if (a == "--library") {
                // Folders add up in the order given, while a repeated --db or --limit replaces the
                // earlier one.
                out.folders.emplace_back(value);
            } else {
                char* end = nullptr;
                const unsigned long n = std::strtoul(value, &end, 10);
                // Rejects an empty value, trailing characters as in "20x", and zero. A number too
                // large for the type comes back as the type's maximum and fails the upper bound.
                if (*value == '\0' || *end != '\0' || n == 0 || n > 10000) {
                    std::fprintf(stderr, "%s: --limit takes a number from 1 to 10000\n", kProgram);
                    return false;
                }
                out.limit = n;
            }
        } else if (options && a == "--hide-obsoleted") {
            out.hideObsoleted = true;
        } else if (options && a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "%s: unknown option '%s'\n", kProgram, args[i]);
            return false;
        } else {
            // A lone "-" ends up here too, since an option needs a character after its dash.
            out.words.emplace_back(a);
        }
    }
    // The program's own places unless the command line names others.
    const LibraryLocations defaults = DefaultLibraryLocations();
    // An empty value counts as not given, so --db "" also means the default.
    if (out.database.empty())
        out.database = defaults.database;
    if (out.folders.empty())
        out.folders = defaults.folders;
    return true;
}

void PrintMessages(const CLibraryIndex& index) {
    for (const std::string& message : index.Messages())
        std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
}

void AppendStringArray(std::string& out, const std::vector<std::string>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ", ";
        AppendJsonString(out, items[i]);
    }
    out += ']';
}

// Reading commands need an index that is there: one that does not exist is said, not made.
bool IndexIsMissing(const LibraryArgs& args) {
    // Asked before the index is opened, so that a mistyped --db ends with a message.
    if (std::filesystem::exists(args.database))
        return false;
    std::fprintf(stderr, "%s: no library index at '%s'; 'scrivolo-text reindex' builds it\n", kProgram,
                 args.database.c_str());
    return true;
}

int Search(const LibraryArgs& args) {
    // Wrong usage is told before the index is looked for, so it gives 2 even where there is no
    // index.
    if (args.words.empty()) {
        std::fprintf(stderr, "%s: search needs a query\n", kProgram);
        return 2;
    }
    if (IndexIsMissing(args))
        return 1;
    std::string query;
    // Separate arguments and one quoted argument make the same query: tls handshake and "tls
    // handshake" read alike.
    for (const std::string& w : args.words)
        query += (query.empty() ? "" : " ") + w;
    const CLibraryIndex index(args.database);
    PrintMessages(index);
    LibrarySearchOptions options;
    options.limit = args.limit;
    options.hideObsoleted = args.hideObsoleted;
    std::string out;
    for (const LibrarySearchHit& hit : index.Search(query, options)) {
        char rank[32];
        // Four fixed decimals, put in unquoted through Raw so that the rank is a JSON number;
        // Number would use the format of std::to_string instead.
        std::snprintf(rank, sizeof rank, "%.4f", hit.rank);
        JsonObjectWriter line(out);
        line.String("document", hit.document)
            .String("title", hit.title)
            .String("anchor", hit.anchor)
            .String("heading", hit.heading)
            .String("snippet", hit.snippet)
            .Raw("rank", rank)
            .String("status", hit.status);
        // The array is appended straight after its name, in the same string that line writes to,
        // so it must be finished before the next member starts.
        AppendStringArray(line.Member("obsoletedBy"), hit.obsoletedBy);
        line.String("path", hit.path).End();
        out += '\n';
    }
    return WriteOutput(out) ? 0 : 1;
}

int Reindex(const LibraryArgs& args) {
    if (!args.words.empty()) {
        std::fprintf(stderr, "%s: reindex takes no words\n", kProgram);
        return 2;
    }
    CLibraryIndex index(args.database);
    // Printed before the test for writing, so that what the index said on opening is seen even
    // when the run stops there.
    PrintMessages(index);
    if (!index.IsWritable())
        return 1;
    LibraryUpdateResult result;
    // An update can fail in two ways, by an exception or by an error in its result; both end with
    // status 1 and no summary.
    try {
        result = index.Update(args.folders, [](const LibraryProgress& p) {
            std::fprintf(stderr, "[%zu/%zu] %s\n", p.done, p.total, p.path.c_str());
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: the library index cannot be updated: %s\n", kProgram, e.what());
        return 1;
    }
    if (!result.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", kProgram, result.error.c_str());
        return 1;
    }
    // Skipped files are named one by one but do not make the run fail.
    for (const LibrarySkippedFile& f : index.Skipped())
        std::fprintf(stderr, "%s: skipped '%s': %s\n", kProgram, f.path.c_str(), f.reason.c_str());
    std::fprintf(stderr, "%s: %zu indexed, %zu unchanged, %zu removed, %zu skipped; %zu documents in '%s'\n",
                 kProgram, result.indexed, result.unchanged, result.removed, result.skipped,
                 index.DocumentCount(), args.database.c_str());
    return 0;
}

// Writes an array of objects as the value of a member whose name the caller has just written. No
// entries give [], so the member is present either way.
void AppendEntries(std::string& out, const std::vector<LibraryRelatedEntry>& entries) {
    out += '[';
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const LibraryRelatedEntry& e = entries[i];
        if (i > 0)
            out += ", ";
        JsonObjectWriter(out)
            .String("document", e.document)
            .String("title", e.title)
            .String("date", e.date)
            .Bool("inLibrary", e.inLibrary)
            .End();
    }
    out += ']';
}

int Related(const LibraryArgs& args) {
    if (args.words.size() != 1) {
        std::fprintf(stderr, "%s: related takes one RFC number or draft name\n", kProgram);
        return 2;
    }
    if (IndexIsMissing(args))
        return 1;
    const CLibraryIndex index(args.database);
    PrintMessages(index);
    // The word is handed on as typed; the output carries the document name that the index gives
    // back.
    const LibraryRelated r = index.Related(args.words.front());
    std::string out;
    JsonObjectWriter json(out);
    json.String("document", r.document).String("title", r.title).Bool("inLibrary", r.inLibrary);
    AppendEntries(json.Member("obsoletes"), r.obsoletes);
    AppendEntries(json.Member("obsoletedBy"), r.obsoletedBy);
    AppendEntries(json.Member("updates"), r.updates);
    AppendEntries(json.Member("updatedBy"), r.updatedBy);
    // A nested object: it writes to the same string as json, so it has to be closed before json
    // gets its next member. The same holds for citedBy below.
    JsonObjectWriter cites(json.Member("cites"));
    AppendEntries(cites.Member("normative"), r.citesNormative);
    AppendEntries(cites.Member("informative"), r.citesInformative);
    cites.End();
    JsonObjectWriter citedBy(json.Member("citedBy"));
    // The count is the length of the list that follows, so a reader of the output can have it
    // without walking the array.
    citedBy.Number("count", r.citedBy.size());
    AppendEntries(citedBy.Member("documents"), r.citedBy);
    citedBy.End();
    json.End();
    out += '\n';
    return WriteOutput(out) ? 0 : 1;
}

} // namespace

bool IsLibraryCommand(std::string_view command) {
    return command == "search" || command == "reindex" || command == "related";
}

int RunLibraryCommand(int argc, char** args) {
    LibraryArgs parsed;
    // Parsing comes before the command is told apart, so a bad option gives 2 for each of them.
    if (!ParseArgs(argc, args, parsed))
        return 2;
    const std::string_view command = args[0];
    if (command == "search")
        return Search(parsed);
    if (command == "reindex")
        return Reindex(parsed);
    // What is left is "related". The caller must have asked IsLibraryCommand first, and a command
    // added there needs its own test here, or it would run as this one.
    return Related(parsed);
}

void PrintLibraryUsage(std::FILE* out) {
    std::fprintf(out,
                 "\n"
                 "Library commands (on the library index beside the user's rfc/ folder):\n"
                 "  %s search [OPTIONS] QUERY   sections that match, best first, one JSON object per line\n"
                 "  %s reindex [OPTIONS]        build or update the index, progress on standard error\n"
                 "  %s related [OPTIONS] N      obsoletes, updates, cites and cited by of RFC N, as JSON\n"
                 "  --db FILE          the index database (default: library.sqlite in the data folder)\n"
                 "  --library DIR      a library folder, in place of the program's (may be repeated)\n"
                 "  --limit N          search: at most N results (20)\n"
                 "  --hide-obsoleted   search: leave out obsoleted RFCs\n",
                 kProgram, kProgram, kProgram);
}
