// The zoom ladder and the colours of the dark background, which must keep every configured colour
// readable on it.
#include "profile_fixture.h"
#include "reading_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Calls ZoomStep with starts on, between and beyond the levels. The number of steps may be zero,
// negative or larger than the levels left, and the result is still a level of the ladder.
TEST(ZoomLadder, StepsAlongTheLevelsAndHoldsAtTheEnds) {
    struct Case {
        int from;
        int steps;
        int expected;
    };
    // A start between two levels moves to the next level in the direction asked, so 105 gives 110
    // upwards and 100 downwards. A start beyond the ends is held first and then stepped: 0 counts
    // as 50, and one step up gives 67. With no steps, 1000 still comes back as 300.
    const Case cases[] = {
        {100, 1, 110}, {100, -1, 90},  {100, 3, 150},  {110, -2, 90}, {300, 1, 300}, {50, -1, 50},
        {105, 1, 110}, {105, -1, 100}, {1000, 0, 300}, {0, 1, 67},    {100, 0, 100}, {250, 10, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.steps);
        EXPECT_EQ(ZoomStep(c.from, c.steps), c.expected);
    }
    // The size is in twentieths of a point, as in a CHARFORMAT height: 200 is 10 points, and 125
    // percent of that is 12.5.
    EXPECT_DOUBLE_EQ(ZoomedPointSize(200, 125), 12.5);
}

class ReadingSettingsTest : public ProfileTest {};

TEST_F(ReadingSettingsTest, StoredOnlyWhenChangedAndReadBackInRange) {
    LoadReadingSettings(false);
    EXPECT_EQ(g_nZoom, 100);
    // The zoom that a missing value reads as is no change.
    StoreZoom(100);
    EXPECT_TRUE(KeysOf(PROFILE_VIEW).isEmpty());
    StoreZoom(150);
    StoreDarkBackground(1);
    // The list comparison depends on order, and Zoom comes second here although it was stored
    // first.
    EXPECT_EQ(KeysOf(PROFILE_VIEW), (QStringList{"DarkBackground", "Zoom"}));
    EXPECT_TRUE(KeysOf(PROFILE_CONFIG).isEmpty());
    // The globals are spoiled so that only the load can restore them. Since the desktop argument
    // is false, a dark background of 1 can come only from the stored value.
    g_nZoom = 0;
    g_bDarkBackground = 0;
    LoadReadingSettings(false);
    EXPECT_EQ(g_nZoom, 150);
    EXPECT_EQ(g_bDarkBackground, 1);
    // Out of range, the zoom holds to the ladder's ends.
    CProfile::WriteProfileInt(PROFILE_VIEW, ENTRY_ZOOM, 5000);
    LoadReadingSettings(false);
    EXPECT_EQ(g_nZoom, ZOOM_MAX);
}

TEST_F(ReadingSettingsTest, WithoutAChoiceTheBackgroundFollowsTheDesktop) {
    LoadReadingSettings(true);
    EXPECT_EQ(g_bDarkBackground, 1);
    LoadReadingSettings(false);
    EXPECT_EQ(g_bDarkBackground, 0);
    // The choice equals the value already in memory, yet it has to be written. Otherwise the next
    // load, with a dark desktop, would give 1.
    StoreDarkBackground(0);
    LoadReadingSettings(true);
    EXPECT_EQ(g_bDarkBackground, 0);
}

// What the reading-settings object announced, in order.
struct Announcements {
    std::vector<int> zooms;
    std::vector<bool> backgrounds;
};

TEST_F(ReadingSettingsTest, AChangeIsStoredThenAnnouncedOnceAndNoChangeIsNotAnnounced) {
    LoadReadingSettings(false);
    Announcements heard;
    // The connections end with this object, while the settings object lives on. It is declared
    // after heard so that it is destroyed first, because the slots hold a reference to heard.
    QObject listener;
    QObject::connect(&ReadingSettings(), &CReadingSettings::zoomChanged, &listener, [&](int percent) {
        EXPECT_EQ(g_nZoom, percent) << "the zoom is set when it is announced";
        EXPECT_EQ(CProfile::GetProfileInt(PROFILE_VIEW, ENTRY_ZOOM, 0), static_cast<std::uint32_t>(percent));
        heard.zooms.push_back(percent);
    });
    QObject::connect(&ReadingSettings(), &CReadingSettings::backgroundChanged, &listener, [&](bool bDark) {
        EXPECT_EQ(g_bDarkBackground != 0, bDark);
        heard.backgrounds.push_back(bDark);
    });

    struct ZoomCase {
        int set;
        int held;
    };
    // The cases build on each other, as each starts from the zoom the one before left. 5000 is
    // held to ZOOM_MAX and announced; ZOOM_MAX + 1 then comes to the same zoom, so it is no
    // change.
    for (const ZoomCase& c : {ZoomCase{125, 125}, ZoomCase{125, 125}, ZoomCase{5000, ZOOM_MAX},
                              ZoomCase{ZOOM_MAX + 1, ZOOM_MAX}, ZoomCase{1, ZOOM_MIN}, ZoomCase{100, 100}}) {
        SCOPED_TRACE(c.set);
        ReadingSettings().SetZoom(c.set);
        EXPECT_EQ(g_nZoom, c.held);
    }
    // Six calls give four announcements, each with the held value and not the one asked for.
    EXPECT_EQ(heard.zooms, (std::vector<int>{125, ZOOM_MAX, ZOOM_MIN, 100}));

    // The first choice is stored although it is what the desktop gave, and is no change to announce.
    ReadingSettings().SetDarkBackground(false);
    EXPECT_TRUE(CProfile::HasEntry(PROFILE_VIEW, ENTRY_DARK_BACKGROUND));
    ReadingSettings().SetDarkBackground(true);
    ReadingSettings().SetDarkBackground(true);
    ReadingSettings().SetDarkBackground(false);
    EXPECT_EQ(heard.backgrounds, (std::vector<bool>{true, false}));
    // The fallback of 1 differs from the expected 0, so a missing entry would fail here.
    EXPECT_EQ(CProfile::GetProfileInt(PROFILE_VIEW, ENTRY_DARK_BACKGROUND, 1), 0u);
}

// Hue in degrees, saturation and lightness from 0 to 1, by the usual formulas.
struct HueSatLight {
    double hue = 0;
    double sat = 0;
    double light = 0;
};
// Greys return early with hue and saturation 0, because both formulas divide by terms that can be
// zero when the channels are equal.
HueSatLight Hsl(COLORREF c) {
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    HueSatLight out;
    out.light = (hi + lo) / 2;
    if (d == 0)
        return out;
    out.sat = d / (1 - std::abs(2 * out.light - 1));
    // Adding 6 before the remainder keeps reddish hues from going negative: RGB(255, 0, 128) gives
    // about -0.5, then 5.5, which is 330 degrees.
    const double h = hi == r ? std::fmod((g - b) / d + 6, 6) : hi == g ? (b - r) / d + 2 : (r - g) / d + 4;
    out.hue = h * 60;
    return out;
}

TEST(DarkColours, EveryColourKeepsItsHueAndReadsOnTheDarkPage) {
    struct Case {
        const char* name;
        COLORREF configured;
    };
    const CDefaultSet& defaults = GetDefaultSet();
    const Case cases[] = {
        {"ordinary text by default", defaults.cfDefault.crTextColor},
        {"section headings by default", defaults.cfSection.crTextColor},
        {"headers and footers by default", defaults.cfHeaderFooter.crTextColor},
        {"pure blue", RGB(0, 0, 255)},
        {"dark red", RGB(128, 0, 0)},
        {"yellow", RGB(255, 255, 0)},
        {"mid grey", RGB(128, 128, 128)},
        {"white", RGB(255, 255, 255)},
        {"pale green", RGB(200, 240, 200)},
        {"a stored colour with a high byte", 0xFF00C000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const COLORREF dark = DarkTextColor(c.configured);
        EXPECT_GE(ContrastRatio(dark, DARK_BACKGROUND_COLOR), DARK_MIN_CONTRAST);
        EXPECT_EQ(dark >> 24, 0u);
        // A nearly grey colour has no steady hue, since rounding a channel by one can swing it
        // widely, so hue is compared only above this saturation. The mask leaves out the high
        // byte, which is no part of the colour.
        if (Hsl(c.configured & 0xFFFFFF).sat > 0.2) {
            EXPECT_NEAR(Hsl(dark).hue, Hsl(c.configured & 0xFFFFFF).hue, 4.0);
        }
    }
    // Dark colours turn light by their lightness alone where that is readable already.
    EXPECT_EQ(DarkTextColor(RGB(0, 0, 0)), RGB(255, 255, 255));
    // Blue 50 has a lightness of about 0.098, so about 0.902 is expected. The tolerance leaves
    // room for rounding to whole channel values.
    EXPECT_NEAR(Hsl(DarkTextColor(RGB(0, 0, 50))).light, 1 - Hsl(RGB(0, 0, 50)).light, 0.01);
    // The contrast formula at its ends.
    EXPECT_NEAR(ContrastRatio(RGB(0, 0, 0), RGB(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(RGB(90, 90, 90), RGB(90, 90, 90)), 1.0, 1e-9);
}

} // namespace
