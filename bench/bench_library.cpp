// The library index on a library of RFC-shaped files (SCRIVOLO_BENCH_LIBRARY_DOCS of them, 9,000
// for the full size, a few hundred by default, kept in the user's cache folder once made) or on the
// folder SCRIVOLO_BENCH_LIBRARY names, beside two floors of the same run: reading the files, and
// SQLite's own FTS5 insert of each file as one row, without any parsing of ours. The index's size
// on disk is reported against the text's.
#include "bench_inputs.h"
#include "library_index.h"
#include "library_names.h"
#include "rfc_generator.h"
#include "sqlite_db.h"
#include "sqlite_statement.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The library the benchmarks share, with the scratch folder of this run. The destructor deletes
// folders, so Library() keeps one instance until the program ends and hands out a reference.
// UpdateOneChanged and Related may take files.front(), so at least one .txt file must be there.
struct BenchLibrary {
    fs::path folder;
    fs::path work; // databases of the benchmarks
    // Sorted by path, so that front() is the same file on every run over the same folder.
    std::vector<fs::path> files;
    // The sum of the sizes of files, against which the counters and the size_vs_text ratios are
    // reckoned.
    std::uintmax_t bytes = 0;
    // True only when folder lies inside work, as the fallback of GeneratedLibrary leaves it. A
    // cached library or a folder named by the environment keeps it false and so survives the run.
    bool generated = false;

    ~BenchLibrary() {
        // The error code forms of remove_all are used because a destructor must not throw; a
        // folder that cannot be removed is left behind silently.
        std::error_code ec;
        fs::remove_all(work, ec);
        if (generated)
            fs::remove_all(folder, ec);
    }
};

// Sizes of real RFCs: mostly 10-60 kB, some up to a few hundred, a mean near 55 kB.
std::size_t DocumentSize(std::size_t i) {
    // The multiplier ends in 761, which shares no factor with 1000, so a thousand successive
    // documents take each value of r once, in scattered order. Document 0 has r = 0 and 10,000
    // bytes; document 1 has r = 761 and 58,000 + 161 * 250 = 98,250; document 2 has r = 522 and
    // 51,760.
    const std::size_t r = (i * 2654435761u) % 1000;
    if (r < 600)
        return 10'000 + r * 80;
    // The three bands join without overlapping: the first ends at 57,920 bytes, this one runs from
    // 58,000 to 145,250, and the last from 150,000 to 444,000.
    if (r < 950)
        return 58'000 + (r - 600) * 250;
    return 150'000 + (r - 950) * 6'000;
}

// The first library of the benchmarks: every file the generator's one short prose of two dozen
// words, each word in every section. Kept (SCRIVOLO_BENCH_LIBRARY_VOCABULARY=small) to compare with
// the figures it gave; it measures no query a reader meets, since every word matches every row.
std::string SmallVocabularyDocument(std::size_t i) {
    // Document i is RFC 1000 + i, the same number GeneratedLibrary puts in the file's name; the
    // two must stay in step.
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
    // Twelve citations, distinct within a document because the steps of 131 span less than 9000,
    // and all between 1000 and 9999. RFC 1000 cites 8131 first (7000 + 131); RFC 1200 with k = 5
    // gives 9055, which wraps to 1055. In a library of 9,000 files each cited number is a file of
    // the library, while in a small one many are not.
    for (unsigned k = 1; k <= 12; ++k)
        text += "   [RFC" + std::to_string(1000 + (number * 7 + k * 131) % 9000) +
                "]  A cited document, RFC " + std::to_string(1000 + (number * 7 + k * 131) % 9000) + ".\n";
    return text;
}

// A fixed sequence per document, so that the library is the same on every run and machine.
class BenchSequence {
public:
    // The added constant keeps the state from starting at zero for seed 0, and the multiplication
    // spreads neighbouring seeds, such as those of successive documents, far apart.
    explicit BenchSequence(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ULL + 0x2545F4914F6CDD1DULL) {}
    // Gives a number from 0 to bound - 1 and moves the sequence on. The bound must not be zero,
    // since it is a divisor. Every call shifts all later draws, so adding, dropping or reordering
    // a call in a generator changes the rest of its text.
    uint32_t Next(uint32_t bound) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The state is a linear congruential generator modulo 2^64, whose low bits repeat after
        // short periods; the shift drops them and keeps the upper 31.
        return static_cast<uint32_t>((m_state >> 33) % bound);
    }
    // From 0 up to but not including 1: the largest result is (2^30 - 1) / 2^30, which a double
    // holds exactly. Draw counts on it staying below 1.
    double Unit() { return static_cast<double>(Next(1u << 30)) / static_cast<double>(1u << 30); }

private:
    uint64_t m_state;
};

// The vocabulary of the realistic library: words ranked as in RFC prose, the most frequent first,
// drawn with a Zipf law (the word of rank r with weight 1/r), so that a function word is in every
// section, a protocol term in some, and most words in a few files only. The words the queries ask
// for stand at ranks like those they have in real RFCs; the long tail is made of syllables.
class Vocabulary {
public:
    static constexpr std::size_t kSize = 4000;

    // Fills the word list in order of rank, common words first and then syllable words with a few
    // placed terms among them, and then works out the cumulative weights. A word's index is its
    // rank less one, so moving a word changes how often it is drawn.
    Vocabulary() {
        static const char* const kCommon[] = {
            "the",
            "of",
            "to",
            "a",
            "and",
            "is",
            "in",
            "that",
            "be",
            "for",
            "this",
            "it",
            "as",
            "by",
            "an",
            "or",
            "are",
            "with",
            "on",
            "MUST",
            "not",
            "protocol",
            "message",
            "which",
            "if",
            "from",
            "at",
            "can",
            "field",
            "server",
            "client",
            "data",
            "request",
            "value",
            "NOT",
            "SHOULD",
            "used",
            "may",
            "when",
            "any",
            "has",
            "than",
            "its",
            "all",
            "one",
            "each",
            "other",
            "such",
            "these",
            "will",
            "also",
            "length",
            "MAY",
            "then",
            "number",
            "section",
            "only",
            "use",
            "there",
            "type",
            "must",
            "security",
            "but",
            "packet",
            "connection",
            "have",
            "information",
            "key",
            "set",
            "following",
            "no",
            "more",
            "time",
            "address",
            "new",
            "implementation",
            "header",
            "specified",
            "defined",
            "option",
            "both",
            "response",
            "was",
            "two",
            "first",
            "network",
            "state",
            "so",
            "sender",
            "receiver",
            "example",
            "bits",
            "format",
            "octets",
            "should",
            "between",
            "same",
            "described",
            "document",
            "stream",
            "list",
            "error",
            "received",
            "endpoint",
            "mechanism",
            "sent",
            "where",
            "name",
            "based",
            "identifier",
            "however",
            "within",
            "support",
            "records",
            "record",
            "using",
            "into",
            "case",
            "does",
            "algorithm",
            "extension",
            "peer",
            "transport",
            "some",
            "definition",
            "order",
            "frame",
            "node",
            "over",
            "been",
            "they",
            "considerations",
            "application",
            "format",
            "size",
            "because",
            "possible",
            "encoding",
            "host",
            "end",
            "version",
            "service",
            "after",
            "would",
            "must",
            "while",
            "user",
            "control",
            "through",
            "required",
            "could",
            "sequence",
            "certificate",
            "most",
            "before",
            "sending",
            "routing",
            "IANA",
            "their",
            "do",
            "particular",
            "value",
            "without",
            "registry",
            "references",
            "TCP",
            "media",
            "session",
            "given",
            "parameters",
            "authentication",
            "timer",
            "path",
            "window",
            "different",
            "handshake",
            "similar",
            "content",
            "valid",
            "system",
            "cipher",
            "entry",
            "current",
            "interface",
            "provide",
            "indicates",
            "second",
            "about",
            "here",
            "operation",
            "process",
            "mode",
            "level",
            "zero",
            "text",
            "because",
            "including",
            "resource",
            "table",
            "string",
            "bit",
            "encrypted",
            "how",
            "even",
            "buffer",
            "link",
            "local",
            "remote",
            "them",
            "what",
            "timeout",
            "flow",
            "retransmission",
            "congestion",
            "acknowledgment",
            "hello",
            "share",
            "retry",
            "secret",
            "group",
            "method",
            "status",
            "code",
            "attribute",
            "change",
            "protected",
            "traffic",
            "context",
            "label",
            "offset",
            "reserved",
            "default",
            "segment",
            "signed",
            "policy",
            "range",
            "limit",
            "initial",
            "final",
            "delay",
            "loss",
            "rate",
            "negotiation",
            "retransmit",
            "retransmitted",
            "retransmits",
            "confidentiality",
            "integrity",
            "replay",
            "considered",
            "ignore",
            "discard",
            "abort",
            "close",
            "open",
            "closed",
            "established",
            "sequence",
            "nonce",
            "hash",
            "digest",
            "signature",
            "verify",
            "verification",
            "trust",
            "operator",
            "administrator",
            "deployment",
            "interoperability",
            "compatibility",
            "legacy",
            "obsolete",
            "update",
            "updated",
            "registration",
            "expert",
            "review",
            "assignment",
            "namespace",
            "compression",
            "zlib",
            "deflate",
            "checksum",
            "padding",
            "alignment",
            "fragment",
            "reassembly",
        };
        // The words seen so far, so that each has one rank. The common list repeats some, such as
        // "format" and "value", and the first, more frequent place wins. The comparison heeds
        // case: "MUST" and "must" are two words with a rank each.
        std::map<std::string, bool> seen;
        for (const char* w : kCommon)
            if (seen.emplace(w, true).second)
                m_words.emplace_back(w);
        // The rarer terms of the queries and a few like them, placed in the tail.
        static const std::pair<std::size_t, const char*> kPlaced[] = {
            {420, "keepalive"},  {610, "multiplexing"}, {900, "renegotiation"},
            {1500, "middlebox"}, {2400, "heartbeat"},   {3300, "steganography"},
        };
        // A fixed seed, so that the syllable words are the same in every process and a cached
        // library matches one made anew.
        BenchSequence seq(7);
        static const char* const kOnsets[] = {"b", "c", "d", "f",  "g",  "l",  "m",  "n",  "p",  "r",
                                              "s", "t", "v", "tr", "pl", "gr", "st", "qu", "ch", "sh"};
        static const char* const kVowels[] = {"a", "e", "i", "o", "u", "io", "ea", "ou"};
        static const char* const kCodas[] = {"", "n", "r", "s", "t", "l", "nt", "rd", "ck", "x"};
        std::size_t placed = 0;
        // A duplicate leaves the size as it was and the loop draws again. One syllable gives at
        // most 20 * 8 * 10 = 1,600 spellings, fewer than the tail needs, but two and three
        // syllables give far more, so the loop comes to its end.
        while (m_words.size() < kSize) {
            // A term goes in when the list has grown to exactly its index, so "keepalive" becomes
            // m_words[420]. The table must therefore be in ascending order and start above the
            // count of distinct common words: an index already passed would never match, and would
            // hold back the terms after it too.
            if (placed < std::size(kPlaced) && m_words.size() == kPlaced[placed].first) {
                if (seen.emplace(kPlaced[placed].second, true).second)
                    m_words.emplace_back(kPlaced[placed].second);
                // Moves on even when the syllables had already made the term; otherwise the same
                // entry would match again without the list ever growing.
                ++placed;
                continue;
            }
            std::string w;
            // One to three pairs of onset and vowel, then one coda, which may be empty: "st" +
            // "ea", "pl" + "o" and "ck" make "steaplock".
            const uint32_t syllables = 1 + seq.Next(3);
            for (uint32_t k = 0; k < syllables; ++k) {
                w += kOnsets[seq.Next(std::size(kOnsets))];
                w += kVowels[seq.Next(std::size(kVowels))];
            }
            w += kCodas[seq.Next(std::size(kCodas))];
            if (seen.emplace(w, true).second)
                m_words.push_back(std::move(w));
        }
        // Running sums of 1, 1/2, 1/3 and so on, divided at the end by the total, about 8.87 for
        // 4,000 words. "the" so has a share of about 11.3 percent and "of" half of that, while
        // "keepalive", at rank 421, comes about once in 3,700 draws.
        double sum = 0;
        for (std::size_t r = 0; r < m_words.size(); ++r) {
            sum += 1.0 / static_cast<double>(r + 1);
            m_cumulative.push_back(sum);
        }
        for (double& c : m_cumulative)
            c /= sum;
    }

    // Finds by binary search the first word whose cumulative share reaches the number drawn: 0.10
    // falls under the first share of 0.113 and gives "the", 0.15 falls under the second of 0.169
    // and gives "of". The reference points into m_words and stays good as long as the vocabulary
    // does.
    const std::string& Draw(BenchSequence& seq) const {
        const auto at = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), seq.Unit());
        // The last share is 1 and Unit stays below it, so the search finds an entry; the bound
        // keeps the index inside the list whatever the rounding.
        return m_words[std::min<std::size_t>(static_cast<std::size_t>(at - m_cumulative.begin()),
                                             m_words.size() - 1)];
    }
    // A word of the middle ranks, as section titles and the terms of a document's own topic are.
    const std::string& TitleWord(BenchSequence& seq) const { return m_words[60 + seq.Next(1500)]; }
    // Any rank but the hundred most frequent, each with equal chance, so that a rare word can
    // become a term a document keeps repeating.
    const std::string& TopicWord(BenchSequence& seq) const { return m_words[100 + seq.Next(kSize - 100)]; }

private:
    std::vector<std::string> m_words;
    // Parallel to m_words: entry r is the chance of drawing a word at index r or before it, rising
    // to 1.
    std::vector<double> m_cumulative;
};

// Changes the first character only, so "MUST" stays as it is, and takes a copy because the
// vocabulary's own words must not change. The cast is needed since toupper is undefined for a
// negative char.
std::string Capitalised(std::string w) {
    if (!w.empty())
        w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    return w;
}

// An RFC of realistic text: the header block and title, pages of 56 lines with their running
// header, footer and form feed, numbered sections of a few paragraphs each (with the usual
// Security, IANA and References sections at the end), and prose drawn from the vocabulary.
std::string RealisticDocument(std::size_t i) {
    // Built once, at the first document. The topic lists below keep pointers to its words, which
    // hold because the list does not change after construction.
    static const Vocabulary vocabulary;
    // Seeded by the document's index alone, so a document's text does not depend on how many
    // others are made or in which order.
    BenchSequence seq(i + 1);
    const unsigned number = 1000 + static_cast<unsigned>(i);
    std::string title;
    // The count, two to five words, is drawn once in the initialiser; in the loop's condition it
    // would be drawn anew at each step. The same form is used for the section titles below.
    for (uint32_t k = 0, n = 2 + seq.Next(4); k < n; ++k) {
        if (k > 0)
            title += ' ';
        title += Capitalised(vocabulary.TitleWord(seq));
    }
    // Repeated at the top of each page after the first. The title is cut to 40 characters to keep
    // the line short.
    const std::string header =
        "RFC " + std::to_string(number) + "    " + title.substr(0, 40) + "    May 2020";
    std::string text = "Internet Engineering Task Force (IETF)                        A. Writer\n"
                       "Request for Comments: " +
                       std::to_string(number) +
                       "                                   Example\n"
                       "Category: Standards Track                                      May 2020\n\n\n"
                       "        " +
                       title + "\n\n";
    // The size at which the middle sections stop, not the final one: the loop below tests it only
    // between rounds, and the closing sections come on top.
    const std::size_t target = DocumentSize(i);
    // Words come in bursts, as in real text: a document keeps returning to the terms of its own
    // protocol, and a section to a few of its own, which makes fewer distinct words per section
    // than independent draws would.
    std::vector<const std::string*> documentTopic, sectionTopic;
    for (int k = 0; k < 24; ++k)
        documentTopic.push_back(&vocabulary.TopicWord(seq));
    // Replaces the eight terms of the section; heading calls it, so each section and subsection
    // gets its own. It must have run before word is called, because an empty list would make the
    // bound passed to Next zero.
    auto newSectionTopic = [&] {
        sectionTopic.clear();
        for (int k = 0; k < 8; ++k)
            sectionTopic.push_back(&vocabulary.TopicWord(seq));
    };
    newSectionTopic();
    // Picks one word: 10 draws in 100 come from the document's terms, 12 from the section's and
    // the other 78 from the whole vocabulary by rank. A term drawn for a topic so appears far more
    // often here than its rank alone would make it.
    auto word = [&]() -> const std::string& {
        const uint32_t pick = seq.Next(100);
        if (pick < 10)
            return *documentTopic[seq.Next(static_cast<uint32_t>(documentTopic.size()))];
        if (pick < 22)
            return *sectionTopic[seq.Next(static_cast<uint32_t>(sectionTopic.size()))];
        return vocabulary.Draw(seq);
    };
    // The lines already counted on the page; 8 stands for the header block and title written
    // above, which did not go through line.
    int page = 1, lineOnPage = 8;
    // Adds one line and, when the count reaches 52, ends the page. Body text must go through here,
    // since lines added straight to text would not be counted and the breaks would drift.
    auto line = [&](const std::string& l) {
        text += l;
        text += '\n';
        if (++lineOnPage < 52)
            return;
        // Three blank lines, the footer with the number of the page just ended, the form feed on a
        // line of its own, then the next page's header and a blank line. A break can fall inside a
        // paragraph, as in real RFCs. The last page gets no footer, as the text simply ends.
        text += "\n\n\nWriter                        Standards Track                    [Page " +
                std::to_string(page++) + "]\n\f\n" + header + "\n\n";
        // The running header and its blank line. Fifty body lines then bring the count to 52, and
        // with three blank lines and the footer the page has 56.
        lineOnPage = 2;
    };
    auto paragraph = [&] {
        // Two to eight lines, followed by a blank one.
        const uint32_t lines = 2 + seq.Next(7);
        for (uint32_t l = 0; l < lines; ++l) {
            std::string prose = "   ";
            const std::size_t width = 60 + seq.Next(10);
            bool sentenceStart = l == 0;
            // Words are added until the line reaches its width of 60 to 69 characters, counted
            // with the indent, so the last word may run past it.
            while (prose.size() < width) {
                const std::string& w = word();
                prose += sentenceStart ? Capitalised(w) : w;
                // One word in twelve ends a sentence: it takes a full stop, and the next word on
                // the line a capital.
                sentenceStart = seq.Next(12) == 0;
                prose += sentenceStart ? ". " : " ";
            }
            // Removes the space after the last word. The test that follows then sees whether a
            // full stop is already there, so a paragraph ends with exactly one.
            prose.pop_back();
            if (l + 1 == lines && prose.back() != '.')
                prose += '.';
            line(prose);
        }
        line("");
    };
    int section = 0, subsection = 0;
    // Numbers the heading from the two counters, writes it with a blank line and draws new terms.
    // After "3.1." a subsection is "3.2."; a section then is "4." and sets subsection back to 0,
    // so the next subsection is "4.1.".
    auto heading = [&](const std::string& words, bool sub) {
        std::string label = sub ? std::to_string(section) + "." + std::to_string(++subsection) + ".  "
                                : std::to_string(++section) + ".  ";
        if (!sub)
            subsection = 0;
        line(label + words);
        line("");
        newSectionTopic();
    };
    // Brings section to 1 before any subsection can be made, so no heading is numbered "0.1.".
    heading("Introduction", false);
    // Each round writes the body of the heading before it, one to ten paragraphs, and then the
    // next heading, which is why a paragraph must follow the loop to give the last heading a body.
    while (text.size() < target) {
        const uint32_t paragraphs = 1 + seq.Next(10);
        for (uint32_t p = 0; p < paragraphs; ++p)
            paragraph();
        std::string words;
        for (uint32_t k = 0, n = 1 + seq.Next(3); k < n; ++k) {
            if (k > 0)
                words += ' ';
            words += Capitalised(vocabulary.TitleWord(seq));
        }
        // Two in three of the headings are subsections.
        heading(words, seq.Next(3) != 0 && section > 0);
    }
    paragraph();
    heading("Security Considerations", false);
    paragraph();
    heading("IANA Considerations", false);
    paragraph();
    heading("References", false);
    heading("Normative References", true);
    // The same numbers as SmallVocabularyDocument cites for the same document, so the two
    // libraries have the same web of citations and differ in their words.
    for (unsigned k = 1; k <= 12; ++k) {
        const std::string cited = std::to_string(1000 + (number * 7 + k * 131) % 9000);
        line("   [RFC" + cited + "]  Writer, A., \"" + Capitalised(vocabulary.TitleWord(seq)) + "\", RFC " +
             cited + ", May 2020.");
        line("");
    }
    return text;
}

// The realistic library unless SCRIVOLO_BENCH_LIBRARY_VOCABULARY=small asks for the first one.
std::string GeneratedDocument(std::size_t i) {
    // Read from the environment once and kept for the process. Any value but "small", or none,
    // means the realistic text.
    static const bool small = [] {
        const char* v = std::getenv("SCRIVOLO_BENCH_LIBRARY_VOCABULARY");
        return v != nullptr && std::string_view(v) == "small";
    }();
    return small ? SmallVocabularyDocument(i) : RealisticDocument(i);
}

// The generated library of n files. Making 9,000 takes longer than indexing them, so it is kept
// in the user's cache folder, by vocabulary and count, and made again only when it is not complete
// (the mark is written last); without a cache folder it is made in work and removed after the run.
fs::path GeneratedLibrary(std::size_t n, const fs::path& work) {
    const char* v = std::getenv("SCRIVOLO_BENCH_LIBRARY_VOCABULARY");
    // The same test as in GeneratedDocument; should the two differ, a folder would be kept under
    // the name of one vocabulary with the text of the other.
    const std::string kind = v != nullptr && std::string_view(v) == "small" ? "small" : "realistic";
    fs::path cache;
    // Only an absolute path is taken, which also rules out an empty value; otherwise HOME is tried
    // under the same rule.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
        cache = fs::path(home) / ".cache";
    fs::path folder = work / "library";
    // For example ~/.cache/scrivolo-bench/library-realistic-500. The name holds the vocabulary and
    // the count and nothing about the generator, so after a change to the generated text the
    // cached folder must be deleted by hand, or the old files are used again.
    if (!cache.empty())
        folder = cache / "scrivolo-bench" / ("library-" + kind + "-" + std::to_string(n));
    const fs::path mark = folder / ".complete";
    if (fs::exists(mark))
        return folder;
    std::error_code ec;
    // Clears what an interrupted run left. A failure here is not looked at: the next call sets ec
    // anew, so the test below concerns only the making of the folder.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    // Falls back to the scratch folder when the cache cannot be written. Here create_directories
    // throws on failure, as there is no further place to try.
    if (ec) {
        folder = work / "library";
        fs::create_directories(folder);
    }
    // Numbered from 1000, so 500 files run from rfc1000.txt to rfc1499.txt and 9,000 up to
    // rfc9999.txt. Each stream is a temporary, closed at the end of its statement, so every file
    // is closed before the mark is written.
    for (std::size_t i = 0; i < n; ++i)
        std::ofstream(folder / ("rfc" + std::to_string(1000 + i) + ".txt"), std::ios::binary)
            << GeneratedDocument(i);
    // Built from folder and not from mark, since folder may have changed in the fallback. Only the
    // file's presence is tested, not the count in it, and having no .txt extension it is not taken
    // for a document.
    std::ofstream(folder / ".complete") << n << "\n";
    return folder;
}

// Makes or finds the library at the first call and returns the same one afterwards. That call can
// take long, so each benchmark reaches it before its timed loop.
BenchLibrary& Library() {
    static BenchLibrary lib = [] {
        BenchLibrary l;
        std::string pattern = (fs::temp_directory_path() / "scrivolo-bench-library-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's, so it needs the string's own buffer and
        // pattern holds the real path afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("scrivolo-bench: mkdtemp");
            std::exit(1);
        }
        l.work = pattern;
        // An empty variable counts as unset.
        if (const char* path = std::getenv("SCRIVOLO_BENCH_LIBRARY"); path != nullptr && *path != '\0') {
            l.folder = path;
        } else {
            const char* count = std::getenv("SCRIVOLO_BENCH_LIBRARY_DOCS");
            const std::size_t n = count != nullptr ? std::strtoul(count, nullptr, 10) : 500;
            l.folder = GeneratedLibrary(n, l.work);
            // The parent is work only after the fallback; for a cached library it is the
            // scrivolo-bench folder.
            l.generated = l.folder.parent_path() == l.work;
        }
        // Only .txt files directly in the folder are counted; subfolders are not entered.
        for (const fs::directory_entry& e : fs::directory_iterator(l.folder))
            if (e.is_regular_file() && e.path().extension() == ".txt") {
                l.files.push_back(e.path());
                l.bytes += e.file_size();
            }
        // A directory is listed in no particular order, and the benchmarks that take the first
        // file need the same one each time.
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
        // Cut to what was really read, in case the file became shorter after its size was taken.
        text.resize(std::fread(text.data(), 1, text.size(), f));
        std::fclose(f);
    }
    return text;
}

// Removes the database with the files beside it, so that the next one at this path starts from
// nothing. A file that is not there is no error for fs::remove.
void RemoveDatabase(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", ".lock"})
        fs::remove(path + suffix);
}

// Counts the write-ahead log too, since in WAL mode committed pages can still lie there and not in
// the main file. The existence test is needed because file_size throws for a missing file.
std::uintmax_t DatabaseBytes(const std::string& path) {
    std::uintmax_t n = 0;
    for (const char* suffix : {"", "-wal"})
        if (fs::exists(path + suffix))
            n += fs::file_size(path + suffix);
    return n;
}

// To be called after the timed loop, when the iteration count is final. It takes each iteration to
// have gone through the whole library, so it suits only the benchmarks that do; MB means 10^6
// bytes.
void SetLibraryCounters(benchmark::State& state) {
    state.counters["files"] = static_cast<double>(Library().files.size());
    state.counters["MB"] = static_cast<double>(Library().bytes) / 1e6;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Library().bytes));
}

void BM_LibraryFloor_ReadFiles(benchmark::State& state) {
    Library(); // made before the clock runs: the first benchmark would time the making otherwise
    for (auto _ : state)
        for (const fs::path& f : Library().files) {
            std::string text = ReadAll(f);
            benchmark::DoNotOptimize(text.data());
        }
    SetLibraryCounters(state);
}

// Reading the files is inside the timed part, as it is for the real index, so the result of
// BM_LibraryFloor_ReadFiles is roughly the share of it that is not SQLite's.
void BM_LibraryFloor_Fts5Insert(benchmark::State& state) {
    const std::string path = (Library().work / "floor.sqlite").string();
    for (auto _ : state) {
        // Removing the last database is not timed, but opening the new one and making its table
        // are.
        state.PauseTiming();
        RemoveDatabase(path);
        state.ResumeTiming();
        CSqliteDb db(path, CSqliteDb::Mode::ReadWrite);
        // All inserts share the transaction opened here; as one transaction each, they would
        // measure commits more than FTS5.
        db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                "CREATE VIRTUAL TABLE docs USING fts5(body, tokenize='porter unicode61'); BEGIN");
        // Declared after db and so destroyed before it: a statement must be finalised before its
        // connection closes.
        CSqliteStatement insert(db, "INSERT INTO docs(body) VALUES(?)");
        for (const fs::path& f : Library().files) {
            // The text from ReadAll lives until the end of this full expression, so it is still
            // there while Run executes. Splitting the chain would need a named string to hold it.
            insert.Bind(1, ReadAll(f)).Run();
            insert.Reset();
        }
        db.Exec("COMMIT");
    }
    // Measures the database that the last iteration left.
    state.counters["size_vs_text"] =
        static_cast<double>(DatabaseBytes(path)) / static_cast<double>(Library().bytes);
    SetLibraryCounters(state);
}

// Times the whole path from no database to a finished index, with the opening and closing of the
// index object in each iteration.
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
        // Moves the log into the main file and empties it, so that the size below counts each page
        // once. The index object is already gone at this point, and the block closes this
        // connection before the size is taken.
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
        // Calling Library() here, before built is constructed, also settles the end: statics are
        // destroyed in reverse order, so the index closes before the library's destructor removes
        // the folder its database is in.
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
    // Both folders go into each Update, so the time includes looking over the whole unchanged
    // library to find the one file that changed.
    const std::vector<std::string> folders{Library().folder.string(), changed.parent_path().string()};
    // Written and indexed before the clock runs, so that the timed updates meet a known file with
    // new content and not a new file. It also puts the original text back when the benchmark is
    // repeated.
    std::ofstream(changed, std::ios::binary) << original;
    index.Update(folders);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The round number makes the content differ from the previous one each time. The stream is
        // a temporary, so the file is closed and complete before Update reads it.
        std::ofstream(changed, std::ios::binary) << original << "\n   Changed line " << ++round << ".\n";
        state.ResumeTiming();
        const LibraryUpdateResult r = index.Update(folders);
        // Without this check an update that passed over the file would show up as a very good
        // time.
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
    // One entry for each query and iteration: twenty queries over five iterations give a hundred.
    std::vector<double> times;
    for (auto _ : state) {
        for (const char* q : kQueries) {
            // Timed one by one, since the benchmark's own clock only gives the sum of all twenty
            // and would hide a slow query. The time is taken before hits is destroyed, so freeing
            // the results is not in it.
            const auto start = std::chrono::steady_clock::now();
            auto hits = index.Search(q);
            benchmark::DoNotOptimize(hits.data());
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle values: the 51st of a hundred.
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

// Only registers: the library is made when the first benchmark body runs. The order matters to the
// last two, which use the shared index after BM_Library_UpdateOneChanged has updated it, unless a
// filter leaves that one out.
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
    // Five rounds, each with its own text in the changed file.
    benchmark::RegisterBenchmark("BM_Library_UpdateOneChanged", BM_Library_UpdateOneChanged)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_Library_Query", BM_Library_Query)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    // No fixed count here: the benchmark library picks the number of iterations from the time one
    // takes.
    benchmark::RegisterBenchmark("BM_Library_Related", BM_Library_Related)->Unit(benchmark::kMillisecond);
}
