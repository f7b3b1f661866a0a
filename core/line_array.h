// The array of line numbers that the document's index is made of.
#pragma once

#include <cstdint>
#include <vector>

// Line numbers are zero-based counts of line feeds before a line.
using CDWordArray = std::vector<uint32_t>;
