// RFC-shaped text for the benchmarks, the size of the largest RFCs.
#pragma once

#include <cstddef>
#include <string>

// Exactly `bytes` bytes of 56-line pages with LF line ends: a header and a blank line, paragraphs
// of text and numbered headings in the first column, three blank lines, a footer "[Page N]" and a
// line holding a form feed. The same text for the same size on every run.
std::string GenerateRfcText(std::size_t bytes);
