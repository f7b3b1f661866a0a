// The search pane's snippets: the marked words bold, everything the document wrote shown as the
// characters it is, and the marked words taken out for the opened document's highlights.
#include "search_snippet.h"

#include <gtest/gtest.h>

namespace {

// Both functions take the marks as arguments, while the snippets below spell the same two
// characters out, so a change here has to be made in the cases too.
const QString kOpen = QStringLiteral("\u00AB");
const QString kClose = QStringLiteral("\u00BB");

TEST(SearchSnippet, MarkedWordsBoldTheRestEscaped) {
    struct Case {
        const char* name;
        QString snippet;
        QString html;
        QStringList words;
    };
    // Words are expected raw and the HTML escaped: "<script>" stays as it is in the word list but
    // becomes "&lt;script&gt;" between the bold tags. In the last row both spellings stay bold,
    // yet the list keeps only the first one met, "Window".
    const std::vector<Case> cases = {
        {"plain", QStringLiteral("no marks here"), QStringLiteral("no marks here"), {}},
        {"two words",
         QStringLiteral("a \u00ABHello\u00BB and \u00ABRetry\u00BB b"),
         QStringLiteral("a <b>Hello</b> and <b>Retry</b> b"),
         {QStringLiteral("Hello"), QStringLiteral("Retry")}},
        {"markup in the text stays text",
         QStringLiteral("<b>x</b> & \u00AB<script>\u00BB \"q\""),
         QStringLiteral("&lt;b&gt;x&lt;/b&gt; &amp; <b>&lt;script&gt;</b> &quot;q&quot;"),
         {QStringLiteral("<script>")}},
        {"a mark left open runs to the end",
         QStringLiteral("x \u00ABopen end"),
         QStringLiteral("x <b>open end</b>"),
         {QStringLiteral("open end")}},
        {"a stray close mark is dropped",
         QStringLiteral("x\u00BB y \u00ABz\u00BB"),
         QStringLiteral("x y <b>z</b>"),
         {QStringLiteral("z")}},
        {"the same word once, whatever its case",
         QStringLiteral("\u00ABWindow\u00BB and \u00ABwindow\u00BB"),
         QStringLiteral("<b>Window</b> and <b>window</b>"),
         {QStringLiteral("Window")}},
    };
    for (const Case& c : cases) {
        // The expectations don't stop the loop, so the trace is what tells which row a failure
        // belongs to.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnippetHtml(c.snippet, kOpen, kClose), c.html);
        EXPECT_EQ(MarkedWords(c.snippet, kOpen, kClose), c.words);
    }
}

} // namespace
