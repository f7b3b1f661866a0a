/*
 * Loads an RFC, finds out its number, reads that RFC's errata from the list and prints where each
 * one falls in the original text and in the one without page furniture. The steps depend on one
 * another: the number comes from the loaded text or the file name, the list is read for that
 * number, and the places are worked out against the same document. Output is gathered whole and
 * written last, so a run that fails earlier leaves standard output empty.
 */
#include "errata_command.h"

#include "cli_io.h"
#include "errata_list.h"
#include "errata_placing.h"
#include "json_object_writer.h"
#include "library_locations.h"
#include "reference_finder.h"
#include "rfc_document.h"

#include <memory>
#include <string>

namespace {

const char* const kProgram = "scrivolo-text";

// The list of the library: errata.json in its own folder.
std::string DefaultListPath() {
    // The first folder stands for the library's own, so there must be at least one.
    const LibraryLocations locations = DefaultLibraryLocations();
    return locations.folders.front() + "/" + ERRATA_LIST_FILE_NAME;
}

// The line of one erratum: its id, status and type as the list has them, and its place in both texts.
std::string PlaceJson(const Erratum& erratum, const ErratumPlace& place) {
    std::string out;
    JsonObjectWriter(out)
        .Number("id", erratum.id)
        .String("status", erratum.status)
        .String("type", erratum.type)
        .Number("line", place.original.line)
        .Number("lines", place.original.lines)
        .String("placed", ErratumPlacedAtName(place.placed))
        .Number("line_nohf", place.noHF.line)
        .Number("lines_nohf", place.noHF.lines)
        .End();
    out += '\n';
    return out;
}

} // namespace

bool IsErrataCommand(std::string_view command) {
    return command == "errata";
}

void PrintErrataUsage(std::FILE* out) {
    std::fprintf(out, "\n"
                      "  errata [--list ERRATA.json] FILE\n"
                      "             where each erratum of the RFC is placed, one JSON object per line;\n"
                      "             the list defaults to errata.json in the library folder\n");
}

int RunErrataCommand(int argc, char** args) {
    std::string listPath;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = args[i];
        if (a == "--list") {
            if (i + 1 == argc) {
                std::fprintf(stderr, "%s: --list needs a value\n", kProgram);
                return 2;
            }
            // Takes the next argument whatever it looks like, even one that begins with a dash; a
            // second --list replaces the first. A lone "-" is no option and goes on to be the
            // FILE, standard input.
            listPath = args[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "%s: unknown option '%s'\n", kProgram, args[i]);
            return 2;
        } else if (path.empty()) {
            path = args[i];
        } else {
            std::fprintf(stderr, "%s: errata takes one FILE\n", kProgram);
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "%s: errata needs a FILE\n", kProgram);
        return 2;
    }
    if (listPath.empty())
        listPath = DefaultListPath();

    auto doc = std::make_unique<CRfcDocument>();
    // Opening and loading throw the same exception and share one message here.
    try {
        const std::unique_ptr<CFile> file = OpenInput(path);
        doc->LoadRfc(file.get());
    } catch (const CFileException& e) {
        std::fprintf(stderr, "%s: cannot read '%s': %s\n", kProgram, path.c_str(), e.what());
        return 1;
    }
    // The number the text gives itself in its header, else the one of its file name.
    const std::string_view text(doc->OriginalBuffer(), doc->OriginalLength());
    // The header is asked first, with no file name given, so that a renamed file still counts as
    // the RFC it says it is. Zero means that no number was found.
    unsigned rfc = OwnRfcNumber({}, text);
    if (rfc == 0 && path != "-") {
        const std::size_t slash = path.find_last_of('/');
        // The folders are cut off first, so that a number in a folder's name cannot be taken for
        // the RFC's: "rfc/1/rfc9999.txt" is asked as "rfc9999.txt".
        rfc = OwnRfcNumber(slash == std::string::npos ? path : path.substr(slash + 1), {});
    }
    if (rfc == 0) {
        std::fprintf(stderr, "%s: '%s' names no RFC number in its header or its file name\n", kProgram,
                     path.c_str());
        return 1;
    }

    const ErrataList list = ReadErrataFile(listPath, rfc);
    // An unreadable list ends the run; one with an error that is still readable gives a warning
    // below, and what was read is used.
    if (list.Unreadable()) {
        std::fprintf(stderr, "%s: the errata list '%s' cannot be read: %s\n", kProgram, listPath.c_str(),
                     list.error.c_str());
        return 1;
    }
    if (!list.error.empty())
        std::fprintf(stderr, "%s: warning: the errata list '%s' was read in part: %s\n", kProgram,
                     listPath.c_str(), list.error.c_str());

    const std::vector<ErratumPlace> places = PlaceErrata(*doc, list.errata);
    std::string out;
    // Pairs the two lists by index, so the places must come in the order of the errata. With no
    // errata nothing is printed and the status is 0.
    for (std::size_t i = 0; i < places.size(); ++i)
        out += PlaceJson(list.errata[i], places[i]);
    return WriteOutput(out) ? 0 : 1;
}
