#include "rfc_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Only a regular file has an end to read to: opening a pipe waits for a writer, and a device
// (/dev/tty, /dev/zero) either blocks or never ends.
const char* const kNotRegular = "It is not a regular file";

} // namespace

CDiskFile::CDiskFile(const std::string& path) {
    // Looked at before the open, which would block on a pipe; checked again on what was opened.
    struct stat before {};
    if (stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode))
        throw CFileException(kNotRegular);
    m_pFile = std::fopen(path.c_str(), "rb");
    if (m_pFile == nullptr)
        throw CFileException(std::strerror(errno));
    struct stat st {};
    if (fstat(fileno(m_pFile), &st) != 0) {
        const int err = errno;
        std::fclose(m_pFile);
        throw CFileException(std::strerror(err));
    }
    if (S_ISDIR(st.st_mode)) {
        std::fclose(m_pFile);
        throw CFileException(std::strerror(EISDIR));
    }
    if (!S_ISREG(st.st_mode)) {
        std::fclose(m_pFile);
        throw CFileException(kNotRegular);
    }
}

CDiskFile::~CDiskFile() {
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
}

std::size_t CDiskFile::Read(void* buffer, std::size_t count) {
    std::size_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        const std::size_t got = std::fread(out + total, 1, count - total, m_pFile);
        total += got;
        if (got == 0) {
            if (std::ferror(m_pFile))
                throw CFileException(std::strerror(errno != 0 ? errno : EIO));
            break;
        }
    }
    return total;
}

std::size_t CMemFile::Read(void* buffer, std::size_t count) {
    const std::size_t n = std::min(count, m_bytes.size() - m_nPos);
    if (n > 0)
        std::memcpy(buffer, m_bytes.data() + m_nPos, n);
    m_nPos += n;
    return n;
}

std::vector<char> ReadWholeStream(std::FILE* stream, std::size_t maxBytes) {
    std::vector<char> bytes;
    char chunk[65536];
    while (bytes.size() < maxBytes) {
        const std::size_t want = std::min(sizeof chunk, maxBytes - bytes.size());
        const std::size_t got = std::fread(chunk, 1, want, stream);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (got < want) {
            if (std::ferror(stream))
                throw CFileException(std::strerror(errno != 0 ? errno : EIO));
            break;
        }
    }
    return bytes;
}
