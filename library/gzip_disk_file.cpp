#include "gzip_disk_file.h"

#include "rfc_text.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

CGzipDiskFile::CGzipDiskFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw CFileException(std::strerror(errno));
    m_pFile = gzdopen(fd, "rb");
    if (m_pFile == nullptr) {
        ::close(fd);
        throw CFileException("cannot read the compressed file");
    }
}

CGzipDiskFile::~CGzipDiskFile() {
    if (m_pFile != nullptr)
        gzclose(static_cast<gzFile>(m_pFile));
}

namespace {

// Nothing reads more of a text than this, one byte past the read limit telling that there was more:
// a small file that inflates without end is read no further.
constexpr std::size_t kMaxInflated = RFC_READ_LIMIT + 1;

} // namespace

std::size_t CGzipDiskFile::Read(void* buffer, std::size_t count) {
    auto* const file = static_cast<gzFile>(m_pFile);
    count = std::min(count, kMaxInflated - m_nProduced);
    std::size_t done = 0;
    while (done < count) {
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(count - done, INT_MAX / 2));
        const int n = gzread(file, static_cast<char*>(buffer) + done, chunk);
        if (n < 0) {
            int code = 0;
            const char* message = gzerror(file, &code);
            throw CFileException(code == Z_ERRNO ? std::strerror(errno) : message);
        }
        if (n == 0) {
            // A stream cut before its end reads as its end; zlib tells it apart.
            int code = 0;
            const char* message = gzerror(file, &code);
            if (code != Z_OK && code != Z_STREAM_END)
                throw CFileException(message);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    m_nProduced += done;
    return done;
}
