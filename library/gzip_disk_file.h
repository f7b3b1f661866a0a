// A gzip-compressed file on disk read through zlib, for the library index's rfcN.txt.gz files: the
// view's reader of such files stands on a Qt device, which the index does without.
#pragma once

#include "rfc_file.h"

#include <string>

class CGzipDiskFile : public CFile {
public:
    // Throws CFileException naming the reason when the file cannot be opened.
    explicit CGzipDiskFile(const std::string& path);
    ~CGzipDiskFile() override;
    CGzipDiskFile(const CGzipDiskFile&) = delete;
    CGzipDiskFile& operator=(const CGzipDiskFile&) = delete;

    // Throws CFileException when the compressed data is damaged or cut. Gives at most one byte more
    // than the read limit in all.
    std::size_t Read(void* buffer, std::size_t count) override;

private:
    void* m_pFile = nullptr; // gzFile, kept out of this header
    std::size_t m_nProduced = 0;
};
