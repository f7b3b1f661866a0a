/*
 * Turns the guide's text and its headings into one HTML page: a nested contents list beside the
 * escaped text in a preformatted block. RenderHelpHtml first gives each heading an anchor and
 * files it by line and by number. The contents list and the heading spans read the first map, the
 * links in the text's own contents lines the second. Both maps are filled before any output,
 * because those contents lines come ahead of the headings they point at. Heading lines count from
 * zero in the very text passed in, or the ids land on the wrong lines.
 */
#include "help_html.h"

#include <cctype>
#include <map>
#include <string_view>

namespace {

// Works byte by byte: the characters replaced are ASCII, so UTF-8 sequences pass through whole, as
// the page's declared charset expects. Quotes are replaced too, which keeps the result usable
// inside an attribute value.
void AppendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

// Takes off the whole run of CR and LF at the end, so both kinds of line end give the same line.
std::string_view StripLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The views point into text, which must outlive them. Empty lines are kept, since headings are
// matched by line index.
std::vector<std::string_view> SplitLines(const std::string& text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // A final line end yields no extra empty line: for "a\n" the second pass starts at 2,
            // the size, and adds nothing.
            if (start < text.size())
                lines.push_back(StripLineEnd(std::string_view(text).substr(start)));
            break;
        }
        lines.push_back(StripLineEnd(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// "1.2." of "   1.2.  Name ....3", or empty.
std::string LeadingNumber(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    const std::size_t begin = i;
    // The cast matters for bytes above 127, which may be negative as char and so outside what
    // isdigit accepts.
    while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.'))
        ++i;
    // The first character after the spaces must be a digit: "A.1  Name" and "...." give nothing,
    // while "1981 was" gives "1981".
    if (i == begin || !std::isdigit(static_cast<unsigned char>(line[begin])))
        return std::string();
    return std::string(line.substr(begin, i - begin));
}

// Goes into the page unescaped. The class names page and heading must match those that
// RenderHelpHtml writes. A closing parenthesis directly followed by a double quote would end the
// literal.
const char* const kStyle = R"(
body { margin: 0; font-family: sans-serif; color: #1b1f23; background: #ffffff; }
header { background: #1f4f82; color: #ffffff; padding: 14px 28px; }
header h1 { margin: 0; font-size: 1.4em; font-weight: 600; }
header p { margin: 4px 0 0; }
header a { color: #d6e5f5; }
.page { display: flex; align-items: flex-start; }
nav { flex: 0 0 22em; padding: 12px 20px; position: sticky; top: 0; max-height: 100vh; overflow-y: auto;
      box-sizing: border-box; border-right: 1px solid #e3e7ec; background: #f6f8fa; font-size: 0.92em; }
nav h2 { font-size: 1.05em; margin: 6px 0 8px; }
nav ul { list-style: none; margin: 0; padding-left: 1.1em; }
nav > ul { padding-left: 0; }
nav li { margin: 2px 0; }
nav a, pre a { color: #1f4f82; text-decoration: none; }
nav a:hover, pre a:hover { text-decoration: underline; }
main { flex: 1 1 auto; padding: 8px 28px; overflow-x: auto; }
pre { font-family: "Liberation Mono", "Courier New", monospace; font-size: 0.95em; line-height: 1.35; }
pre .heading { font-weight: bold; color: #00003a; }
@media (max-width: 900px) { .page { display: block; } nav { position: static; max-height: none;
  border-right: none; border-bottom: 1px solid #e3e7ec; } }
)";

} // namespace

std::string HeadingAnchor(const std::string& line) {
    std::string number = LeadingNumber(line);
    while (!number.empty() && number.back() == '.')
        number.pop_back();
    return number.empty() ? std::string() : "section-" + number;
}

std::string RenderHelpHtml(const std::string& text, const std::vector<SectionHeading>& headings,
                           const std::string& title) {
    const std::vector<std::string_view> lines = SplitLines(text);

    // Anchors by heading line; a heading without a number, or with one seen before, is numbered
    // by its place.
    std::map<uint32_t, std::string> anchorOfLine;
    // Keyed by the number with its last dot, as LeadingNumber returns it, so a contents line is
    // linked only when it writes the number as the heading does: "1.2" does not find "1.2.".
    std::map<std::string, std::string> anchorOfNumber;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const std::string line(StripLineEnd(headings[i].text));
        std::string anchor = HeadingAnchor(line);
        // The first heading with a number keeps it. If the fifth heading repeats "1.", it becomes
        // "heading-5", and contents lines for "1." still lead to the first.
        if (anchor.empty() || anchorOfNumber.count(LeadingNumber(line)) != 0)
            anchor = "heading-" + std::to_string(i + 1);
        else
            anchorOfNumber[LeadingNumber(line)] = anchor;
        anchorOfLine[headings[i].line] = anchor;
    }

    std::string out;
    out.reserve(text.size() * 2 + 4096);
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    AppendEscaped(out, title);
    out += "</title>\n<style>";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<header><h1>";
    AppendEscaped(out, title);
    out += "</h1><p>New to Scrivolo? The <a href=\"tutorial.htm\">tutorial</a> walks through a first "
           "session.</p></header>\n<div class=\"page\">\n<nav>\n<h2>Contents</h2>\n";

    // The contents: a list per level, each nested list inside the item it belongs to.
    int depth = 0;
    bool itemOpen = false;
    for (const SectionHeading& heading : headings) {
        // A level below 1 would put the item outside any list.
        const int level = heading.level < 1 ? 1 : heading.level;
        // Going up closes the inner item and its list, which leaves the outer item open. For
        // levels 1, 2, 1 the third heading closes the inner list here, and the next test then
        // closes the first heading's item.
        while (depth > level) {
            out += itemOpen ? "</li>\n</ul>\n" : "</ul>\n";
            --depth;
            itemOpen = true;
        }
        if (depth == level && itemOpen) {
            out += "</li>\n";
            itemOpen = false;
        }
        while (depth < level) {
            // A list may stand only inside an item, so a skipped level gets an item without a
            // link: from level 1 to 3, the list of level 2 holds a bare item around the list of
            // level 3.
            if (depth > 0 && !itemOpen)
                out += "<li>";
            out += "<ul>\n";
            ++depth;
            itemOpen = false;
        }
        // Anchors consist of a fixed word, a hyphen, digits and dots, so they need no escaping.
        out += "<li><a href=\"#" + anchorOfLine[heading.line] + "\">";
        std::string_view name = StripLineEnd(heading.text);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        AppendEscaped(out, name);
        out += "</a>";
        itemOpen = true;
    }
    while (depth > 0) {
        out += itemOpen ? "</li>\n</ul>\n" : "</ul>\n";
        --depth;
        itemOpen = true;
    }
    out += "</nav>\n<main>\n<pre>\n";

    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        const auto heading = anchorOfLine.find(static_cast<uint32_t>(n));
        if (heading != anchorOfLine.end()) {
            out += "<span class=\"heading\" id=\"" + heading->second + "\">";
            AppendEscaped(out, line);
            out += "</span>\n";
            continue;
        }
        // A line of the guide's own table of contents: a number, a name, dot leaders, a page.
        const std::string number = LeadingNumber(line);
        const auto target = anchorOfNumber.find(number);
        // The dot leaders tell a contents line from body text that merely starts with the same
        // number, such as a numbered list.
        if (!number.empty() && target != anchorOfNumber.end() && line.find(" ..") != std::string_view::npos) {
            const std::size_t indent = line.find_first_not_of(' ');
            // The indent stays outside the link, so that hovering does not underline it. A number
            // was found, so a character other than a space exists.
            AppendEscaped(out, line.substr(0, indent));
            out += "<a href=\"#" + target->second + "\">";
            AppendEscaped(out, line.substr(indent));
            out += "</a>\n";
            continue;
        }
        AppendEscaped(out, line);
        out += '\n';
    }
    out += "</pre>\n</main>\n</div>\n</body>\n</html>\n";
    return out;
}
