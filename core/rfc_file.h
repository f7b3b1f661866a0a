// The small file interface that a document loads through.
#pragma once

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

// Reads a stream to its end, or until maxBytes are read; throws CFileException on a read error.
std::vector<char> ReadWholeStream(std::FILE* stream, std::size_t maxBytes);
