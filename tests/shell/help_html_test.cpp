// The HTML help: generated from the user guide with every one of its sections, and rendered so that
// the text shows as written and every link leads somewhere.
#include "help_html.h"
#include "rfc_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Binary mode keeps carriage returns and form feeds as they are in the file, which the checks for
// them rely on. A file that cannot be opened gives an empty string, so callers test for that
// first.
std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Works on one source character at a time, so the ampersand of an entity just written is not
// escaped again: "<&>" becomes "&lt;&amp;&gt;".
std::string Escaped(std::string text) {
    std::string out;
    for (char c : text)
        out += c == '&'   ? std::string("&amp;")
               : c == '<' ? std::string("&lt;")
               : c == '>' ? std::string("&gt;")
                          : std::string(1, c);
    return out;
}

// Every href="#x" names an id="x" of the page.
void ExpectLinksResolve(const std::string& html) {
    // Collects all the ids before any link is looked up, so a link may point forward in the page.
    // A failed insert shows an id used twice, which would make its target ambiguous.
    std::set<std::string> ids;
    const std::regex id("id=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), id); it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(ids.insert((*it)[1]).second) << "id twice: " << (*it)[1];
    const std::regex href("href=\"#([^\"]+)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), href); it != std::sregex_iterator(); ++it)
        EXPECT_EQ(ids.count((*it)[1]), 1u) << "no target for #" << (*it)[1];
    // Equal counts show that each list and item opened is also closed; the order of the tags is
    // not examined.
    EXPECT_EQ(Count(html, "<ul>"), Count(html, "</ul>"));
    EXPECT_EQ(Count(html, "<li>"), Count(html, "</li>"));
}

TEST(HelpHtml, TheGeneratedHelpHoldsEverySectionOfTheGuide) {
    auto doc = std::make_unique<CRfcDocument>();
    CDiskFile guide(SCRIVOLO_GUIDE);
    doc->LoadRfc(&guide);
    const RfcText text = doc->Text(DisplayMode::NoHeaderFooter);
    // Guards the loop below, which would pass without checking anything if no headings were found.
    ASSERT_GT(text.headings.size(), 50u);

    const std::string html = ReadAll(SCRIVOLO_HELP_HTML);
    ASSERT_FALSE(html.empty()) << SCRIVOLO_HELP_HTML;
    for (const SectionHeading& heading : text.headings) {
        // Only the first line of a heading is used. Without a line end find_first_of gives npos,
        // and substr then takes the whole text.
        std::string line = heading.text.substr(0, heading.text.find_first_of("\r\n"));
        const std::string anchor = HeadingAnchor(line);
        SCOPED_TRACE(line);
        ASSERT_FALSE(anchor.empty());
        // Each heading must appear twice: here as a link in the contents, and next as the target
        // in the body with the same anchor.
        EXPECT_NE(html.find("href=\"#" + anchor + "\">" + Escaped(line) + "</a>"), std::string::npos);
        EXPECT_NE(html.find("id=\"" + anchor + "\">" + Escaped(line) + "</span>"), std::string::npos);
    }
    // The guide's body is there, without its page furniture.
    EXPECT_NE(html.find("Scrivolo is a desktop reader for plain-text RFC documents."), std::string::npos);
    EXPECT_EQ(html.find("[Page 1]"), std::string::npos);
    EXPECT_EQ(html.find('\f'), std::string::npos);
    EXPECT_EQ(html.find('\r'), std::string::npos);
    ExpectLinksResolve(html);
}

TEST(HelpHtml, RenderingEscapesTheTextNestsTheContentsAndLinksTheTableOfContents) {
    const std::string text = "Table of Contents\r\n"
                             "   1.  Intro <&> ....2\r\n"
                             "      1.1.  Deep ....2\r\n"
                             "\r\n"
                             "1.  Intro <&>\r\n"
                             "   Body with \"quotes\" & <tags>.\r\n"
                             "1.1.  Deep\r\n"
                             "1.1.1.1.  Deeper, a level skipped\r\n"
                             "2.  Next\r\n"
                             "2.  Next again\r\n";
    const std::vector<SectionHeading> headings = ScanSectionHeadings(text.c_str());
    ASSERT_EQ(headings.size(), 5u);
    const std::string html = RenderHelpHtml(text, headings, "Guide & <Title>");

    EXPECT_NE(html.find("<title>Guide &amp; &lt;Title&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("   Body with &quot;quotes&quot; &amp; &lt;tags&gt;.\n"), std::string::npos);
    EXPECT_EQ(html.find("<tags>"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"heading\" id=\"section-1\">1.  Intro &lt;&amp;&gt;</span>"),
              std::string::npos);
    // A contents line becomes a link as a whole, with its dots and page number, while its indent
    // stays outside the link.
    EXPECT_NE(html.find("   <a href=\"#section-1\">1.  Intro &lt;&amp;&gt; ....2</a>\n"), std::string::npos);
    EXPECT_NE(html.find("      <a href=\"#section-1.1\">1.1.  Deep ....2</a>\n"), std::string::npos);
    // A number seen twice gets an anchor of its own place.
    EXPECT_NE(html.find("id=\"heading-5\">2.  Next again</span>"), std::string::npos);
    // The skipped level nests through an item of its own, and the lists close again.
    EXPECT_NE(
        html.find(
            "<li><a href=\"#section-1.1\">1.1.  Deep</a><ul>\n<li><ul>\n<li><a href=\"#section-1.1.1.1\">"),
        std::string::npos);
    ExpectLinksResolve(html);
}

TEST(HelpHtml, TheTutorialAndTheHelpLinkOnlyToFilesBesideThem) {
    // Cuts after the last slash, so the folder ends in one. Without a slash rfind gives npos,
    // adding one wraps to zero, and the folder is empty, meaning the current one.
    const std::string folder =
        std::string(SCRIVOLO_HELP_HTML).substr(0, std::string(SCRIVOLO_HELP_HTML).rfind('/') + 1);
    for (const char* page : {"tutorial.htm", "rfc_help.html"}) {
        SCOPED_TRACE(page);
        const std::string html = ReadAll((folder + page).c_str());
        ASSERT_FALSE(html.empty());
        // Leaves out values with a hash or a colon, which covers anchors within the page and
        // addresses with a scheme such as mailto:. What remains is a plain file name, held in the
        // second group.
        const std::regex local("(src|href)=\"([^\"#:]+)\"");
        int links = 0;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), local); it != std::sregex_iterator();
             ++it) {
            ++links;
            // An empty file fails here just as a missing one does, since both read as an empty
            // string.
            EXPECT_FALSE(ReadAll((folder + (*it)[2].str()).c_str()).empty()) << (*it)[2];
        }
        // Without this, a page in which the pattern matched nothing would pass unchecked.
        EXPECT_GT(links, 0);
        if (std::string(page) == "tutorial.htm")
            ExpectLinksResolve(html);
    }
}

} // namespace
