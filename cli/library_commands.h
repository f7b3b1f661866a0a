// The library commands of scrivolo-text: search, reindex and related, on the library index that
// the program keeps (or one given with --db and --library).
#pragma once

#include <cstdio>
#include <string_view>

bool IsLibraryCommand(std::string_view command);
// args[0] is the command; returns the exit status (1 on errors, 2 on wrong usage).
int RunLibraryCommand(int argc, char** args);
// The lines of the usage text that describe these commands.
void PrintLibraryUsage(std::FILE* out);
