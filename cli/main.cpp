// scrivolo-text: prints what the viewer derives from an RFC file, through the very same load.
#include "build_info.h"
#include "cli_io.h"
#include "errata_command.h"
#include "full_contents.h"
#include "json_object_writer.h"
#include "library_commands.h"
#include "reference_finder.h"
#include "reference_resolver.h"
#include "rfc_document.h"
#include "text_encoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

const char* const kProgram = "scrivolo-text";

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: %s COMMAND FILE\n"
                 "       %s index|outline --full FILE\n"
                 "       %s refs --resolve FILE\n"
                 "Prints what Scrivolo derives from an RFC text file (FILE '-' reads standard input).\n"
                 "\n"
                 "Commands:\n"
                 "  original   the text with every line end made CR LF, page furniture kept\n"
                 "  nohf       the text without page headers, footers and form feeds\n"
                 "  index      pages and section headings of both texts, as one JSON object\n"
                 "  outline    the section tree of the original text, one heading per line\n"
                 "  refs       the references of the original text, one JSON object per line\n"
                 "\n"
                 "Options:\n"
                 "  --full     index and outline read the full contents: appendices, unnumbered\n"
                 "             sections and indented headings too, as a contents list names them\n"
                 "  --resolve  refs says where each reference lands: a line of this text, another\n"
                 "             document and its section, or null\n"
                 "  --help     show this help and exit\n"
                 "  --version  show the version and exit\n",
                 kProgram, kProgram, kProgram);
    // Each command group describes itself, so the help follows the same stream as the text above:
    // standard output when asked for, standard error on wrong usage.
    PrintLibraryUsage(out);
    PrintErrataUsage(out);
}

// Headings as the program shows them: decoded as the whole file is, UTF-8 or Windows-1252.
void AppendSections(std::string& out, const std::vector<SectionHeading>& headings, bool utf8) {
    // One parent per heading, as an index into the same list and not a line number; a negative
    // value marks a heading without a parent.
    const std::vector<int> parents = SectionParents(headings);
    out += '[';
    for (std::size_t i = 0; i < headings.size(); ++i) {
        if (i > 0)
            out += ", ";
        JsonObjectWriter(out)
            .Number("line", headings[i].line)
            .Number("level", headings[i].level)
            .String("text", ToUtf8(headings[i].text, utf8))
            .Number("parent", parents[i])
            .End();
    }
    out += ']';
}

// An empty file is not loaded, as in the viewer.
std::string IndexJson(const CRfcDocument& doc, bool loaded) {
    // The outer object is put together by hand, so its commas and brackets have to be kept in step
    // with the parts between them.
    std::string out = "{\"pages\": [";
    if (loaded) {
        // The page list is built only for a loaded file, as the viewer's page tree is.
        const std::vector<PageEntry> pages = doc.PageIndex().Entries();
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                out += ", ";
            JsonObjectWriter(out).String("label", pages[i].label).Number("line", pages[i].line).End();
        }
    }
    out += "], \"pageLines\": [";
    const CDWordArray& breaks = doc.PageIndex().Breaks();
    for (std::size_t i = 0; i < breaks.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += std::to_string(breaks[i]);
    }
    // Both lists of headings are written, each with the line numbers of its own text, since taking
    // out page furniture moves the lines.
    out += "], \"sections\": ";
    AppendSections(out, doc.SectionHeadings(), doc.IsUtf8());
    out += ", \"sectionsNoHF\": ";
    AppendSections(out, doc.SectionHeadingsNoHF(), doc.IsUtf8());
    out += "}\n";
    return out;
}

std::string Outline(const std::vector<SectionHeading>& headings) {
    const std::vector<int> parents = SectionParents(headings);
    std::vector<int> depth(headings.size(), 0);
    std::string out;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        // Reads the depth of the parent, so parents must come before their children. Parents -1,
        // 0, 1 give depths 0, 1, 2 and indents of 0, 2 and 4 spaces.
        depth[i] = parents[i] < 0 ? 0 : depth[static_cast<std::size_t>(parents[i])] + 1;
        std::string_view label = headings[i].text;
        // A heading may carry its line end, which would break the output line before the line
        // number.
        while (!label.empty() && (label.back() == '\n' || label.back() == '\r'))
            label.remove_suffix(1);
        out += std::string(static_cast<std::size_t>(depth[i]) * 2, ' ');
        out += label;
        out += "  (line " + std::to_string(headings[i].line + 1) + ")\n";
    }
    return out;
}

// Where a reference lands, as the viewer would follow it.
void AppendLanding(std::string& out, const ReferenceLanding& landing, bool utf8) {
    // The caller has already written the member's name, so each case must append exactly one JSON
    // value. A new kind without a case would leave the name with no value.
    switch (landing.kind) {
    case ReferenceLanding::Kind::Nowhere:
        out += "null";
        return;
    case ReferenceLanding::Kind::Line:
        JsonObjectWriter(out).Number("line", landing.line).End();
        return;
    case ReferenceLanding::Kind::Document: {
        // The document goes into a target of its own to be spelled by TargetText, as the targets
        // of references are; the anchor follows as a separate member.
        ReferenceTarget document;
        document.document = landing.document;
        JsonObjectWriter json(out);
        // The member's name tells the two apart: a web address comes under "url", an RFC or other
        // document under "document".
        json.String(landing.document.kind == ReferencedDocument::Kind::Url ? "url" : "document",
                    ToUtf8(document.TargetText(), utf8));
        if (landing.anchor.kind != ReferenceAnchor::Kind::None)
            json.String("anchor", landing.anchor.number);
        json.End();
        return;
    }
    }
}

// Line and column count in the original text, the target as the finder normalised it. The RFC's
// own number is left out, as the viewer leaves it: it points nowhere new; so are the citations
// that the document has no entry for.
std::string ReferencesJson(const CRfcDocument& doc, std::string_view fileName, bool resolve) {
    // The view points into the document's buffer and copies nothing, so doc has to outlive all
    // that is built on it here.
    const RfcText original = doc.Text(DisplayMode::Original);
    const std::string_view view(original.text, original.length);
    const bool utf8 = doc.IsUtf8();
    // An empty file name leaves the header as the one source of the number.
    const unsigned own = OwnRfcNumber(fileName, view);
    const CReferenceResolver resolver(view, original.headings);
    CLineCounter counter(view);
    std::string out;
    for (const TextReference& ref : FindReferences(view)) {
        if (ref.IsWholeRfc(own))
            continue;
        // The line is needed for the output and also by IsLive, so it is worked out before the
        // second filter.
        const LineColumn at = counter.At(ref.offset);
        if (!resolver.IsLive(ref, at.line))
            continue;
        JsonObjectWriter json(out);
        json.Number("line", at.line)
            .Number("column", at.column)
            .Number("length", ref.length)
            .String("kind", ReferenceKindName(ref.kind))
            .String("target", ToUtf8(ref.TargetText(), utf8));
        // "resolved" is present for each reference printed with --resolve, null included; without
        // the option the member is missing altogether.
        if (resolve)
            AppendLanding(json.Member("resolved"), resolver.Resolve(ref), utf8);
        json.End();
        out += '\n';
    }
    return out;
}

// The full contents of one text: the ordinary index's fields, and the number that the parents follow.
std::vector<FullContentsEntry> FullContentsOf(const CRfcDocument& doc, DisplayMode mode) {
    const RfcText text = doc.Text(mode);
    // Built on the ordinary headings of the same text, so the text and its headings must come from
    // one mode; mixing them would point at wrong lines.
    return BuildFullContents(text.text, text.length, text.headings);
}

void AppendFullSections(std::string& out, const std::vector<FullContentsEntry>& entries, bool utf8) {
    out += '[';
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            out += ", ";
        // The parent is stored in the entry itself, so unlike the ordinary sections no separate
        // list of parents is worked out.
        JsonObjectWriter(out)
            .Number("line", entries[i].line)
            .Number("level", entries[i].level)
            .String("number", ToUtf8(entries[i].number, utf8))
            .String("text", ToUtf8(entries[i].text, utf8))
            .Number("parent", entries[i].parent)
            .End();
    }
    out += ']';
}

// "index --full" and "outline --full": the ordinary outputs' shapes over the full contents.
std::string FullContentsOutput(const CRfcDocument& doc, std::string_view command) {
    const std::vector<FullContentsEntry> entries = FullContentsOf(doc, DisplayMode::Original);
    std::string out;
    // Any other command gets the shape of the index; main lets in just these two with --full.
    if (command == "outline") {
        std::vector<std::size_t> depth(entries.size(), 0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const int parent = entries[i].parent;
            // As in Outline, a parent has to stand before its children, for its depth is read
            // here.
            depth[i] = parent < 0 ? 0 : depth[static_cast<std::size_t>(parent)] + 1;
            std::string_view label = entries[i].text;
            while (!label.empty() && (label.back() == '\n' || label.back() == '\r'))
                label.remove_suffix(1);
            out += std::string(depth[i] * 2, ' ');
            out += label;
            out += "  (line " + std::to_string(entries[i].line + 1) + ")\n";
        }
        return out;
    }
    out = "{\"sections\": ";
    AppendFullSections(out, entries, doc.IsUtf8());
    out += ", \"sectionsNoHF\": ";
    // The second text is put through the full contents for the index alone; the outline has
    // returned by now and reads the original.
    AppendFullSections(out, FullContentsOf(doc, DisplayMode::NoHeaderFooter), doc.IsUtf8());
    out += "}\n";
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // Help that cannot be written was not given: the failure is told as any other output's is.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        // Help and version count when they are the single argument; "--help FILE" goes on and ends
        // as an unknown command with status 2.
        if (std::strcmp(argv[1], "--help") == 0)
            PrintUsage(stdout);
        else
            std::printf("%s %s\n", kProgram, ScrivoloVersion());
        // The flush brings out what is still buffered, and ferror remembers a write that failed
        // earlier, which a later flush need not report.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            std::fprintf(stderr, "%s: cannot write the output: %s\n", kProgram, std::strerror(errno));
            return 1;
        }
        return 0;
    }
    // Moved on by one, so that args[0] is the command. These two groups come before the count of
    // arguments is checked, because they parse options and words of their own.
    if (argc >= 2 && IsLibraryCommand(argv[1]))
        return RunLibraryCommand(argc - 1, argv + 1);
    if (argc >= 2 && IsErrataCommand(argv[1]))
        return RunErrataCommand(argc - 1, argv + 1);
    // "--full" stands between the command and the file; without it the arguments are as they were.
    const bool full = argc == 4 && std::strcmp(argv[2], "--full") == 0;
    // An option is recognised with four arguments in all, the program's name included. In "index
    // --full" there are three, so "--full" is taken as the name of the file.
    const bool resolve = argc == 4 && std::strcmp(argv[2], "--resolve") == 0;
    if (argc != 3 && !full && !resolve) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string_view command = argv[1];
    // The option is checked before the command, so an unknown command with --full is told about
    // the option.
    if (full && command != "index" && command != "outline") {
        std::fprintf(stderr, "%s: '--full' goes with index and outline only\n", kProgram);
        PrintUsage(stderr);
        return 2;
    }
    if (resolve && command != "refs") {
        std::fprintf(stderr, "%s: '--resolve' goes with refs only\n", kProgram);
        PrintUsage(stderr);
        return 2;
    }
    // Checked before the file is opened, so a mistyped command gets the usage text and not an
    // error about the file. A new command has to be named here and given its branch at the end.
    if (command != "original" && command != "nohf" && command != "index" && command != "outline" &&
        command != "refs") {
        std::fprintf(stderr, "%s: unknown command '%s'\n", kProgram, argv[1]);
        PrintUsage(stderr);
        return 2;
    }
    // The file is the last argument: index 3 after an option, index 2 without one.
    const std::string path = argv[full || resolve ? 3 : 2];

    auto doc = std::make_unique<CRfcDocument>();
    try {
        const std::unique_ptr<CFile> file = OpenInput(path);
        // Opening and loading throw the same exception; the inner try keeps them apart, so that
        // the message says "cannot read" for a file that did open.
        try {
            doc->LoadRfc(file.get());
        } catch (const CFileException& e) {
            std::fprintf(stderr, "%s: cannot read '%s': %s\n", kProgram, path.c_str(), e.what());
            return 1;
        }
    } catch (const CFileException& e) {
        std::fprintf(stderr, "%s: cannot open '%s': %s\n", kProgram, path.c_str(), e.what());
        return 1;
    }

    // Only the text without furniture comes from the other text; the rest reads the original.
    const DisplayMode mode = command == "nohf" ? DisplayMode::NoHeaderFooter : DisplayMode::Original;
    // A cut text is still printed and the status stays 0 if the write succeeds; the warning on
    // standard error is the sign that the output is incomplete.
    if (doc->IsCut(mode))
        std::fprintf(stderr, "%s: warning: '%s': %s\n", kProgram, path.c_str(),
                     CutNotice(doc->ShownBytes(mode)).c_str());

    bool ok = true;
    // Tested first, since the command is still "index" or "outline" here and would otherwise take
    // its ordinary branch.
    if (full) {
        const std::string out = FullContentsOutput(*doc, command);
        ok = WriteOutput(out);
    } else if (command == "original") {
        // Passed with its length and not as a C string, so a zero byte in the text does not end
        // the output early.
        ok = WriteOutput(std::string_view(doc->OriginalBuffer(), doc->OriginalLength()));
    } else if (command == "nohf") {
        ok = WriteOutput(std::string_view(doc->NoHFBuffer(), doc->NoHFLength()));
    } else if (command == "index") {
        const std::string json = IndexJson(*doc, doc->IsLoaded());
        ok = WriteOutput(json);
    } else if (command == "refs") {
        // "-" is not a file name, so for standard input the RFC's own number can come from its
        // header alone.
        const std::string refs =
            ReferencesJson(*doc, path == "-" ? std::string_view() : std::string_view(path), resolve);
        ok = WriteOutput(refs);
    } else {
        // The remaining command is "outline", as the check above has turned away all others.
        const std::string outline = Outline(doc->SectionHeadings());
        ok = WriteOutput(outline);
    }
    // Status 1 covers a failed write, already told by WriteOutput, as it does a file that cannot
    // be read; 2 is kept for wrong usage.
    return ok ? 0 : 1;
}
