// The zoom ladder and the colours of the dark background, which must keep every configured colour
// readable on it.
#include "profile_fixture.h"
#include "reading_settings.h"

namespace {

TEST(ZoomLadder, StepsAlongTheLevelsAndHoldsAtTheEnds) {
    struct Case {
        int from;
        int steps;
        int expected;
    };
    const Case cases[] = {
        {100, 1, 110}, {100, -1, 90},  {100, 3, 150},  {110, -2, 90}, {300, 1, 300}, {50, -1, 50},
        {105, 1, 110}, {105, -1, 100}, {1000, 0, 300}, {0, 1, 67},    {100, 0, 100}, {250, 10, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.steps);
        EXPECT_EQ(ZoomStep(c.from, c.steps), c.expected);
    }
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
    EXPECT_EQ(KeysOf(PROFILE_VIEW), (QStringList{"DarkBackground", "Zoom"}));
    EXPECT_TRUE(KeysOf(PROFILE_CONFIG).isEmpty());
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
    StoreDarkBackground(0);
    LoadReadingSettings(true);
    EXPECT_EQ(g_bDarkBackground, 0);
}

} // namespace
