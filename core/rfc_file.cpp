// Reading the bytes of a file: regular files only, and the kernel's files with a deadline.
#include "rfc_file.h"

#include "rfc_text.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Only a regular file has an end to read to: opening a pipe waits for a writer, and a device
// (/dev/tty, /dev/zero) either blocks or never ends.
const char* const kNotRegular = "It is not a regular file";

} // namespace

// A throw from a constructor skips the destructor, so each failure after the open closes the
// stream itself.
CDiskFile::CDiskFile(const std::string& path) {
    // Looked at before the open, which would block on a pipe; checked again on what was opened.
    struct stat before {};
    // A path that stat cannot reach passes on to fopen, whose errno gives the reason; a folder
    // passes too and is refused below with the system's own text.
    if (stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode) && !S_ISDIR(before.st_mode))
        throw CFileException(kNotRegular);
    m_pFile = std::fopen(path.c_str(), "rb");
    if (m_pFile == nullptr)
        throw CFileException(std::strerror(errno));
    struct stat st {};
    if (fstat(fileno(m_pFile), &st) != 0) {
        // Kept first, since fclose may overwrite errno.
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
    if (IsKernelFile(fileno(m_pFile))) {
        try {
            // One byte past the read limit, so that the load sees the file is longer.
            m_kernelBytes = ReadWithDeadline(fileno(m_pFile), RFC_READ_LIMIT + 1, KERNEL_FILE_DEADLINE);
        } catch (...) {
            std::fclose(m_pFile);
            m_pFile = nullptr;
            throw;
        }
        m_bKernelFile = true;
    }
}

CDiskFile::~CDiskFile() {
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
}

// A kernel file is served from the bytes the constructor took, any other from the stream. Fewer
// than count bytes come back only at the end, and zero from then on.
std::size_t CDiskFile::Read(void* buffer, std::size_t count) {
    if (m_bKernelFile) {
        // The position never passes the size, so the subtraction cannot wrap.
        const std::size_t n = std::min(count, m_kernelBytes.size() - m_nKernelPos);
        if (n > 0)
            std::memcpy(buffer, m_kernelBytes.data() + m_nKernelPos, n);
        m_nKernelPos += n;
        return n;
    }
    std::size_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < count) {
        // A short fread does not end the loop; only one that gives nothing does, and ferror then
        // tells a failure from the end of the file.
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
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (n > 0)
        std::memcpy(buffer, m_bytes.data() + m_nPos, n);
    m_nPos += n;
    return n;
}

bool IsKernelFile(int fd) {
    constexpr long kProcMagic = 0x9fa0;
    constexpr long kSysfsMagic = 0x62656572;
    struct statfs fs {};
    // A file system that cannot be asked counts as an ordinary one.
    if (fstatfs(fd, &fs) != 0)
        return false;
    const auto type = static_cast<long>(fs.f_type);
    return type == kProcMagic || type == kSysfsMagic;
}

std::vector<char> ReadWithDeadline(int fd, std::size_t maxBytes, std::chrono::milliseconds deadline) {
    // What the reader and the caller share; the reader keeps it alive when the caller has gone.
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        int error = 0;
        std::vector<char> bytes;
    };
    // The reader closes this duplicate itself, so the caller may close fd while a read still
    // hangs.
    const int own = dup(fd);
    if (own < 0)
        throw CFileException(std::strerror(errno));
    auto shared = std::make_shared<Shared>();
    std::thread reader([shared, own, maxBytes] {
        constexpr std::size_t kBlock = 65536;
        std::vector<char> bytes;
        int error = 0;
        // Whole blocks are asked for even near the limit: with maxBytes 100000, two full reads
        // give 131072 bytes, cut to 100000 after the loop.
        while (bytes.size() < maxBytes) {
            const std::size_t at = bytes.size();
            bytes.resize(at + kBlock);
            const ssize_t got = read(own, bytes.data() + at, kBlock);
            if (got < 0 && errno == EINTR) {
                bytes.resize(at);
                continue;
            }
            if (got < 0)
                error = errno;
            // A failed read returns -1, which would turn into a huge size without the clamp.
            bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
            if (got <= 0)
                break;
        }
        close(own);
        bytes.resize(std::min(bytes.size(), maxBytes));
        // Locked only once the reading is over; a lock held during a hanging read would keep the
        // caller from waking at its deadline.
        const std::lock_guard<std::mutex> lock(shared->mutex);
        shared->bytes = std::move(bytes);
        shared->error = error;
        shared->done = true;
        shared->ended.notify_all();
    });
    std::unique_lock<std::mutex> lock(shared->mutex);
    // The predicate covers a reader that finished before the wait began, and spurious wakeups.
    if (!shared->ended.wait_for(lock, deadline, [&] { return shared->done; })) {
        lock.unlock();
        // Destroying a thread that is neither joined nor detached ends the program, and a join
        // here would wait on the hanging read.
        reader.detach();
        throw CFileException(READ_DOES_NOT_END);
    }
    lock.unlock();
    reader.join();
    // Bytes read before an error are discarded.
    if (shared->error != 0)
        throw CFileException(std::strerror(shared->error));
    // A member is not moved from implicitly on return, so without the move the bytes would be
    // copied.
    return std::move(shared->bytes);
}

std::vector<char> ReadWholeStream(std::FILE* stream, std::size_t maxBytes) {
    std::vector<char> bytes;
    char chunk[65536];
    while (bytes.size() < maxBytes) {
        // Never asks for more than is left: with maxBytes 100000, first 65536, then 34464.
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
