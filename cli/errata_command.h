// scrivolo-text errata: where the errata of an RFC are placed in its texts, from the errata list in
// the library or one named with --list.
#pragma once

#include <cstdio>
#include <string_view>

bool IsErrataCommand(std::string_view command);
// args[0] is the command; returns the exit status (1 on errors, 2 on wrong usage).
int RunErrataCommand(int argc, char** args);
// The lines of the usage text that describe the command.
void PrintErrataUsage(std::FILE* out);
