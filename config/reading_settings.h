// The reader's own choices that sit beside the configured settings: the zoom of the text and the dark
// background. They live in the profile section "View", so that "Config" keeps only what the
// configuration dialog shows, and each is written only when it changes. One object per application
// tells whoever shows text that the zoom or the background has changed.
#pragma once

#include "charformat.h"
#include "settings.h"

#include <QObject>

inline constexpr char PROFILE_VIEW[] = "View";
inline constexpr char ENTRY_ZOOM[] = "Zoom";
inline constexpr char ENTRY_DARK_BACKGROUND[] = "DarkBackground";
// What a session leaves for the next: the main window, the documents' places, the pane width.
inline constexpr char PROFILE_SESSION[] = "Session";
inline constexpr char ENTRY_PANE_WIDTH[] = "PaneWidth";
inline constexpr int PANE_WIDTH_DEFAULT = 200;

// The zoom is a percentage of the configured size.
inline constexpr int ZOOM_NORMAL = 100;
inline constexpr int ZOOM_MIN = 50;
inline constexpr int ZOOM_MAX = 300;

inline int& g_nZoom = g_settings.m_nZoom;
inline int& g_bDarkBackground = g_settings.m_bDarkBackground;
// The width that index panes start at: 200 pixels until the reader has made them wider or narrower.
inline int& g_nPaneWidth = g_settings.m_nPaneWidth;

// Reads the zoom and the dark background. A profile that holds no choice of background follows the
// desktop: dark when its palette is.
void LoadReadingSettings(bool bDesktopIsDark);

// The zoom steps steps along the ladder of levels from percent (negative: smaller). A percent that
// is not on the ladder moves to the next level in that direction; the ends hold.
int ZoomStep(int percent, int steps);
// The point size that a configured height in twips shows at with the zoom.
double ZoomedPointSize(int yHeight, int percent);

// Set in memory and written when different from what the profile holds.
void StoreZoom(int percent);
void StoreDarkBackground(int bDark);
void StorePaneWidth(int width);
// Whether the profile holds a pane width: until the reader has set one, each window sizes its panes
// by what they show.
bool IsPaneWidthStored();

// The dark background of the text, and the colour that a configured text colour shows in on it: its
// lightness inverted, hue and saturation kept, and then made lighter where needed so that it stands
// out from the background by a contrast ratio of at least DARK_MIN_CONTRAST.
inline constexpr COLORREF DARK_BACKGROUND_COLOR = 0x001E1E1E; // RGB(30, 30, 30)
inline constexpr double DARK_MIN_CONTRAST = 4.5;
COLORREF DarkTextColor(COLORREF configured);
// The contrast ratio of two colours as the accessibility guidelines define it, from 1 to 21.
double ContrastRatio(COLORREF a, COLORREF b);

// Where the zoom and the background are changed while the program runs: each change is stored and
// then announced, so that every view shows it without anyone looking for the views.
class CReadingSettings : public QObject {
    Q_OBJECT

public:
    CReadingSettings() = default;
    CReadingSettings(const CReadingSettings&) = delete;
    CReadingSettings& operator=(const CReadingSettings&) = delete;

    // Held to the ends of the ladder; announced when that is another zoom than before.
    void SetZoom(int percent);
    // Stored even when it is what the profile lacked and the desktop gave, so that it no longer
    // follows the desktop; announced only when it changes what is shown.
    void SetDarkBackground(bool bDark);

signals:
    void zoomChanged(int percent);
    void backgroundChanged(bool bDark);
};

// The application's one reading-settings object, beside g_settings.
CReadingSettings& ReadingSettings();
