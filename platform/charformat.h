// The character format record that the settings hold and the rich edit adapter applies, with the
// standard mask and effect values.
#pragma once

#include <cstdint>

// Sizes and margins are given in twips, twentieths of a point.
inline constexpr double TWIPS_PER_POINT = 20.0;
inline constexpr double TWIPS_PER_INCH = 1440.0;

using COLORREF = std::uint32_t; // 0x00BBGGRR: red in the low byte

inline constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr unsigned GetRValue(COLORREF c) {
    return c & 0xFF;
}
inline constexpr unsigned GetGValue(COLORREF c) {
    return (c >> 8) & 0xFF;
}
inline constexpr unsigned GetBValue(COLORREF c) {
    return (c >> 16) & 0xFF;
}

inline constexpr std::uint32_t CFM_BOLD = 0x00000001;
inline constexpr std::uint32_t CFM_ITALIC = 0x00000002;
inline constexpr std::uint32_t CFM_UNDERLINE = 0x00000004;
inline constexpr std::uint32_t CFM_STRIKEOUT = 0x00000008;
inline constexpr std::uint32_t CFM_PROTECTED = 0x00000010;
inline constexpr std::uint32_t CFM_CHARSET = 0x08000000;
inline constexpr std::uint32_t CFM_OFFSET = 0x10000000;
inline constexpr std::uint32_t CFM_FACE = 0x20000000;
inline constexpr std::uint32_t CFM_COLOR = 0x40000000;
inline constexpr std::uint32_t CFM_SIZE = 0x80000000;

inline constexpr std::uint32_t CFE_BOLD = 0x00000001;
inline constexpr std::uint32_t CFE_ITALIC = 0x00000002;
inline constexpr std::uint32_t CFE_UNDERLINE = 0x00000004;
inline constexpr std::uint32_t CFE_STRIKEOUT = 0x00000008;
inline constexpr std::uint32_t CFE_PROTECTED = 0x00000010;
inline constexpr std::uint32_t CFE_AUTOCOLOR = 0x40000000;

inline constexpr int LF_FACESIZE = 32;

struct CHARFORMAT {
    std::uint32_t cbSize = sizeof(CHARFORMAT);
    std::uint32_t dwMask = 0;
    std::uint32_t dwEffects = 0;
    std::int32_t yHeight = 0; // twips
    std::int32_t yOffset = 0;
    COLORREF crTextColor = 0;
    std::uint8_t bCharSet = 0;
    std::uint8_t bPitchAndFamily = 0;
    char szFaceName[LF_FACESIZE] = {};
};
