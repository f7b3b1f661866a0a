// A gzip-compressed file on disk read through zlib, for the library's rfcN.txt.gz files.
#pragma once

#include "rfc_file.h"

#include <string>

class CGzipFile : public CFile {
public:
    // Throws CFileException naming the reason when the file cannot be opened.
    explicit CGzipFile(const std::string& path);
    ~CGzipFile() override;
    CGzipFile(const CGzipFile&) = delete;
    CGzipFile& operator=(const CGzipFile&) = delete;

    // Throws CFileException when the compressed data is damaged or cut.
    std::size_t Read(void* buffer, std::size_t count) override;

private:
    void* m_pFile = nullptr; // gzFile, kept out of this header
};
