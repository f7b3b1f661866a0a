// The strip of tabs over the document area, one per open document window: a click activates the
// window, a double click maximises it, a right click offers the window's own menu and a middle click
// closes it. The strip hides itself while there are fewer windows than it needs, and frames the
// document area together with its tabs.
#pragma once

#include "afx_ids.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>

#include <vector>

class CMDIFrameWnd;

// A document window's title as the RFC index gives it ("RFC 9110: HTTP Semantics"), a property of
// its QMdiSubWindow; the tab's tooltip shows it under the file's path.
inline constexpr char RFC_TITLE_PROPERTY[] = "rfcTitle";

class COpenFileTabs : public QTabBar {
public:
    // Flags of Create.
    static constexpr int TABS_ABOVE = 1;      // above the document area, else below it
    static constexpr int TABS_ICONS = 2;      // each tab shows its window's icon
    static constexpr int TABS_FROM_TWO = 4;   // shown from two windows on, else from one
    static constexpr int TABS_NEVER = 100000; // m_nMinWindows after ShowTabs(FALSE)

    COpenFileTabs();

    // Puts the strip between the frame's bars and its document area; false when the frame has none.
    bool Create(CMDIFrameWnd* pFrame, int nFlags);
    // Brings the tabs in line with the document windows: tabs keep their places, new windows are
    // added at the right, closed ones vanish, and the active window's tab is selected.
    void UpdateTabs();
    // TRUE: the strip shows from now on, even without windows; FALSE: it never shows by itself.
    // The caller lays the frame out afterwards.
    void ShowTabs(BOOL bShow);
    // The layout: the strip is shown only while it has at least m_nMinWindows tabs.
    void OnSizeParent();

    // The document window that tab i stands for; null when it is gone.
    QMdiSubWindow* TabWindow(int i) const;
    int GetMinWindows() const { return m_nMinWindows; }
    // The longest title a tab shows.
    static constexpr int MAX_TITLE = 255;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTabSelChange(int index);
    // Places the strip and the document area inside the frame's client area.
    void LayoutClient();
    // The frame around tabs and document area, drawn with the style as a tab widget's pane.
    void PaintClientFrame();
    int StripHeight() const;

    CMDIFrameWnd* m_pFrame = nullptr;
    QPointer<QMdiArea> m_pMdiClient;
    QWidget* m_pClient = nullptr; // holds the strip and the document area
    int m_nStripHeight = 0;
    int m_nStripWidth = 0;
    int m_nEmptyHeight = 0; // the height of a tab, for the strip shown without any
    int m_nMinWindows = 0;
    bool m_bIcons = false;
    bool m_bAbove = false;
    bool m_bUpdating = false;
    std::vector<QPointer<QMdiSubWindow>> m_arTabWindows; // item data: one window per tab
};
