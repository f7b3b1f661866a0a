/*
 * Keeps the zoom, the pane width and the dark background in globals backed by the profile, and
 * derives text colours that can be read on the dark page. LoadReadingSettings fills the globals;
 * the Store functions update global and profile together. CReadingSettings sits on top for zoom
 * and background and signals real changes after they are stored.
 */
#include "reading_settings.h"

#include "profile.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Must stay in ascending order, because ZoomStep searches it by halving.
constexpr std::array<int, 13> kZoomLevels = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

const QString View() {
    return QString::fromLatin1(PROFILE_VIEW);
}

// Channel to linear light, as the contrast formula wants it.
double Linear(unsigned channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(COLORREF c) {
    return 0.2126 * Linear(GetRValue(c)) + 0.7152 * Linear(GetGValue(c)) + 0.0722 * Linear(GetBValue(c));
}

struct Hsl {
    double h = 0; // 0 to 6, in sixths of the colour circle
    double s = 0;
    double l = 0;
};

Hsl ToHsl(COLORREF c) {
    const double r = GetRValue(c) / 255.0;
    const double g = GetGValue(c) / 255.0;
    const double b = GetBValue(c) / 255.0;
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    Hsl hsl;
    hsl.l = (hi + lo) / 2;
    const double d = hi - lo;
    // Greys stop here with no hue or saturation. For black and white the divisor below would be
    // zero.
    if (d <= 0)
        return hsl;
    hsl.s = d / (1 - std::abs(2 * hsl.l - 1));
    // Adding 6 before the remainder keeps the hue from going negative when blue exceeds green:
    // magenta gives -1 + 6 = 5.
    if (hi == r)
        hsl.h = std::fmod((g - b) / d + 6, 6);
    else if (hi == g)
        hsl.h = (b - r) / d + 2;
    else
        hsl.h = (r - g) / d + 4;
    return hsl;
}

COLORREF FromHsl(const Hsl& hsl) {
    // The reverse of ToHsl: c is the spread between the strongest and weakest channel, x the
    // middle one, and m lifts all three to the wanted lightness.
    const double c = (1 - std::abs(2 * hsl.l - 1)) * hsl.s;
    const double x = c * (1 - std::abs(std::fmod(hsl.h, 2) - 1));
    const double m = hsl.l - c / 2;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hsl.h) % 6) {
    case 0:
        r = c, g = x;
        break;
    case 1:
        r = x, g = c;
        break;
    case 2:
        g = c, b = x;
        break;
    case 3:
        g = x, b = c;
        break;
    case 4:
        r = x, b = c;
        break;
    default:
        r = c, b = x;
        break;
    }
    const auto channel = [m](double v) {
        return static_cast<unsigned>(std::clamp(std::lround((v + m) * 255), 0L, 255L));
    };
    return RGB(channel(r), channel(g), channel(b));
}

} // namespace

void LoadReadingSettings(bool bDesktopIsDark) {
    const int zoom = static_cast<int>(CProfile::GetProfileInt(View(), ENTRY_ZOOM, ZOOM_NORMAL));
    g_nZoom = std::clamp(zoom, ZOOM_MIN, ZOOM_MAX);
    const int width = static_cast<int>(
        CProfile::GetProfileInt(QString::fromLatin1(PROFILE_SESSION), ENTRY_PANE_WIDTH, PANE_WIDTH_DEFAULT));
    // A width out of range is replaced by the default, not moved to the nearest limit as the zoom
    // is.
    g_nPaneWidth = width >= 40 && width <= 2000 ? width : PANE_WIDTH_DEFAULT;
    if (CProfile::HasEntry(View(), ENTRY_DARK_BACKGROUND))
        g_bDarkBackground = CProfile::GetProfileInt(View(), ENTRY_DARK_BACKGROUND, 0) != 0 ? 1 : 0;
    else
        g_bDarkBackground = bDesktopIsDark ? 1 : 0;
}

// Moves to the next listed level even from a value between two: 105 goes up to 110 and down to
// 100. At either end further steps change nothing.
int ZoomStep(int percent, int steps) {
    int level = std::clamp(percent, ZOOM_MIN, ZOOM_MAX);
    for (; steps > 0; --steps) {
        const auto next = std::upper_bound(kZoomLevels.begin(), kZoomLevels.end(), level);
        level = next == kZoomLevels.end() ? kZoomLevels.back() : *next;
    }
    for (; steps < 0; ++steps) {
        const auto next = std::lower_bound(kZoomLevels.begin(), kZoomLevels.end(), level);
        level = next == kZoomLevels.begin() ? kZoomLevels.front() : *(next - 1);
    }
    return level;
}

// A twip is a twentieth of a point, so 200 twips are 10 points, and 150 percent makes them 15.
double ZoomedPointSize(int yHeight, int percent) {
    return yHeight / TWIPS_PER_POINT * percent / 100.0;
}

void StoreZoom(int percent) {
    g_nZoom = std::clamp(percent, ZOOM_MIN, ZOOM_MAX);
    if (CProfile::GetProfileInt(View(), ENTRY_ZOOM, ZOOM_NORMAL) != static_cast<std::uint32_t>(g_nZoom))
        CProfile::WriteProfileInt(View(), ENTRY_ZOOM, static_cast<std::uint32_t>(g_nZoom));
}

void StoreDarkBackground(int bDark) {
    g_bDarkBackground = bDark ? 1 : 0;
    const auto value = static_cast<std::uint32_t>(g_bDarkBackground);
    // A missing entry is written even for 0, since without one LoadReadingSettings follows the
    // desktop.
    if (!CProfile::HasEntry(View(), ENTRY_DARK_BACKGROUND) ||
        CProfile::GetProfileInt(View(), ENTRY_DARK_BACKGROUND, 0) != value)
        CProfile::WriteProfileInt(View(), ENTRY_DARK_BACKGROUND, value);
}

void StorePaneWidth(int width) {
    if (width < 40 || width > 2000)
        return;
    g_nPaneWidth = width;
    const QString section = QString::fromLatin1(PROFILE_SESSION);
    // Written when missing too: a width that the reader chose is stored even when it is the default.
    if (!IsPaneWidthStored() || CProfile::GetProfileInt(section, ENTRY_PANE_WIDTH, PANE_WIDTH_DEFAULT) !=
                                    static_cast<std::uint32_t>(width))
        CProfile::WriteProfileInt(section, ENTRY_PANE_WIDTH, static_cast<std::uint32_t>(width));
}

bool IsPaneWidthStored() {
    return CProfile::HasEntry(QString::fromLatin1(PROFILE_SESSION), QString::fromLatin1(ENTRY_PANE_WIDTH));
}

// The order of the arguments does not matter. Equal colours give 1, black and white 1.05 / 0.05 =
// 21.
double ContrastRatio(COLORREF a, COLORREF b) {
    const double la = Luminance(a) + 0.05;
    const double lb = Luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

// Mirrors the lightness and keeps hue and saturation, so black becomes white and a dark blue a
// light one.
COLORREF DarkTextColor(COLORREF configured) {
    Hsl hsl = ToHsl(configured & 0x00FFFFFF);
    hsl.l = 1 - hsl.l;
    COLORREF color = FromHsl(hsl);
    if (ContrastRatio(color, DARK_BACKGROUND_COLOR) >= DARK_MIN_CONTRAST)
        return color;
    // Lighter until it reads: the least lightness that passes, found by halving; white always does.
    double lo = hsl.l;
    double hi = 1;
    // Throughout, hi passes and lo fails, so hi is the result. After 24 halvings the gap is far
    // below one channel step.
    for (int i = 0; i < 24; ++i) {
        Hsl mid = hsl;
        mid.l = (lo + hi) / 2;
        if (ContrastRatio(FromHsl(mid), DARK_BACKGROUND_COLOR) >= DARK_MIN_CONTRAST)
            hi = mid.l;
        else
            lo = mid.l;
    }
    hsl.l = hi;
    return FromHsl(hsl);
}

void CReadingSettings::SetZoom(int percent) {
    const int zoom = std::clamp(percent, ZOOM_MIN, ZOOM_MAX);
    // Compared after clamping, so a request beyond the limit does not signal again once the limit
    // is reached.
    if (zoom == g_nZoom)
        return;
    StoreZoom(zoom);
    emit zoomChanged(zoom);
}

void CReadingSettings::SetDarkBackground(bool bDark) {
    // Compared before storing, which overwrites the global. Storing happens even without a change,
    // to record the choice in the profile.
    const bool bChanged = (g_bDarkBackground != 0) != bDark;
    StoreDarkBackground(bDark ? 1 : 0);
    if (bChanged)
        emit backgroundChanged(bDark);
}

// One shared object, created on first use, so that signals reach whoever connected through this
// function.
CReadingSettings& ReadingSettings() {
    static CReadingSettings settings;
    return settings;
}
