#include "gzip_file.h"

#include "rfc_text.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>

namespace {

constexpr int kChunk = 64 * 1024;
// The window bits that make inflate expect a gzip header and trailer.
constexpr int kGzipWindowBits = 16 + MAX_WBITS;
// Nothing reads more of a text than this, one byte past the read limit telling that there was more:
// a small file that inflates without end is read no further.
constexpr std::size_t kMaxInflated = RFC_READ_LIMIT + 1;

} // namespace

struct CGzipFile::Stream {
    z_stream z{};
    QIODevice* pDevice = nullptr;
    bool bOpen = false;
    bool bEnd = false;
    bool bBetweenMembers = false;
    std::size_t nProduced = 0;
    unsigned char input[kChunk];
};

CGzipFile::CGzipFile(QIODevice* device) : m_pStream(std::make_unique<Stream>()) {
    m_pStream->pDevice = device;
    if (inflateInit2(&m_pStream->z, kGzipWindowBits) != Z_OK)
        throw CFileException("cannot start decompressing");
    m_pStream->bOpen = true;
}

CGzipFile::~CGzipFile() {
    if (m_pStream->bOpen)
        inflateEnd(&m_pStream->z);
}

bool CGzipFile::IsGzip(QIODevice* device) {
    const QByteArray head = device->peek(2);
    return head.size() == 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
           static_cast<unsigned char>(head[1]) == 0x8b;
}

std::size_t CGzipFile::Read(void* buffer, std::size_t count) {
    Stream& s = *m_pStream;
    QIODevice* device = s.pDevice;
    count = std::min(count, kMaxInflated - s.nProduced);
    std::size_t total = 0;
    while (total < count && !s.bEnd) {
        if (s.z.avail_in == 0) {
            const qint64 got = device->read(reinterpret_cast<char*>(s.input), kChunk);
            if (got < 0)
                throw CFileException(device->errorString().toStdString());
            if (got == 0) {
                if (s.bBetweenMembers) {
                    s.bEnd = true;
                    break;
                }
                throw CFileException("the compressed file ends too early");
            }
            s.z.next_in = s.input;
            s.z.avail_in = static_cast<uInt>(got);
        }
        if (s.bBetweenMembers) {
            // Files may hold several members one after the other; bytes after the last one that
            // start no member (padding, say) are not part of the text.
            if (s.z.next_in[0] != 0x1f) {
                s.bEnd = true;
                break;
            }
            s.bBetweenMembers = false;
        }
        const std::size_t room = std::min<std::size_t>(count - total, kChunk);
        s.z.next_out = static_cast<unsigned char*>(buffer) + total;
        s.z.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&s.z, Z_NO_FLUSH);
        total += room - s.z.avail_out;
        if (rc == Z_STREAM_END) {
            if (inflateReset(&s.z) != Z_OK)
                throw CFileException("the compressed file is damaged");
            s.bBetweenMembers = true;
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            throw CFileException("the compressed file is damaged");
        }
    }
    s.nProduced += total;
    return total;
}
