// Where the library lives when nobody says otherwise, found as the program finds it but without
// Qt: the user's data folder ($XDG_DATA_HOME or ~/.local/share, then Morvenic/Scrivolo) holds the
// folder rfc/ and library.sqlite beside it; the settings file ($XDG_CONFIG_HOME or ~/.config,
// then Morvenic/Scrivolo.conf) lists more folders under [Library] Folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LibraryLocations {
    std::string database;             // .../Morvenic/Scrivolo/library.sqlite
    std::vector<std::string> folders; // .../Morvenic/Scrivolo/rfc, then those of the settings
};

LibraryLocations DefaultLibraryLocations();

// The folders of the settings file's text: the value of Folders in the group [Library],
// separated by ':', as the settings store it (quotes and backslash escapes undone). Empty
// entries are dropped.
std::vector<std::string> FoldersFromSettings(std::string_view iniText);
