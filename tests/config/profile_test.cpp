#include "profile_fixture.h"

#include <QStringList>

#include <cstdint>
#include <optional>

namespace {

TEST_F(ProfileTest, StringsReadBackAsWritten) {
    const QStringList values = {
        "",
        "Courier New",
        " padded ",
        "a, b, c",
        "@ByteArray(x)",
        "key=value; not a comment # either",
        "C:\\Users\\a b\\rfc 2616.txt",
        "/home/u/rfc,793.txt",
        "Ünïcødé 字体 😀",
        "two\nlines",
    };
    for (int i = 0; i < values.size(); ++i)
        ASSERT_TRUE(
            CProfile::WriteProfileString("Recent File List", QString("File%1").arg(i + 1), values[i]));
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(CProfile::GetProfileString("Recent File List", QString("File%1").arg(i + 1), "<default>"),
                  values[i])
            << i;
}

TEST_F(ProfileTest, IntsKeepAll32Bits) {
    const std::uint32_t values[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFF123456, 0xFFFFFFFF};
    for (std::uint32_t value : values) {
        ASSERT_TRUE(CProfile::WriteProfileInt("Config", "Value", value));
        EXPECT_EQ(CProfile::GetProfileInt("Config", "Value", 77), value) << value;
    }
}

TEST_F(ProfileTest, MissingValuesGiveTheDefault) {
    ASSERT_TRUE(CProfile::WriteProfileString("Config", "Other", "x"));
    EXPECT_EQ(CProfile::GetProfileString("Config", "Missing", "dflt"), "dflt");
    EXPECT_EQ(CProfile::GetProfileString("Nowhere", "Missing"), QString());
    EXPECT_EQ(CProfile::GetProfileInt("Config", "Missing", 0xFEEDu), 0xFEEDu);
    EXPECT_FALSE(CProfile::HasEntry("Config", "Missing"));
    EXPECT_TRUE(CProfile::HasEntry("Config", "Other"));
}

TEST_F(ProfileTest, TextReadAsIntOnlyWhenItIsA32BitNumber) {
    struct Case {
        const char* text;
        std::uint32_t expected;
    };
    const std::uint32_t dflt = 77;
    const Case cases[] = {
        {"42", 42},
        {" 42\t", 42},
        {"-1", 0xFFFFFFFF},
        {"4294967295", 0xFFFFFFFF},
        {"-2147483648", 0x80000000},
        {"4279383126", 0xFF123456},
        {"-15584170", 0xFF123456},
        {"4294967296", dflt},
        {"-2147483649", dflt},
        {"99999999999999999999999999", dflt},
        {"12abc", dflt},
        {"abc", dflt},
        {"", dflt},
        {"0x10", dflt},
        {"1.5", dflt},
        {"1 2", dflt},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(CProfile::WriteProfileString("Config", "Value", c.text));
        EXPECT_EQ(CProfile::GetProfileInt("Config", "Value", dflt), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(ProfileTest, ValuesOfOtherTypesGiveTheDefault) {
    WriteRawIni("[Config]\n"
                "list=a, b\n"
                "bytes=@ByteArray(12)\n"
                "variant=@Variant(\\0\\0\\0\\x7f\\xff\\xff)\n"
                "invalid=@Invalid()\n"
                "rect=@Rect(1 2 3 4)\n"
                "number=12\n");
    for (const char* entry : {"list", "bytes", "variant", "invalid", "rect"}) {
        EXPECT_EQ(CProfile::GetProfileString("Config", entry, "dflt"), "dflt") << entry;
        EXPECT_EQ(CProfile::GetProfileInt("Config", entry, 5), 5u) << entry;
    }
    EXPECT_EQ(CProfile::GetProfileInt("Config", "number", 5), 12u);
    EXPECT_EQ(CProfile::GetProfileString("Config", "number", "dflt"), "12");
}

// The registry hands integers back as numbers rather than text.
TEST(ProfileIntFromVariant, TakesNumbersInThe32BitRange) {
    using profile_detail::ProfileIntFromVariant;
    EXPECT_EQ(ProfileIntFromVariant(QVariant(-1)), 0xFFFFFFFFu);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(static_cast<int>(0xFF123456u))), 0xFF123456u);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(0xFFFFFFFFu)), 0xFFFFFFFFu);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qlonglong(-5))), 0xFFFFFFFBu);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qulonglong(0xFFFFFFFFu))), 0xFFFFFFFFu);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qlonglong(1) << 32)), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qlonglong(-2147483649LL))), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qulonglong(1) << 40)), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(1.0)), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(true)), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(QByteArray("5"))), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(QStringList{"5"})), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant()), std::nullopt);
}

TEST_F(ProfileTest, WritesReachTheFileAtOnce) {
    ASSERT_TRUE(CProfile::WriteProfileString("Recent File List", "File1", "/tmp/rfc1.txt"));
    ASSERT_TRUE(CProfile::WriteProfileInt("Tip", "StartUp", 0));
    const QByteArray bytes = IniBytes();
    EXPECT_TRUE(bytes.contains("File1=/tmp/rfc1.txt")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains("[Tip]\nStartUp=0")) << bytes.toStdString();
}

TEST_F(ProfileTest, DeleteSectionRemovesThatSectionOnly) {
    ASSERT_TRUE(CProfile::WriteProfileInt("Config", "Maximise", 1));
    ASSERT_TRUE(CProfile::WriteProfileString("Config", "FontHf_font", "Courier"));
    ASSERT_TRUE(CProfile::WriteProfileInt("Tip", "FilePos", 12));
    ASSERT_TRUE(CProfile::DeleteSection("Config"));
    EXPECT_FALSE(CProfile::HasEntry("Config", "Maximise"));
    EXPECT_FALSE(CProfile::HasEntry("Config", "FontHf_font"));
    EXPECT_EQ(CProfile::GetProfileInt("Tip", "FilePos", 0), 12u);
    EXPECT_FALSE(IniBytes().contains("Maximise"));
}

TEST_F(ProfileTest, WriteToAnUnwritableStoreFailsQuietly) {
    // A folder below a plain file cannot be created, whoever runs the test.
    QFile blocker(Root() + "/blocker");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CProfile::SetStorageRoot(Root() + "/blocker/profile");

    EXPECT_FALSE(CProfile::WriteProfileString("Config", "FontDefault_font", "Courier"));
    EXPECT_FALSE(CProfile::WriteProfileInt("Config", "Maximise", 0));
    EXPECT_FALSE(CProfile::DeleteSection("Config"));
    EXPECT_EQ(CProfile::GetProfileString("Config", "FontDefault_font", "dflt"), "dflt");
    EXPECT_EQ(CProfile::GetProfileInt("Config", "Maximise", 1), 1u);
}

} // namespace
