/*
 * Works out where the library database and its folders are, from the environment and the settings
 * file. DefaultLibraryLocations() builds the data and settings paths, puts the default folder
 * first and appends what FoldersFromSettings() finds in the settings text. That parser reads line
 * by line, keeping the section it is in as its state.
 */
#include "library_locations.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The carriage return goes too, so files with CRLF line ends parse alike.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

// An environment folder, or the home folder's fallback when it is unset or not absolute.
std::string BaseFolder(const char* variable, const char* underHome) {
    // An empty value fails the slash test as well and takes the fallback.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + underHome;
}

// A value as the settings file writes it: in double quotes when it holds special characters,
// with \" \\ and the like escaped inside.
std::string Unquote(std::string_view value) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            // Quotes toggle and are dropped, while a backslash takes the next character literally
            // except for n and t: "/a\"b" becomes /a"b. A lone backslash at the end is kept.
            quoted = !quoted;
        } else if (c == '\\' && i + 1 < value.size()) {
            const char e = value[++i];
            out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::vector<std::string> FoldersFromSettings(std::string_view iniText) {
    std::vector<std::string> folders;
    std::istringstream in{std::string(iniText)};
    std::string line;
    bool inLibrary = false;
    while (std::getline(in, line)) {
        const std::string t = Trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        if (t.front() == '[') {
            // Any other section header switches this off, so a Folders key elsewhere is ignored.
            inLibrary = t == "[Library]";
            continue;
        }
        const std::size_t eq = t.find('=');
        if (!inLibrary || eq == std::string::npos || Trim(std::string_view(t).substr(0, eq)) != "Folders")
            continue;
        // A later Folders line replaces an earlier one instead of adding to it.
        folders.clear();
        // Trimmed before unquoting, so that blanks inside the quotes survive.
        const std::string value = Unquote(Trim(std::string_view(t).substr(eq + 1)));
        std::size_t start = 0;
        // Splits at colons and skips empty parts: "/a::/b" gives /a and /b. Without a further
        // colon, end is the size and start passes it, which ends the loop.
        while (start <= value.size()) {
            std::size_t end = value.find(':', start);
            if (end == std::string::npos)
                end = value.size();
            if (end > start)
                folders.push_back(value.substr(start, end - start));
            start = end + 1;
        }
    }
    return folders;
}

LibraryLocations DefaultLibraryLocations() {
    const std::string data = BaseFolder("XDG_DATA_HOME", "/.local/share") + "/Morvenic/Scrivolo";
    LibraryLocations locations;
    locations.database = data + "/library.sqlite";
    locations.folders.push_back(data + "/rfc");
    std::ifstream settings(BaseFolder("XDG_CONFIG_HOME", "/.config") + "/Morvenic/Scrivolo.conf");
    // Without a readable settings file the default folder stands alone.
    if (settings) {
        std::ostringstream text;
        text << settings.rdbuf();
        for (std::string& folder : FoldersFromSettings(text.str()))
            if (folder != locations.folders.front())
                locations.folders.push_back(std::move(folder));
    }
    return locations;
}
