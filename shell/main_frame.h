// The application's main window: menus, toolbar and status bar built from the resource tables,
// the MDI area of document windows, the line and mode panes.
#pragma once

#include "frame.h"

#include <QPointer>

#include <map>

class COpenFileTabs;
class QLabel;
class QMenu;
class QToolBar;
class CRecentFileList;
class CSession;

class CMainFrame : public CMDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds the bars and the menus and loads the settings.
    void OnCreate();

    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnIdle() override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void OnSetPreviewMode(BOOL bPreview) override;

    void OnUpdateLinePane();
    void OnUpdateModePane();
    QString LinePaneText() const;
    QString ModePaneText() const;

    QToolBar* GetToolBar() const { return m_wndToolBar; }
    COpenFileTabs* GetFileTabs() const { return m_wndFileTabs; }
    QLabel* GetLinePane() const { return m_pLinePane; }
    QLabel* GetModePane() const { return m_pModePane; }
    // The section that holds the active view's top line, its number and title; empty without one.
    QLabel* GetSectionPane() const { return m_pSectionPane; }
    QString SectionPaneText() const;
    // The menu bar in use: IDR_MAINFRAME without document windows, IDR_QUILLTYPE with.
    UINT GetMenuId() const { return m_nMenuId; }

    void SetRecentFileList(CRecentFileList* pList) { m_pRecentFileList = pList; }
    // The session that the window, the documents' places and the pane width are left in.
    void SetSession(CSession* pSession) { m_pSession = pSession; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Files dropped anywhere on the window open, the view's text included; other drops go on as
    // they would.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateCommands();
    void BuildMenuBar(UINT nMenuId);
    void UpdateMenuBar();
    void OnInitMenu(QMenu* helpMenu);
    void FillRecentFiles(QMenu* menu, QAction* placeholder);
    void FillWindowList(QMenu* menu);

    void OnWindowNew();
    void OnFileClose();
    void OnAppExit();
    void OnViewToolBar();
    void OnViewStatusBar();
    void OnUpdateViewToolBar(CCmdUI* pCmdUI);
    void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
    void OnWindowArrange();
    void OnConfiguration();
    // View > "Full Contents": the setting stored, and every document window's trees and the status
    // bar's section follow it.
    void OnViewFullContents();
    void SetFullContents(bool bFull);
    void ContentsReadingChanged();
    void OnToggleFileTabs();
    void OnUpdateToggleFileTabs(CCmdUI* pCmdUI);

    // Whether the tab strip was shown when print preview began.
    BOOL m_bTabsBeforePreview = FALSE;
    QToolBar* m_wndToolBar = nullptr;
    COpenFileTabs* m_wndFileTabs = nullptr;
    QLabel* m_pLinePane = nullptr;
    QLabel* m_pModePane = nullptr;
    QLabel* m_pSectionPane = nullptr;
    UINT m_nMenuId = 0;
    // The menus of each menu bar, made the first time it is shown and kept: the bar changes at the
    // first window opened and the last closed, and new menus would be laid out again each time.
    std::map<UINT, QList<QMenu*>> m_menus;
    CRecentFileList* m_pRecentFileList = nullptr;
    CSession* m_pSession = nullptr;
    // The items that the recent files and the window list added, by the menu that holds them.
    std::map<QMenu*, QList<QAction*>> m_recentActions;
    std::map<QMenu*, QList<QAction*>> m_windowActions;
};
