// A gzip-compressed file read as the bytes it holds, as some systems ship their RFCs (rfc1234.txt.gz).
#pragma once

#include "rfc_file.h"

#include <memory>

class QIODevice;

class CGzipFile : public CFile {
public:
    // Reads the compressed bytes from device, which must stay open while this reads.
    explicit CGzipFile(QIODevice* device);
    ~CGzipFile() override;
    CGzipFile(const CGzipFile&) = delete;
    CGzipFile& operator=(const CGzipFile&) = delete;

    // The uncompressed bytes, at most one more than the read limit in all; throws CFileException when
    // the data is damaged or cut short.
    std::size_t Read(void* buffer, std::size_t count) override;

    // True when the device's next bytes start a gzip stream; reads nothing.
    static bool IsGzip(QIODevice* device);

private:
    struct Stream;
    std::unique_ptr<Stream> m_pStream;
};
