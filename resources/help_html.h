// The HTML help: the user guide, an RFC-style text, rendered as one web page with a contents list
// of links to its sections. Generated at build time from docs/scrivolo-guide.txt, so that the guide
// stays the one source. Standard library only.
#pragma once

#include "rfc_text.h"

#include <string>
#include <vector>

// Renders text (CR LF or LF line ends, page furniture already removed) whose section headings are
// headings. Each heading becomes an anchor named after its number ("section-1.2"), listed in the
// contents; lines of the text's own table of contents link to their sections.
std::string RenderHelpHtml(const std::string& text, const std::vector<SectionHeading>& headings,
                           const std::string& title);

// The anchor of a heading: "section-" and its number without the last dot, "section-1.2" for
// "1.2.  Name"; empty for a line that does not start with a number.
std::string HeadingAnchor(const std::string& line);
