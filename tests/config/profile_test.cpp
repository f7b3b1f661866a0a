/*
 * Checks the profile store on real files: written values read back, unreadable ones give the
 * caller's default, and a write returns false when the store cannot take it. The fixture gives
 * each of its tests an empty folder through CProfile::SetStorageRoot, and files made by hand must
 * be in place before the first profile access. The storage root and the switch that disables
 * writes are static state, so a test that turns the switch must turn it back. Several tests look
 * past CProfile at the bytes and the type of the file. The conversion from QVariant is tested
 * without a store.
 */
#include "profile_fixture.h"

#include <QStringList>

#include <cstdint>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST_F(ProfileTest, StringsReadBackAsWritten) {
    // Most of these would be damaged by an INI file written without quoting and escaping: a bare
    // comma makes a list, a leading "@" marks a typed value, ";" starts a comment, and blanks at
    // the ends are trimmed.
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
    // Read back only after all are written, so that one value spoiling another would show.
    // "<default>" keeps a stored empty string apart from a missing one.
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(CProfile::GetProfileString("Recent File List", QString("File%1").arg(i + 1), "<default>"),
                  values[i])
            << i;
}

TEST_F(ProfileTest, IntsKeepAll32Bits) {
    // Covers both sides of the sign bit; the default 77 below is none of these values.
    const std::uint32_t values[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFF123456, 0xFFFFFFFF};
    for (std::uint32_t value : values) {
        ASSERT_TRUE(CProfile::WriteProfileInt("Config", "Value", value));
        EXPECT_EQ(CProfile::GetProfileInt("Config", "Value", 77), value) << value;
    }
}

TEST_F(ProfileTest, MissingValuesGiveTheDefault) {
    ASSERT_TRUE(CProfile::WriteProfileString("Config", "Other", "x"));
    EXPECT_EQ(CProfile::GetProfileString("Config", "Missing", "dflt"), "dflt");
    // The section itself is missing here. QString compares null and empty as equal, so this does
    // not tell the two apart.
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
    // Accepted is -2147483648 to 4294967295, signed and unsigned 32-bit numbers together, and
    // negatives wrap: -15584170 + 4294967296 is 4279383126, so both texts give 0xFF123456. One
    // step beyond either end gives the default, as does text that is not wholly a decimal number;
    // blanks around it are allowed.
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
    // Written by hand because CProfile stores text and numbers only. The unquoted "a, b" is read
    // by QSettings as a list, unlike the quoted text of the round trip above.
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
    // Negative numbers wrap into 32 bits: 4294967296 - 5 is 0xFFFFFFFB. The width of the variant's
    // type does not matter as long as the value fits.
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qlonglong(-5))), 0xFFFFFFFBu);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qulonglong(0xFFFFFFFFu))), 0xFFFFFFFFu);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qlonglong(1) << 32)), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qlonglong(-2147483649LL))), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(qulonglong(1) << 40)), std::nullopt);
    // The type counts and not just the value: QVariant itself would convert 1.0, true and "5" to a
    // number, but they are refused here.
    EXPECT_EQ(ProfileIntFromVariant(QVariant(1.0)), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(true)), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(QByteArray("5"))), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant(QStringList{"5"})), std::nullopt);
    EXPECT_EQ(ProfileIntFromVariant(QVariant()), std::nullopt);
}

TEST_F(ProfileTest, WritesReachTheFileAtOnce) {
    ASSERT_TRUE(CProfile::WriteProfileString("Recent File List", "File1", "/tmp/rfc1.txt"));
    ASSERT_TRUE(CProfile::WriteProfileInt("Tip", "StartUp", 0));
    // Read from the disk and not through CProfile, which could answer from a copy in memory that
    // was never saved.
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
    // The refused writes must not linger in memory either: the defaults come back, not the
    // "Courier" and 0 just tried.
    EXPECT_EQ(CProfile::GetProfileString("Config", "FontDefault_font", "dflt"), "dflt");
    EXPECT_EQ(CProfile::GetProfileInt("Config", "Maximise", 1), 1u);
}

// The settings file stands where the user put it: a link to a file kept elsewhere is written
// through; anything else that is not a regular file is never replaced, and a FIFO never blocks.
TEST_F(ProfileTest, OnlyARegularFileOrALinkToOneIsWritten) {
    // What stands at the path of the settings file when the store first meets it. The LinkTo kinds
    // put the object itself in another folder.
    enum class Kind { LinkToFile, LinkToMissing, Fifo, LinkToFifo, Folder, LinkToFolder, LinkToDevNull };
    const struct {
        const char* name;
        Kind kind;
        bool writable;
    } cases[] = {
        {"link to a regular file", Kind::LinkToFile, true},
        {"link to a missing file", Kind::LinkToMissing, true},
        {"FIFO", Kind::Fifo, false},
        {"link to a FIFO", Kind::LinkToFifo, false},
        {"folder", Kind::Folder, false},
        {"link to a folder", Kind::LinkToFolder, false},
        {"link to /dev/null", Kind::LinkToDevNull, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New folders for each case, replacing the fixture's root. Link targets live in the second
        // one, so the listing at the end finds nothing of theirs beside the settings file.
        QTemporaryDir root;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(root.isValid() && elsewhere.isValid());
        CProfile::SetStorageRoot(root.path());
        const QString file = CProfile::StorageFilePath();
        ASSERT_EQ(file, root.path() + "/Morvenic/Scrivolo.ini");
        ASSERT_TRUE(QDir().mkpath(root.path() + "/Morvenic"));
        const QString target = elsewhere.filePath("target");
        const QByteArray targetPath = QFile::encodeName(target);
        switch (c.kind) {
        case Kind::LinkToFile: {
            QFile kept(target);
            ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
            kept.write("[Config]\nKept=1\n");
            kept.close();
            ASSERT_TRUE(QFile::link(target, file));
            break;
        }
        case Kind::LinkToMissing:
            ASSERT_TRUE(QFile::link(target, file));
            break;
        case Kind::Fifo:
            ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            break;
        case Kind::LinkToFifo:
            ASSERT_EQ(::mkfifo(targetPath.constData(), 0600), 0);
            ASSERT_TRUE(QFile::link(target, file));
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(file));
            break;
        case Kind::LinkToFolder:
            ASSERT_TRUE(QDir().mkpath(target));
            ASSERT_TRUE(QFile::link(target, file));
            break;
        // Writing to /dev/null would appear to succeed and lose the settings, so it has to be
        // refused like the other special files.
        case Kind::LinkToDevNull:
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), file));
            break;
        }
        const QFileInfo before(file);

        EXPECT_EQ(CProfile::GetProfileString("Config", "FontDefault_font", "dflt"), "dflt");
        EXPECT_EQ(CProfile::WriteProfileString("Config", "FontDefault_font", "Courier"), c.writable);
        EXPECT_EQ(CProfile::WriteProfileInt("Config", "Maximise", 3), c.writable);
        EXPECT_EQ(CProfile::GetProfileInt("Config", "Maximise", 9), c.writable ? 3u : 9u);
        {
            // A refusal must show in the return value inside a batch too. The braces end the batch
            // before the notice is taken and before the file is searched for "Batched=4".
            CProfileBatch batch;
            EXPECT_EQ(CProfile::WriteProfileInt("Config", "Batched", 4), c.writable);
        }
        const QString notice = CProfile::TakeStoreNotice();
        if (c.writable) {
            EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
        } else {
            EXPECT_TRUE(notice.contains("cannot save its settings")) << notice.toStdString();
            EXPECT_TRUE(notice.contains(file)) << notice.toStdString();
            EXPECT_EQ(CProfile::TakeStoreNotice(), QString()) << "said once";
        }

        // The file is what it was: a link still the same link, nothing put beside it or in its place.
        const QFileInfo after(file);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        if (before.isSymLink()) {
            EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
        }
        // lstat() describes a link itself and not its target, so a FIFO replaced by a link to one
        // would be noticed.
        struct stat st {};
        switch (c.kind) {
        case Kind::LinkToFile:
        case Kind::LinkToMissing: {
            QFile written(target);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            EXPECT_TRUE(bytes.contains("FontDefault_font=Courier")) << bytes.toStdString();
            EXPECT_TRUE(bytes.contains("Batched=4")) << bytes.toStdString();
            // Checks both ways at once: the entry already in the linked file survives the writes,
            // and a file newly made behind the link has no such entry.
            EXPECT_EQ(c.kind == Kind::LinkToFile, bytes.contains("Kept=1")) << bytes.toStdString();
            break;
        }
        case Kind::Fifo:
            ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        case Kind::LinkToFifo:
            ASSERT_EQ(::lstat(targetPath.constData(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            break;
        case Kind::LinkToFolder:
            EXPECT_TRUE(QDir(target).isEmpty());
            break;
        case Kind::Folder:
            EXPECT_TRUE(QDir(file).isEmpty());
            break;
        case Kind::LinkToDevNull:
            break;
        }
        // Hidden and System make the list include temporary files with a leading dot, FIFOs and
        // broken links. The filter matches part of a name, so a leftover such as
        // "Scrivolo.ini.lock" would raise the count above 1.
        const QStringList beside =
            QDir(root.path() + "/Morvenic")
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        EXPECT_EQ(beside.filter("Scrivolo.ini").size(), 1) << beside.join(' ').toStdString();
    }
}

// A FIFO gives the settings that wait in it, without waiting for more, and they stay read-only.
TEST_F(ProfileTest, AFifoIsReadWithoutWaiting) {
    const QString file = CProfile::StorageFilePath();
    ASSERT_TRUE(QDir().mkpath(Root() + "/Morvenic"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    // Held open for reading and writing, the FIFO takes the bytes without a reader being there.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    const char settings[] = "[Config]\nMaximise=7\n";
    // One byte less than the array, to leave out the terminating zero.
    ASSERT_EQ(::write(fd, settings, sizeof settings - 1), static_cast<ssize_t>(sizeof settings - 1));
    // fd still holds the FIFO open for writing, so its end of file never comes; a reader that
    // waited for it would hang here.
    EXPECT_EQ(CProfile::GetProfileInt("Config", "Maximise", 0), 7u);
    EXPECT_FALSE(CProfile::WriteProfileInt("Config", "Maximise", 8));
    // Bytes leave a FIFO when they are read, so the second 7 has to come from a copy kept in
    // memory, and the refused 8 must not have got into it.
    EXPECT_EQ(CProfile::GetProfileInt("Config", "Maximise", 0), 7u);
    ::close(fd);
}

// A run that only prints leaves the settings as they were.
TEST_F(ProfileTest, WritesDisabledChangeNothing) {
    ASSERT_TRUE(CProfile::WriteProfileInt("Config", "Maximise", 1));
    const QByteArray before = IniBytes();
    CProfile::SetWritesDisabled(true);
    // The results are kept in variables so that the switch is back before anything is checked;
    // left on, it would make the writes of later tests in the same process fail.
    const bool written = CProfile::WriteProfileInt("Config", "Maximise", 2);
    const bool deleted = CProfile::DeleteSection("Config");
    CProfile::SetWritesDisabled(false);
    EXPECT_FALSE(written);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(IniBytes(), before);
    EXPECT_EQ(CProfile::GetProfileInt("Config", "Maximise", 0), 1u);
}

} // namespace
