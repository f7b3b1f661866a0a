// The strip of tabs over the document area, one per open document window: a click activates the
// window, a double click maximises it, a right click offers the window's own menu and a middle click
// closes it. The strip hides itself while there are fewer windows than it needs, and frames the
// document area together with its tabs. With many windows the tabs narrow, their names shortened in
// the middle but never in their number, down to a width that still shows "rfc1234"; beyond that the
// strip scrolls. The strip follows each window by its own events (shown, hidden, renamed, gone), so
// that a window opened or closed costs one tab's work however many are open.
#pragma once

#include "afx_ids.h"
#include "rfc_title.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegion>
#include <QTabBar>

#include <vector>

class QFontMetrics;

class CMDIFrameWnd;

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
    // added at the right, closed ones vanish, and the active window's tab is selected. The strip does
    // this by itself as windows change; this is the whole pass, for callers that changed what a tab
    // reads from elsewhere.
    void UpdateTabs();
    // How many times a tab's text has been worked out since the strip was made: the work that the
    // windows' changes cost.
    long long TabsRefreshed() const { return m_nTabsRefreshed; }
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
    // What tab i shows now, shortened to its width as it is painted.
    QString ShownText(int i) const;

    // text shortened to width by an ellipsis in its middle, which never cuts into the text's first
    // number: the part before or after the number gives way instead. Never narrower than
    // MinimumTextWidth, whatever width asks.
    static QString ElideKeepingNumber(const QString& text, const QFontMetrics& fm, int width);
    // The narrowest a tab's text becomes: what still shows "rfc1234", and always the whole number.
    static int MinimumTextWidth(const QString& text, const QFontMetrics& fm);

    // The narrowest tab i becomes before the strip scrolls.
    QSize minimumTabSizeHint(int index) const override;
    QSize tabSizeHint(int index) const override;

protected:
    void initStyleOption(QStyleOptionTab* option, int tabIndex) const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnTabSelChange(int index);
    // Places the strip and the document area inside the frame's client area.
    void LayoutClient();
    // The frame around tabs and document area, drawn with the style as a tab widget's pane, where the
    // client area is dirty.
    void PaintClientFrame(const QRegion& dirty);
    int StripHeight() const;
    // A window of the area has come: the strip follows it from now on.
    void Follow(QObject* child);
    // The events of one window: a tab added, removed, renamed or selected for it alone.
    void OnWindowEvent(QMdiSubWindow* sub, QEvent* event);
    int IndexOf(const QMdiSubWindow* sub) const;
    void AddTab(QMdiSubWindow* sub);
    void RemoveWindowTab(const QObject* sub);
    void RefreshTab(int i);
    void SelectActive();
    void ShowIfWanted();

    CMDIFrameWnd* m_pFrame = nullptr;
    QPointer<QMdiArea> m_pMdiClient;
    // The same area and its viewport by address, for the events of their destruction.
    const QMdiArea* m_pArea = nullptr;
    const QWidget* m_pAreaViewport = nullptr;
    QWidget* m_pClient = nullptr; // holds the strip and the document area
    int m_nStripHeight = 0;
    int m_nStripWidth = 0;
    int m_nEmptyHeight = 0; // the height of a tab, for the strip shown without any
    int m_nMinWindows = 0;
    bool m_bIcons = false;
    bool m_bAbove = false;
    bool m_bUpdating = false;
    // Item data: one window per tab. The window's identity is kept as a plain QObject address
    // beside its guard, since a window's destroyed signal comes while its QWidget part is being
    // destroyed, when it is no QMdiSubWindow any more and may not be cast to one.
    struct CTabWindow {
        QPointer<QObject> guard;
        const QObject* pObject = nullptr;
        QMdiSubWindow* pWindow = nullptr;
    };
    std::vector<CTabWindow> m_arTabWindows;
    long long m_nTabsRefreshed = 0;
    // A tab's size and its narrowest by its text: Qt lays every tab out again whenever one comes or
    // goes, and measuring each text anew made that cost grow with the square of the windows.
    mutable QHash<QString, QSize> m_sizeByText;
    mutable QHash<QString, int> m_minimumByText;
    mutable QHash<QString, QString> m_elidedByText; // by text and width
};
