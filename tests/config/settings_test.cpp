/*
 * Checks how the font settings and the two window flags travel between the profile and the global
 * variables. LoadSettings fills the globals from the profile, and the Store functions change a
 * global and its stored values together. A record in the setup section tells a first start, which
 * writes the default set into the gaps, from a later one, which writes nothing. Two kinds of
 * default must be kept apart: the default set has dark blue bold section headings and grey
 * headers, while a single missing or unreadable value falls back to Courier New, black and no
 * effects for every font. Tests imitate a new run by clearing the globals and loading again, so
 * what they then see comes from the profile or from these fallbacks.
 */
#include "profile_fixture.h"
#include "settings.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>
#include <string>

namespace {

// The length is bounded by the array, so a face without a terminator is not read past its end.
// ExpectShape checks the terminator separately.
std::string Face(const CHARFORMAT& cf) {
    return std::string(cf.szFaceName, strnlen(cf.szFaceName, LF_FACESIZE));
}

// Checks what every font setting has in common, whatever is stored. The height and offset are not
// among the four stored values, so they must come out the same after each read.
void ExpectShape(const CHARFORMAT& cf) {
    EXPECT_EQ(cf.cbSize, sizeof(CHARFORMAT));
    EXPECT_EQ(cf.dwMask, 0xE0000005u);
    EXPECT_EQ(cf.dwEffects & ~(CFE_BOLD | CFE_UNDERLINE), 0u);
    EXPECT_EQ(cf.yHeight, 200);
    EXPECT_EQ(cf.yOffset, 0);
    EXPECT_EQ(cf.bCharSet, 0);
    EXPECT_EQ(cf.bPitchAndFamily, 0);
    EXPECT_EQ(cf.szFaceName[LF_FACESIZE - 1], '\0');
}

void ExpectFormat(const CHARFORMAT& cf, const std::string& face, COLORREF color, std::uint32_t effects) {
    ExpectShape(cf);
    EXPECT_EQ(Face(cf), face);
    EXPECT_EQ(cf.crTextColor, color);
    EXPECT_EQ(cf.dwEffects, effects);
}

// The order carries no meaning, as the comparison sorts both lists. The size also serves as the
// number of entries a complete section has.
const QStringList ALL_CONFIG_VALUES = {
    "FontDefault_font", "FontDefault_color", "FontDefault_bold", "FontDefault_underline",
    "FontSection_font", "FontSection_color", "FontSection_bold", "FontSection_underline",
    "FontHf_font",      "FontHf_color",      "FontHf_bold",      "FontHf_underline",
    "Maximise",         "ShowOri",
};

class SettingsTest : public ProfileTest {
protected:
    // The globals outlive a test, so they are cleared here; values left by one test could
    // otherwise pass for loaded ones in the next.
    void SetUp() override {
        ProfileTest::SetUp();
        ClearMemory();
    }
    // What a new run starts with.
    static void ClearMemory() {
        g_cfDefault = CHARFORMAT{};
        g_cfSection = CHARFORMAT{};
        g_cfHeaderFooter = CHARFORMAT{};
        // Both flags default to 1, so starting from 0 shows whether a load really set them.
        g_bMaximise = 0;
        g_bShowOriginal = 0;
    }
    static void Restart() {
        ClearMemory();
        LoadSettings();
    }
    // The value goes in as text so that tests can store malformed numbers. A failed assertion
    // leaves only this helper, and the calling test runs on.
    static void Store(const QString& entry, const char* text) {
        ASSERT_TRUE(CProfile::WriteProfileString(PROFILE_CONFIG, entry, text));
    }
    // The fallback is a value no test expects, so a missing entry fails instead of passing as 0 or
    // 1.
    static std::uint32_t StoredInt(const QString& entry) {
        return CProfile::GetProfileInt(PROFILE_CONFIG, entry, 0xDEADBEEF);
    }
};

TEST_F(SettingsTest, FirstStartWritesTheDefaultSet) {
    LoadSettings();

    QStringList keys = KeysOf("Config");
    QStringList expectedKeys = ALL_CONFIG_VALUES;
    keys.sort();
    expectedKeys.sort();
    EXPECT_EQ(keys, expectedKeys);
    EXPECT_TRUE(CProfile::HasEntry(PROFILE_SETUP, ENTRY_DEFAULTS_WRITTEN));

    struct Stored {
        const char* prefix;
        std::uint32_t color;
        std::uint32_t bold;
    };
    // Colours are stored as COLORREF numbers with blue in the highest of the three bytes: RGB(0,
    // 0, 50) is 0x00320000, and RGB(150, 150, 150) is 0x00969696.
    for (const Stored& s : {Stored{"FontDefault", 0x00000000, 0}, Stored{"FontSection", 0x00320000, 1},
                            Stored{"FontHf", 0x00969696, 0}}) {
        const QString prefix = s.prefix;
        EXPECT_EQ(CProfile::GetProfileString(PROFILE_CONFIG, prefix + "_font"), "Courier New") << s.prefix;
        EXPECT_EQ(StoredInt(prefix + "_color"), s.color) << s.prefix;
        EXPECT_EQ(StoredInt(prefix + "_bold"), s.bold) << s.prefix;
        EXPECT_EQ(StoredInt(prefix + "_underline"), 0u) << s.prefix;
    }
    EXPECT_EQ(StoredInt("Maximise"), 1u);
    EXPECT_EQ(StoredInt("ShowOri"), 1u);

    ExpectFormat(g_cfDefault, "Courier New", 0x00000000, 0);
    ExpectFormat(g_cfSection, "Courier New", 0x00320000, CFE_BOLD);
    ExpectFormat(g_cfHeaderFooter, "Courier New", 0x00969696, 0);
    EXPECT_EQ(g_bMaximise, 1);
    EXPECT_EQ(g_bShowOriginal, 1);
}

TEST_F(SettingsTest, DefaultSetHasTheSettingShape) {
    const CDefaultSet& defaults = GetDefaultSet();
    ExpectFormat(defaults.cfDefault, "Courier New", RGB(0, 0, 0), 0);
    ExpectFormat(defaults.cfSection, "Courier New", RGB(0, 0, 50), CFE_BOLD);
    ExpectFormat(defaults.cfHeaderFooter, "Courier New", RGB(150, 150, 150), 0);
    EXPECT_EQ(defaults.bMaximise, 1);
    EXPECT_EQ(defaults.bShowOriginal, 1);
}

TEST_F(SettingsTest, LaterStartAfterConfigWasDeletedWritesNothing) {
    LoadSettings();
    // Only the settings go; the record of the first start is in another section and stays, which
    // is what keeps the next load from writing the default set again.
    ASSERT_TRUE(CProfile::DeleteSection(PROFILE_CONFIG));
    // Taken after the deletion, so the comparison covers the restart alone.
    const QByteArray before = IniBytes();

    Restart();

    EXPECT_EQ(IniBytes(), before);
    EXPECT_TRUE(KeysOf("Config").isEmpty());
    // Section headings come back black and not bold here, since the fallback of each value applies
    // and not the default set.
    for (const CHARFORMAT* cf : {&g_cfDefault, &g_cfSection, &g_cfHeaderFooter})
        ExpectFormat(*cf, "Courier New", 0, 0);
    EXPECT_EQ(g_bMaximise, 1);
    EXPECT_EQ(g_bShowOriginal, 1);
}

TEST_F(SettingsTest, StoredChangesSurviveARestart) {
    LoadSettings();
    const CHARFORMAT section = MakeFontSetting("Andale Mono", RGB(200, 10, 20), CFE_UNDERLINE);
    StoreFontSetting(FontSettingId::Section, section);
    StoreShowOriginal(0);
    StoreMaximise(0);

    Restart();

    ExpectFormat(g_cfSection, "Andale Mono", RGB(200, 10, 20), CFE_UNDERLINE);
    // The two fonts that were not stored keep what the first start wrote, so storing one setting
    // must leave the others' entries alone.
    ExpectFormat(g_cfDefault, "Courier New", 0, 0);
    ExpectFormat(g_cfHeaderFooter, "Courier New", 0x00969696, 0);
    EXPECT_EQ(g_bShowOriginal, 0);
    EXPECT_EQ(g_bMaximise, 0);
}

// Settings that are already there when the profile has no record of a first start (an earlier
// installation's) are not replaced by the default set; only the gaps are filled.
TEST_F(SettingsTest, FirstStartKeepsValuesAlreadyStored) {
    // These go in before the first load, while the profile has no record of a start.
    Store("FontSection_color", "291");
    Store("FontSection_bold", "0");
    Store("ShowOri", "0");

    LoadSettings();

    // Three values were there and eleven are filled in, which makes the full fourteen.
    EXPECT_EQ(KeysOf("Config").size(), ALL_CONFIG_VALUES.size());
    // The face comes from the default set, while the stored colour and bold stay. A stored 0
    // counts as present, so the default bold of 1 must not replace it.
    ExpectFormat(g_cfSection, "Courier New", 291, 0);
    ExpectFormat(g_cfHeaderFooter, "Courier New", 0x00969696, 0);
    EXPECT_EQ(g_bShowOriginal, 0);
    EXPECT_EQ(g_bMaximise, 1);
    EXPECT_TRUE(CProfile::HasEntry(PROFILE_SETUP, ENTRY_DEFAULTS_WRITTEN));
}

TEST_F(SettingsTest, StoreFontSettingCopiesTheWholeRecordAndWritesItsFourValues) {
    LoadSettings();
    CHARFORMAT cf = MakeFontSetting("Courier", RGB(1, 2, 3), CFE_BOLD | CFE_UNDERLINE);
    cf.yOffset = 5; // not part of a setting, but the record is copied as given

    StoreFontSetting(FontSettingId::HeaderFooter, cf);

    // The bytes are compared because ExpectFormat would reject the offset of 5, which has to
    // arrive in the global as given.
    EXPECT_EQ(std::memcmp(&g_cfHeaderFooter, &cf, sizeof cf), 0);
    EXPECT_EQ(CProfile::GetProfileString(PROFILE_CONFIG, "FontHf_font"), "Courier");
    EXPECT_EQ(StoredInt("FontHf_color"), RGB(1, 2, 3));
    EXPECT_EQ(StoredInt("FontHf_bold"), 1u);
    EXPECT_EQ(StoredInt("FontHf_underline"), 1u);
    ExpectFormat(g_cfDefault, "Courier New", 0, 0);
    ExpectFormat(g_cfSection, "Courier New", 0x00320000, CFE_BOLD);
    EXPECT_EQ(StoredInt("FontSection_underline"), 0u);
    EXPECT_EQ(StoredInt("FontDefault_bold"), 0u);
}

TEST_F(SettingsTest, AnyNonzeroBoldOrUnderlineCountsAndIsWrittenBackAsOne) {
    struct Case {
        const char* stored;
        bool on;
    };
    // Text that is no number reads as off, the fallback for both effects. A minus sign or the
    // largest 32-bit value still counts as nonzero.
    for (const Case& c : {Case{"0", false}, Case{"1", true}, Case{"7", true}, Case{"-1", true},
                          Case{"4294967295", true}, Case{"abc", false}, Case{"", false}}) {
        Store("FontSection_bold", c.stored);
        Store("FontSection_underline", c.stored);
        // The test sets no field itself, so ReadFontSetting has to supply the whole record, which
        // ExpectShape then checks.
        CHARFORMAT cf;
        ReadFontSetting(PREFIX_FONT_SECTION, cf);
        ExpectShape(cf);
        EXPECT_EQ(cf.dwEffects, c.on ? (CFE_BOLD | CFE_UNDERLINE) : 0u) << c.stored;

        // Writing back normalises the number: a stored 7 becomes the bold flag, and the flag is
        // written as 1.
        StoreFontSetting(FontSettingId::Section, cf);
        EXPECT_EQ(StoredInt("FontSection_bold"), c.on ? 1u : 0u) << c.stored;
        EXPECT_EQ(StoredInt("FontSection_underline"), c.on ? 1u : 0u) << c.stored;
    }
}

// 16777215 is 0xFFFFFF, the last value accepted, and 16777216 already reads as black. Larger
// values are not masked down: 4279383126 is 0xFF123456 but gives 0 and not 0x123456, and -15584170
// is the same 32 bits read as a signed number.
TEST_F(SettingsTest, AColourOutsideTheRgbRangeReadsAsTheDefault) {
    const struct {
        const char* stored;
        COLORREF read;
    } cases[] = {
        {"0", 0},        {"16777215", 0xFFFFFFu}, {"3277056", 0x320100u},
        {"16777216", 0}, {"4279383126", 0},       {"-15584170", 0},
        {"-1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Store("FontDefault_color", c.stored);
        CHARFORMAT cf;
        ReadFontSetting(PREFIX_FONT_DEFAULT, cf);
        EXPECT_EQ(cf.crTextColor, c.read);
    }
}

TEST_F(SettingsTest, CorruptValuesLoadWithTheDefaultsOfEachValue) {
    // The first start writes valid values, and the lines below then spoil some of them. The record
    // of that start remains, so the restart repairs nothing in the profile.
    LoadSettings();
    // A number must be valid as a whole: the leading 12 is not taken, just as 1e3 is not read as 1
    // or 1000. Numbers too large for 32 bits are dropped as well.
    Store("FontDefault_color", "12abc");
    Store("FontDefault_bold", "bold");
    Store("FontSection_color", "99999999999");
    Store("FontSection_bold", "1e3");
    Store("FontHf_color", "");
    Store("FontHf_underline", "-99999999999");
    Store("Maximise", "yes");
    Store("ShowOri", "18446744073709551617");

    Restart();

    for (const CHARFORMAT* cf : {&g_cfDefault, &g_cfSection, &g_cfHeaderFooter})
        ExpectFormat(*cf, "Courier New", 0, 0);
    EXPECT_EQ(g_bMaximise, 1);
    EXPECT_EQ(g_bShowOriginal, 1);
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeLoadWithTheirDefaults) {
    // The text is written directly because CProfile's writers take only strings and numbers here.
    // The setup record keeps the load from filling gaps. Qt reads an unquoted comma as a list and
    // the @ forms as other types, so none of these entries arrives as a plain string.
    WriteRawIni("[Setup]\nDefaultsWritten=1\n"
                "[Config]\n"
                "FontDefault_font=Courier, New\n"
                "FontDefault_color=1, 2\n"
                "FontSection_font=@ByteArray(Courier)\n"
                "FontSection_bold=@Invalid()\n"
                "FontHf_font=@Variant(\\0\\0\\0\\x82\\0\\x5)\n"
                "Maximise=@Rect(0 0 1 1)\n");
    // A number in Qt's binary form where the face belongs.
    ASSERT_EQ(QSettings(IniPath(), QSettings::IniFormat).value("Config/FontHf_font"),
              QVariant::fromValue<short>(5));

    LoadSettings();
    // The byte array would have given the face Courier if it were converted, so Courier New shows
    // that a value of another type is ignored.
    for (const CHARFORMAT* cf : {&g_cfDefault, &g_cfSection, &g_cfHeaderFooter})
        ExpectFormat(*cf, "Courier New", 0, 0);
    EXPECT_EQ(g_bMaximise, 1);
    EXPECT_EQ(g_bShowOriginal, 1);
}

// The face array has room for 31 bytes and a terminator. A cut at exactly 31 could split a UTF-8
// character, so the name ends before any character that does not fit whole.
TEST_F(SettingsTest, FaceNamesAreCutToWholeCharactersWithin31Bytes) {
    const std::string euro = "\xE2\x82\xAC";     // 3 bytes
    const std::string eacute = "\xC3\xA9";       // 2 bytes
    const std::string grin = "\xF0\x9F\x98\x80"; // 4 bytes
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        std::string stored;
        std::string loaded;
    };
    // Twenty two-byte characters are cut to 15, which is 30 bytes, as half of the next would be
    // left at 31. One A and ten euro signs fill 31 bytes exactly and stay; with two they would
    // need 32, so one sign goes and 29 bytes remain. An empty stored name stays empty and does not
    // become Courier New.
    const Case cases[] = {
        {"", ""},
        {"Courier", "Courier"},
        {std::string(31, 'A'), std::string(31, 'A')},
        {std::string(32, 'A'), std::string(31, 'A')},
        {std::string(300, 'A'), std::string(31, 'A')},
        {"Ünïcødé Mono", "Ünïcødé Mono"},
        {times(eacute, 20), times(eacute, 15)},
        // Appended, not a literal before a temporary: GCC 12 misreads that prepend as an overlapping copy.
        {std::string("A").append(times(euro, 10)), std::string("A").append(times(euro, 10))},
        {std::string("AA").append(times(euro, 10)), std::string("AA").append(times(euro, 9))},
        {times(grin, 8), times(grin, 7)},
        {std::string(30, 'a') + grin, std::string(30, 'a')},
        {std::string(29, 'a') + eacute + "b", std::string(29, 'a') + eacute},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(
            CProfile::WriteProfileString(PROFILE_CONFIG, "FontHf_font", QString::fromStdString(c.stored)));
        CHARFORMAT cf;
        ReadFontSetting(PREFIX_FONT_HF, cf);
        ExpectShape(cf);
        EXPECT_EQ(Face(cf), c.loaded) << c.stored;

        // What was loaded is written back unchanged.
        WriteFontSetting(PREFIX_FONT_HF, cf);
        // The profile now holds the shortened name, so 32 letters stored come back as 31.
        EXPECT_EQ(CProfile::GetProfileString(PROFILE_CONFIG, "FontHf_font").toStdString(), c.loaded);
    }
}

TEST_F(SettingsTest, ShowOriginalAndMaximiseAreOffOnlyWhenStoredAsZero) {
    LoadSettings();
    for (std::uint32_t stored : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        ASSERT_TRUE(CProfile::WriteProfileInt(PROFILE_CONFIG, ENTRY_SHOW_ORIGINAL, stored));
        // Maximise gets the opposite state each time, so a load that mixed up the two entries
        // would fail.
        ASSERT_TRUE(CProfile::WriteProfileInt(PROFILE_CONFIG, ENTRY_MAXIMISE, stored == 0 ? 1 : 0));
        Restart();
        EXPECT_EQ(g_bShowOriginal != 0, stored != 0) << stored;
        EXPECT_EQ(g_bMaximise != 0, stored == 0) << stored;
    }
}

TEST_F(SettingsTest, ProgramDirIsTheExecutablesFolderWithATrailingSlash) {
    const QString dir = ComputeProgramDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith('/')) << dir.toStdString();
    EXPECT_FALSE(dir.endsWith("//")) << dir.toStdString();
    // The file name is appended without a separator, so this works only because the folder ends
    // with a slash.
    EXPECT_TRUE(QFileInfo::exists(dir + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

    g_strProgramDir = dir;
    EXPECT_EQ(GetProgramDir(), dir);
    // ClearMemory does not reset this global, so the test empties it itself before the next one
    // runs.
    g_strProgramDir.clear();
}

} // namespace
