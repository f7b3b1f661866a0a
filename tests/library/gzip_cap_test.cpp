// A .txt.gz of the library that inflates far past what is read, a gzip bomb: both gzip readers (the
// view's, on a Qt device, and the library index's, on a file) give no more than one byte past the
// read limit, however often they are asked.
#include "gzip_bytes.h"

#include "gzip_disk_file.h"
#include "gzip_file.h"
#include "rfc_text.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Everything a reader gives when asked again and again until it gives nothing.
std::size_t ReadAll(CFile& file) {
    std::vector<char> buffer(1 << 20);
    std::size_t total = 0;
    for (int calls = 0; calls < 1000; ++calls) {
        const std::size_t n = file.Read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

TEST(GzipCap, NeitherReaderInflatesPastTheReadLimit) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray small = "1.  Introduction\n   A text of its own size.\n";
    const QByteArray bomb = gzip_test::Gzip(QByteArray(40 * 1024 * 1024, '\0'));
    ASSERT_LT(bomb.size(), 200 * 1024) << "a bomb: a small file that inflates far";
    const struct {
        const char* name;
        QByteArray compressed;
        std::size_t expected;
    } cases[] = {
        {"small text", gzip_test::Gzip(small), static_cast<std::size_t>(small.size())},
        {"exactly the read limit", gzip_test::Gzip(QByteArray(RFC_READ_LIMIT, 'a')), RFC_READ_LIMIT},
        {"bomb", bomb, RFC_READ_LIMIT + 1},
        {"many members of a bomb", bomb + bomb + bomb, RFC_READ_LIMIT + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer device;
        device.setData(c.compressed);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        CGzipFile viewReader(&device);
        EXPECT_EQ(ReadAll(viewReader), c.expected);

        const QString path = dir.filePath(QStringLiteral("rfc1.txt.gz"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.compressed), c.compressed.size());
        file.close();
        CGzipDiskFile diskReader(QFile::encodeName(path).toStdString());
        EXPECT_EQ(ReadAll(diskReader), c.expected);
    }
}

} // namespace
