// What every command of scrivolo-text does with its input and output: the file it reads, standard
// input for "-", and the output written whole, a failure to write told as any other failure.
#pragma once

#include "rfc_file.h"

#include <memory>
#include <string>
#include <string_view>

// The file at path, or standard input read whole for "-": one byte more than a load reads, so that
// the load sees whether the input is longer. Throws CFileException when the file cannot be opened.
std::unique_ptr<CFile> OpenInput(const std::string& path);

// Writes the bytes to standard output and flushes it. On failure says so on standard error and
// returns false.
bool WriteOutput(std::string_view bytes);
