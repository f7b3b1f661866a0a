// The file objects that a document loads through.
#include "rfc_file.h"

#include "temp_dir_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class DiskFileTest : public TempDirTest {
protected:
};

std::string OpenError(const std::string& path) {
    try {
        CDiskFile file(path);
    } catch (const CFileException& e) {
        return e.what();
    }
    return "opened";
}

TEST_F(DiskFileTest, ReportsWhyItCannotOpen) {
    EXPECT_EQ(OpenError((m_dir / "missing.txt").string()), "No such file or directory");
    EXPECT_EQ(OpenError(m_dir.string()), "Is a directory");
    // A pipe would block the open until something writes to it; a device never ends.
    const std::string fifo = (m_dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(OpenError(fifo), "It is not a regular file");
    EXPECT_EQ(OpenError("/dev/null"), "It is not a regular file");
}

TEST_F(DiskFileTest, ReadsInPartsUpToTheEnd) {
    CDiskFile file(Write("a.txt", std::string("abc\0def", 7)));
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "abc" + std::string(1, '\0'));
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "def");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

TEST_F(DiskFileTest, EmptyRegularFileGivesNoByte) {
    CDiskFile file(Write("empty.txt", ""));
    char c = 'x';
    EXPECT_EQ(file.Read(&c, 1), 0u);
}

// Files under /proc state a length of 0 and still hold text up to their end.
TEST(ProcFile, IsReadToItsEnd) {
    if (!fs::exists("/proc/self/status"))
        GTEST_SKIP() << "no /proc";
    ASSERT_EQ(fs::file_size("/proc/self/status"), 0u);
    CDiskFile file("/proc/self/status");
    std::vector<char> buffer(65536);
    const std::size_t n = file.Read(buffer.data(), buffer.size());
    const std::string text(buffer.data(), n);
    EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
    EXPECT_NE(text.find("\nPid:"), std::string::npos);
}

// The kernel's files are told apart by their file system, not by their names.
TEST(KernelFile, IsToldByItsFileSystem) {
    if (!fs::exists("/proc/self/status"))
        GTEST_SKIP() << "no /proc";
    const struct {
        const char* path;
        bool kernel;
    } cases[] = {{"/proc/self/status", true},
                 {"/proc/version", true},
                 {"/sys/kernel/uevent_seqnum", true},
                 {"/etc/hostname", false}};
    for (const auto& c : cases) {
        std::FILE* file = std::fopen(c.path, "rb");
        if (file == nullptr)
            continue;
        EXPECT_EQ(IsKernelFile(fileno(file)), c.kernel) << c.path;
        std::fclose(file);
    }
}

// A read that waits for data that never comes is given up at the deadline, with the reason; one
// that ends gives its bytes, up to the limit. A pipe stands in for a kernel file that blocks.
TEST(ReadWithDeadline, GivesUpOnAReadThatDoesNotEnd) {
    int silent[2];
    ASSERT_EQ(pipe(silent), 0);
    try {
        ReadWithDeadline(silent[0], 100, std::chrono::milliseconds(50));
        ADD_FAILURE() << "a read that waits for ever was taken as ended";
    } catch (const CFileException& e) {
        EXPECT_STREQ(e.what(), READ_DOES_NOT_END);
    }
    // The caller's descriptor stays open and its own to close. What is written to the pipe now may
    // go to the abandoned read, which holds a copy of the descriptor until the program ends, so only
    // the descriptor is checked.
    EXPECT_NE(fcntl(silent[0], F_GETFD), -1);
    close(silent[1]);
    close(silent[0]);

    int ended[2];
    ASSERT_EQ(pipe(ended), 0);
    ASSERT_EQ(write(ended[1], "abcdef", 6), 6);
    close(ended[1]);
    EXPECT_EQ(ReadWithDeadline(ended[0], 4, std::chrono::seconds(10)),
              (std::vector<char>{'a', 'b', 'c', 'd'}));
    close(ended[0]);
}

// /proc/self/pagemap reads only in blocks of eight bytes: it is read whole all the same, to the
// limit, as any kernel file is.
TEST(ProcFile, PagemapIsReadInAlignedBlocks) {
    if (!fs::exists("/proc/self/pagemap"))
        GTEST_SKIP() << "no /proc";
    CDiskFile file("/proc/self/pagemap");
    std::vector<char> buffer(1 << 16);
    const std::size_t n = file.Read(buffer.data(), 3);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(file.Read(buffer.data(), buffer.size()), buffer.size());
}

TEST(MemFile, ReadsItsBytesOnce) {
    CMemFile file(std::vector<char>{'a', 'b', 'c'});
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 2), 2u);
    EXPECT_EQ(file.Read(buffer + 2, 8), 1u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(file.Read(buffer, 8), 0u);
}

TEST(ReadWholeStream, StopsAtTheLimit) {
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    const std::string bytes(200000, 'q');
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    EXPECT_EQ(ReadWholeStream(stream, 150001).size(), 150001u);
    std::rewind(stream);
    EXPECT_EQ(ReadWholeStream(stream, 1000000).size(), 200000u);
    std::fclose(stream);
}

} // namespace
