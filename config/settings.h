// The settings that decide how documents are shown: a character format for each class of text line
// and two display flags, with their storage in the profile section "Config". They are read once at
// start-up; the configuration dialog changes and stores them, and a print job from the command line
// may take another starting mode for its run, in memory only.
#pragma once

#include "charformat.h"

#include <QString>

#include <cstdint>

// A font setting is held as the rich edit format itself, so that the view can apply it unchanged.
using FontSetting = CHARFORMAT;

// Profile names. A font setting is four values: its prefix followed by each suffix.
inline constexpr char PROFILE_CONFIG[] = "Config";
inline constexpr char PREFIX_FONT_DEFAULT[] = "FontDefault";
inline constexpr char PREFIX_FONT_SECTION[] = "FontSection";
inline constexpr char PREFIX_FONT_HF[] = "FontHf";
inline constexpr char SUFFIX_FONT[] = "_font";
inline constexpr char SUFFIX_COLOR[] = "_color";
inline constexpr char SUFFIX_BOLD[] = "_bold";
inline constexpr char SUFFIX_UNDERLINE[] = "_underline";
inline constexpr char ENTRY_MAXIMISE[] = "Maximise";
inline constexpr char ENTRY_SHOW_ORIGINAL[] = "ShowOri";
// The index reads the full contents (appendices, unnumbered sections, indented old headings).
// Off unless stored as nonzero; the first start does not write it.
inline constexpr char ENTRY_FULL_CONTENTS[] = "FullContents";
// The colours of the bars beside the lines that an erratum corrects, technical and editorial, as
// 0x00BBGGRR. Missing: the defaults; the first start does not write them.
inline constexpr char ENTRY_ERRATA_TECHNICAL_COLOR[] = "ErrataTechnical_color";
inline constexpr char ENTRY_ERRATA_EDITORIAL_COLOR[] = "ErrataEditorial_color";
// The record that the default set has been written lives outside "Config": a user who deletes
// "Config" gets the defaults of the individual values, not a second first start.
inline constexpr char PROFILE_SETUP[] = "Setup";
inline constexpr char ENTRY_DEFAULTS_WRITTEN[] = "DefaultsWritten";

// The shape that every font setting has, whatever is stored.
inline constexpr std::uint32_t FONT_SETTING_MASK = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD | CFM_UNDERLINE;
inline constexpr std::int32_t FONT_SETTING_HEIGHT = 200; // twips, 10 points; never stored
// The face of a font setting whose "_font" value is missing.
inline constexpr char FONT_SETTING_FACE[] = "Courier New";

constexpr FontSetting MakeFontSetting(const char* face, COLORREF color, std::uint32_t effects) {
    FontSetting cf;
    cf.dwMask = FONT_SETTING_MASK;
    cf.dwEffects = effects;
    cf.yHeight = FONT_SETTING_HEIGHT;
    cf.crTextColor = color;
    for (int i = 0; i < LF_FACESIZE - 1 && face[i] != '\0'; ++i)
        cf.szFaceName[i] = face[i];
    return cf;
}

// The values of a first start and of the dialog's "Load Default".
struct CDefaultSet {
    FontSetting cfDefault;
    FontSetting cfSection;
    FontSetting cfHeaderFooter;
    int bMaximise;
    int bShowOriginal;
    int bFullContents;
    COLORREF crErrataTechnical = RGB(200, 40, 40);
    COLORREF crErrataEditorial = RGB(40, 110, 200);
};

enum class FontSettingId { Default, Section, HeaderFooter };

class CSettings {
public:
    static constexpr CDefaultSet m_defaultSet = {
        MakeFontSetting("Courier New", RGB(0, 0, 0), 0),
        MakeFontSetting("Courier New", RGB(0, 0, 50), CFE_BOLD),
        MakeFontSetting("Courier New", RGB(150, 150, 150), 0),
        1,
        1,
        0,
    };

    FontSetting m_cfDefault{};
    FontSetting m_cfSection{};
    FontSetting m_cfHeaderFooter{};
    int m_bMaximise = 0;
    int m_bShowOriginal = 0;
    int m_bFullContents = 0;
    COLORREF m_crErrataTechnical = RGB(200, 40, 40);
    COLORREF m_crErrataEditorial = RGB(40, 110, 200);
    QString m_strProgramDir;
    // The reader's zoom and background, kept apart from "Config" (reading_settings.h).
    int m_nZoom = 100;
    int m_bDarkBackground = 0;
    int m_nPaneWidth = 200;
};

// The one settings object of the program; the names below are what the rest of the code uses.
extern CSettings g_settings;
inline FontSetting& g_cfDefault = g_settings.m_cfDefault;
inline FontSetting& g_cfSection = g_settings.m_cfSection;
inline FontSetting& g_cfHeaderFooter = g_settings.m_cfHeaderFooter;
inline int& g_bMaximise = g_settings.m_bMaximise;
inline int& g_bShowOriginal = g_settings.m_bShowOriginal;
inline int& g_bFullContents = g_settings.m_bFullContents;
inline COLORREF& g_crErrataTechnical = g_settings.m_crErrataTechnical;
inline COLORREF& g_crErrataEditorial = g_settings.m_crErrataEditorial;
// The directory of the running executable with a trailing '/', empty until the main frame sets it.
inline QString& g_strProgramDir = g_settings.m_strProgramDir;

const CDefaultSet& GetDefaultSet();

// The face name of a font setting, kept as UTF-8: at most 31 bytes, cut at a character boundary.
void SetFaceName(FontSetting& cf, const QString& face);
QString FaceName(const FontSetting& cf);

// Fills the three formats and the three flags from the profile. The first start for a user writes the
// default set to the profile beforehand.
void LoadSettings();

// Reads one font setting: missing or unreadable values give the face "Courier New", colour 0, not
// bold, not underlined. A face longer than 31 bytes of UTF-8 is cut at a character boundary.
void ReadFontSetting(const QString& prefix, FontSetting& cf);
void WriteFontSetting(const QString& prefix, const FontSetting& cf);

// The prefix under which the font setting is stored: "FontDefault", "FontSection" or "FontHf".
const char* FontSettingPrefix(FontSettingId which);
// Puts cf into the setting in memory and writes it to the profile.
void StoreFontSetting(FontSettingId which, const FontSetting& cf);
// Sets the flag in memory and writes it ("ShowOri", "Maximise") as 1 or 0.
void StoreShowOriginal(int bShowOriginal);
void StoreMaximise(int bMaximise);
// Sets the flag in memory and writes "FullContents" as 1 or 0 when the profile holds another value,
// or holds none and the flag is on.
void StoreFullContents(int bFullContents);
// Sets both errata colours in memory and writes them.
void StoreErrataColors(COLORREF crTechnical, COLORREF crEditorial);

QString GetProgramDir();
// Where the data file name (tips, help, tutorial) is: beside the program, as in the build tree, or
// else in ../share/scrivolo/ from there, as in an installed tree. When it is in neither, the path
// beside the program, so that whoever opens it reports that path.
QString GetDataFilePath(const QString& name);
// The directory of the running executable with a trailing '/'; empty when it cannot be told, as
// before the application object exists.
QString ComputeProgramDir();
