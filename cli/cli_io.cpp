/*
 * Gives the commands one CFile to load from, held in memory for standard input and on disk for a
 * path, and writes their output in one piece.
 */
#include "cli_io.h"

#include "rfc_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

std::unique_ptr<CFile> OpenInput(const std::string& path) {
    if (path == "-")
        return std::make_unique<CMemFile>(ReadWholeStream(stdin, RFC_READ_LIMIT + 1));
    return std::make_unique<CDiskFile>(path);
}

bool WriteOutput(std::string_view bytes) {
    // Output may sit in the stream's buffer, so a full disk may show at the flush rather than at
    // the write.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0)
        return true;
    std::fprintf(stderr, "scrivolo-text: cannot write the output: %s\n", std::strerror(errno));
    return false;
}
