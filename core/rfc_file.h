// The small file interface that a document loads through.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// A read failure, with the reason as the system states it ("Permission denied").
class CFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CFile {
public:
    virtual ~CFile() = default;
    // Reads up to count bytes, fewer only at the end of the file; throws CFileException. A file
    // is read to its end whatever length it states: files under /proc state 0.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
};

// A regular file on disk, opened for reading by the constructor, which throws CFileException
// naming the reason when the path cannot be opened or names no regular file (a folder, a pipe, a
// device).
class CDiskFile : public CFile {
public:
    explicit CDiskFile(const std::string& path);
    ~CDiskFile() override;
    CDiskFile(const CDiskFile&) = delete;
    CDiskFile& operator=(const CDiskFile&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;

private:
    std::FILE* m_pFile = nullptr;
    // A file of the kernel's, read whole when opened (see ReadWithDeadline).
    bool m_bKernelFile = false;
    std::vector<char> m_kernelBytes;
    std::size_t m_nKernelPos = 0;
};

// Bytes already in memory, such as standard input.
class CMemFile : public CFile {
public:
    explicit CMemFile(std::vector<char> bytes) : m_bytes(std::move(bytes)) {}
    std::size_t Read(void* buffer, std::size_t count) override;

private:
    std::vector<char> m_bytes;
    std::size_t m_nPos = 0;
};

// Whether the open file lies on one of the kernel's own file systems (/proc, /sys): its files state
// no length and a read of some of them waits for an event that may never come (/proc/kmsg waits for
// the next kernel message). Whatever name or link led to it, the viewer and scrivolo-text read such a
// file the same way: through ReadWithDeadline.
bool IsKernelFile(int fd);
// The file's bytes from where fd stands to its end, or maxBytes of them, read in aligned blocks (as
// /proc/self/pagemap wants) on a thread of its own. Throws CFileException on a read error, and when
// the read has not ended by the deadline: the thread is then left to itself with its own copy of
// the descriptor, and the caller goes on.
std::vector<char> ReadWithDeadline(int fd, std::size_t maxBytes, std::chrono::milliseconds deadline);
// How long a kernel file's read may take before the file is refused.
inline constexpr std::chrono::milliseconds KERNEL_FILE_DEADLINE{1000};
// The reason given for a kernel file whose read does not end.
inline constexpr const char* READ_DOES_NOT_END =
    "Reading it does not end: it waits for data that may never come";

// Reads a stream to its end, or until maxBytes are read; throws CFileException on a read error.
std::vector<char> ReadWholeStream(std::FILE* stream, std::size_t maxBytes);
