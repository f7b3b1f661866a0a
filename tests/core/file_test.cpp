// The file objects that a document loads through.
#include "rfc_file.h"

#include "temp_dir_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
}

TEST_F(DiskFileTest, ReadsInPartsUpToTheEnd) {
    CDiskFile file(Write("a.txt", std::string("abc\0def", 7)));
    EXPECT_FALSE(file.IsEmpty());
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "abc" + std::string(1, '\0'));
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), "def");
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
}

TEST_F(DiskFileTest, EmptyRegularFileIsEmpty) {
    CDiskFile file(Write("empty.txt", ""));
    EXPECT_TRUE(file.IsEmpty());
    char c = 'x';
    EXPECT_EQ(file.Read(&c, 1), 0u);
}

TEST(DeviceFile, LengthThatCannotBeToldIsNotEmpty) {
    if (!fs::exists("/dev/null"))
        GTEST_SKIP() << "no /dev/null";
    CDiskFile file("/dev/null");
    EXPECT_FALSE(file.IsEmpty());
}

TEST(MemFile, ReadsItsBytesOnce) {
    CMemFile file(std::vector<char>{'a', 'b', 'c'});
    EXPECT_FALSE(file.IsEmpty());
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, 2), 2u);
    EXPECT_EQ(file.Read(buffer + 2, 8), 1u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(file.Read(buffer, 8), 0u);
    EXPECT_TRUE(CMemFile({}).IsEmpty());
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
