// RFC-shaped texts with the sections, title and references a library test asks for, laid out in
// pages with running headers, footers and form feeds (furniture the index must leave out), and a
// small rfc-index.xml. Written into a folder of the test's own.
#pragma once

#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace library_fixture {

struct Section {
    std::string heading;            // "4.1.4.  Hello Retry Request", "Appendix A.  Notes"
    std::vector<std::string> lines; // body lines, indented as written
};

struct Document {
    unsigned number = 0; // 0: a draft, no "Request for Comments" line
    std::string title;
    std::string date = "May 2020";
    std::string category = "Standards Track";
    std::vector<Section> sections;
    // More lines of the header block's left column: "Obsoletes: 5077, 5246,", "Updates: 5705".
    std::vector<std::string> header = {};
};

inline std::string Text(const Document& d) {
    std::vector<std::string> lines;
    const std::string rfc = d.number != 0 ? "RFC " + std::to_string(d.number) : "Internet-Draft";
    lines.push_back("Internet Engineering Task Force (IETF)                        A. Writer");
    if (d.number != 0)
        lines.push_back("Request for Comments: " + std::to_string(d.number) +
                        "                             Example Org");
    for (const std::string& h : d.header)
        lines.push_back(h + std::string(h.size() < 60 ? 60 - h.size() : 2, ' ') + "Example Org");
    lines.push_back("Category: " + d.category);
    lines.push_back("                                                               " + d.date);
    lines.push_back("");
    lines.push_back("");
    lines.push_back("        " + d.title);
    lines.push_back("");
    for (const Section& s : d.sections) {
        lines.push_back("");
        lines.push_back(s.heading);
        lines.push_back("");
        for (const std::string& l : s.lines)
            lines.push_back(l);
    }
    // Pages of 48 lines with the furniture that the no-furniture text drops.
    std::string out;
    int page = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i] + "\n";
        if ((i + 1) % 48 == 0 || i + 1 == lines.size()) {
            out += "\n\nWriter                     Furnitureword                      [Page " +
                   std::to_string(page) + "]\n";
            out += "\f\n";
            if (i + 1 < lines.size())
                out += rfc + "                    Headerword                   " + d.date + "\n\n";
            ++page;
        }
    }
    return out;
}

// Body lines of filler prose, different words from every query of the tests.
inline std::vector<std::string> Filler(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back("   The quick brown fox jumps over the lazy dog, line " + std::to_string(i) + ".");
    return lines;
}

struct IndexEntry {
    unsigned number = 0;
    std::string title;
    std::string month, year, status;
    std::vector<unsigned> obsoletes, obsoletedBy, updates, updatedBy;
};

inline std::string IndexXml(const std::vector<IndexEntry>& entries) {
    auto ids = [](const char* tag, const std::vector<unsigned>& numbers) {
        if (numbers.empty())
            return std::string();
        std::string s = std::string("<") + tag + ">";
        for (const unsigned n : numbers)
            s += "<doc-id>RFC" + std::to_string(n) + "</doc-id>";
        return s + "</" + tag + ">";
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rfc-index "
                      "xmlns=\"https://www.rfc-editor.org/rfc-index\">\n"
                      "  <bcp-entry><doc-id>BCP0001</doc-id></bcp-entry>\n";
    for (const IndexEntry& e : entries) {
        xml += "  <rfc-entry>\n    <doc-id>RFC" + std::to_string(e.number) + "</doc-id>\n    <title>" +
               e.title + "</title>\n    <author><name>A. Writer</name></author>\n    <date><month>" +
               e.month + "</month><year>" + e.year + "</year></date>\n    " + ids("obsoletes", e.obsoletes) +
               ids("obsoleted-by", e.obsoletedBy) + ids("updates", e.updates) +
               ids("updated-by", e.updatedBy) + "\n    <current-status>" + e.status +
               "</current-status>\n  </rfc-entry>\n";
    }
    return xml + "</rfc-index>\n";
}

inline std::string Gzip(const std::string& bytes) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

} // namespace library_fixture
