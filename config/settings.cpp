/*
 * Moves the display settings between the one global settings object and the profile. Loading first
 * fills the gaps of a profile that lacks the record of a first start, then reads the values back,
 * with a fallback for what is missing. Storing goes the other way: the value is set in memory
 * first, flags reduced to 0 or 1 and errata colours to 24 bits, and then written where needed.
 * Data files are looked for from the program directory held in the same object; until that is set,
 * their names stay relative.
 */
#include "settings.h"

#include "profile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>

// Constant initialisation has the object ready before any dynamic initialiser runs, so the
// references to its members in the header can be used from the start.
constinit CSettings g_settings;

namespace {

QString Entry(const QString& prefix, const char* suffix) {
    return prefix + QLatin1StringView(suffix);
}

// With onlyMissing, values that the profile already holds stay as they are.
void WriteFontValues(const QString& prefix, const FontSetting& cf, bool onlyMissing) {
    // Asked for each of the four values separately: a profile that holds only a colour keeps it
    // and still gets the face, bold and underline.
    const auto wanted = [&](const char* suffix) {
        return !onlyMissing || !CProfile::HasEntry(PROFILE_CONFIG, Entry(prefix, suffix));
    };
    if (wanted(SUFFIX_FONT))
        CProfile::WriteProfileString(PROFILE_CONFIG, Entry(prefix, SUFFIX_FONT), FaceName(cf));
    if (wanted(SUFFIX_COLOR))
        CProfile::WriteProfileInt(PROFILE_CONFIG, Entry(prefix, SUFFIX_COLOR), cf.crTextColor);
    if (wanted(SUFFIX_BOLD))
        CProfile::WriteProfileInt(PROFILE_CONFIG, Entry(prefix, SUFFIX_BOLD),
                                  (cf.dwEffects & CFE_BOLD) ? 1 : 0);
    if (wanted(SUFFIX_UNDERLINE))
        CProfile::WriteProfileInt(PROFILE_CONFIG, Entry(prefix, SUFFIX_UNDERLINE),
                                  (cf.dwEffects & CFE_UNDERLINE) ? 1 : 0);
}

void WriteFlag(const char* entry, int value, bool onlyMissing) {
    if (!onlyMissing || !CProfile::HasEntry(PROFILE_CONFIG, entry))
        CProfile::WriteProfileInt(PROFILE_CONFIG, entry, value ? 1 : 0);
}

// A profile that already holds settings without the record of a first start (one kept from an
// earlier installation, or whose record was removed) keeps them: only the gaps get defaults.
void WriteDefaultSet() {
    const CDefaultSet& defaults = GetDefaultSet();
    WriteFontValues(PREFIX_FONT_DEFAULT, defaults.cfDefault, true);
    WriteFontValues(PREFIX_FONT_SECTION, defaults.cfSection, true);
    WriteFontValues(PREFIX_FONT_HF, defaults.cfHeaderFooter, true);
    WriteFlag(ENTRY_MAXIMISE, defaults.bMaximise, true);
    WriteFlag(ENTRY_SHOW_ORIGINAL, defaults.bShowOriginal, true);
}

// Has to pair each id with the same setting as FontSettingPrefix does; otherwise StoreFontSetting
// would write under a prefix that LoadSettings reads into another setting.
FontSetting& FontSettingRef(FontSettingId which) {
    switch (which) {
    case FontSettingId::Section:
        return g_cfSection;
    case FontSettingId::HeaderFooter:
        return g_cfHeaderFooter;
    case FontSettingId::Default:
        break;
    }
    return g_cfDefault;
}

// A colour above 0x00FFFFFF is as corrupt as text: the default stands in for it.
COLORREF ReadColor(const char* entry, COLORREF fallback) {
    const std::uint32_t color = CProfile::GetProfileInt(PROFILE_CONFIG, entry, fallback);
    return color <= 0xFFFFFFu ? color : fallback;
}

} // namespace

void SetFaceName(FontSetting& cf, const QString& face) {
    // The face is kept as UTF-8; a cut must not leave half a character behind.
    const QByteArray utf8 = face.toUtf8();
    // One byte of the array is left for the closing zero.
    qsizetype length = std::min<qsizetype>(utf8.size(), LF_FACESIZE - 1);
    if (length < utf8.size()) {
        // utf8[length] is the first byte cut off. While it is a continuation byte (10xxxxxx), the
        // cut lies inside a character and moves back. With 30 ASCII letters and a two-byte "é",
        // length starts at 31, byte 31 is a continuation, byte 30 is not, and 30 bytes are kept.
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
            --length;
    }
    // The copy brings no closing zero of its own, and a shorter face must not keep the tail of a
    // longer one.
    std::memset(cf.szFaceName, 0, sizeof cf.szFaceName);
    std::memcpy(cf.szFaceName, utf8.constData(), static_cast<std::size_t>(length));
}

QString FaceName(const FontSetting& cf) {
    // The bound stops the read at the array's end even when it holds no zero.
    return QString::fromUtf8(cf.szFaceName, static_cast<qsizetype>(strnlen(cf.szFaceName, LF_FACESIZE)));
}

const CDefaultSet& GetDefaultSet() {
    return CSettings::m_defaultSet;
}

void LoadSettings() {
    if (CProfile::GetProfileInt(PROFILE_SETUP, ENTRY_DEFAULTS_WRITTEN, 0) == 0) {
        // The batch ends with this block, before the reads below.
        CProfileBatch batch;
        WriteDefaultSet();
        CProfile::WriteProfileInt(PROFILE_SETUP, ENTRY_DEFAULTS_WRITTEN, 1);
    }
    ReadFontSetting(PREFIX_FONT_DEFAULT, g_cfDefault);
    ReadFontSetting(PREFIX_FONT_SECTION, g_cfSection);
    ReadFontSetting(PREFIX_FONT_HF, g_cfHeaderFooter);
    // A missing entry reads as 1, as in the default set, so deleting it later turns the flag on.
    g_bMaximise = static_cast<int>(CProfile::GetProfileInt(PROFILE_CONFIG, ENTRY_MAXIMISE, 1));
    g_bShowOriginal = static_cast<int>(CProfile::GetProfileInt(PROFILE_CONFIG, ENTRY_SHOW_ORIGINAL, 1));
    g_bFullContents = CProfile::GetProfileInt(PROFILE_CONFIG, ENTRY_FULL_CONTENTS, 0) != 0 ? 1 : 0;
    g_crErrataTechnical = ReadColor(ENTRY_ERRATA_TECHNICAL_COLOR, GetDefaultSet().crErrataTechnical);
    g_crErrataEditorial = ReadColor(ENTRY_ERRATA_EDITORIAL_COLOR, GetDefaultSet().crErrataEditorial);
}

void ReadFontSetting(const QString& prefix, FontSetting& cf) {
    // Starts from an empty format, since the effects below are only ever added: a bold left from
    // an earlier read would otherwise stay.
    cf = FontSetting{};
    cf.dwMask = FONT_SETTING_MASK;
    cf.yHeight = FONT_SETTING_HEIGHT;
    SetFaceName(cf, CProfile::GetProfileString(PROFILE_CONFIG, Entry(prefix, SUFFIX_FONT),
                                               QLatin1StringView(FONT_SETTING_FACE)));
    // A colour is 0x00BBGGRR; anything above (-1 reads as white, on white) is as corrupt as text.
    const std::uint32_t color = CProfile::GetProfileInt(PROFILE_CONFIG, Entry(prefix, SUFFIX_COLOR), 0);
    cf.crTextColor = color <= 0xFFFFFFu ? color : 0;
    if (CProfile::GetProfileInt(PROFILE_CONFIG, Entry(prefix, SUFFIX_BOLD), 0) != 0)
        cf.dwEffects |= CFE_BOLD;
    if (CProfile::GetProfileInt(PROFILE_CONFIG, Entry(prefix, SUFFIX_UNDERLINE), 0) != 0)
        cf.dwEffects |= CFE_UNDERLINE;
}

void WriteFontSetting(const QString& prefix, const FontSetting& cf) {
    WriteFontValues(prefix, cf, false);
}

const char* FontSettingPrefix(FontSettingId which) {
    switch (which) {
    case FontSettingId::Section:
        return PREFIX_FONT_SECTION;
    case FontSettingId::HeaderFooter:
        return PREFIX_FONT_HF;
    case FontSettingId::Default:
        break;
    }
    return PREFIX_FONT_DEFAULT;
}

void StoreFontSetting(FontSettingId which, const FontSetting& cf) {
    FontSettingRef(which) = cf;
    WriteFontSetting(FontSettingPrefix(which), cf);
}

void StoreShowOriginal(int bShowOriginal) {
    g_bShowOriginal = bShowOriginal ? 1 : 0;
    WriteFlag(ENTRY_SHOW_ORIGINAL, g_bShowOriginal, false);
}

void StoreMaximise(int bMaximise) {
    g_bMaximise = bMaximise ? 1 : 0;
    WriteFlag(ENTRY_MAXIMISE, g_bMaximise, false);
}

void StoreFullContents(int bFullContents) {
    g_bFullContents = bFullContents ? 1 : 0;
    // Written only when it changes, so that a profile that never turned it on never holds it.
    const auto value = static_cast<std::uint32_t>(g_bFullContents);
    const bool stored = CProfile::HasEntry(PROFILE_CONFIG, ENTRY_FULL_CONTENTS);
    // Stored 1 with the flag off writes 0; nothing stored with the flag off writes nothing. A
    // stored 2 counts as on when loaded, but differs from 1 and is rewritten as 1.
    if (stored ? CProfile::GetProfileInt(PROFILE_CONFIG, ENTRY_FULL_CONTENTS, 0) != value : value != 0)
        WriteFlag(ENTRY_FULL_CONTENTS, g_bFullContents, false);
}

void StoreErrataColors(COLORREF crTechnical, COLORREF crEditorial) {
    // Drops the top byte, as ReadColor would reject a larger value at the next start and show the
    // default: 0x01C82828 is kept as 0x00C82828.
    g_crErrataTechnical = crTechnical & 0xFFFFFFu;
    g_crErrataEditorial = crEditorial & 0xFFFFFFu;
    CProfile::WriteProfileInt(PROFILE_CONFIG, ENTRY_ERRATA_TECHNICAL_COLOR, g_crErrataTechnical);
    CProfile::WriteProfileInt(PROFILE_CONFIG, ENTRY_ERRATA_EDITORIAL_COLOR, g_crErrataEditorial);
}

QString GetProgramDir() {
    return g_strProgramDir;
}

QString GetDataFilePath(const QString& name) {
    const QString dir = GetProgramDir();
    const QString beside = dir + name;
    // Without a directory there is no place to start the installed path from, so the bare name is
    // returned.
    if (dir.isEmpty() || QFileInfo::exists(beside))
        return beside;
    const QString installed = QDir::cleanPath(dir + QStringLiteral(SCRIVOLO_DATA_FROM_BIN "/") + name);
    return QFileInfo::exists(installed) ? installed : beside;
}

QString ComputeProgramDir() {
    if (!QCoreApplication::instance())
        return QString();
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        return dir;
    // A program in the root directory already gives "/"; callers append file names directly and
    // rely on exactly one slash.
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
