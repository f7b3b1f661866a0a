// Frame windows: the MDI main window, which owns the commands and routes them, and the document
// windows inside it.
#pragma once

#include "cmd_target.h"

#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CDocument;
class CView;
class CMDIFrameWnd;
class QAction;
class QToolBar;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

class CFrameWnd : public CCmdTarget {
public:
    virtual CView* GetActiveView() const = 0;
    virtual void RecalcLayout(BOOL bNotify = TRUE) = 0;

    // The view is about to show a text in its mode (bInitial: its first, in its initial update):
    // whatever the frame shows beside the view follows it, and takes its room before the text is
    // laid out.
    virtual void OnViewShowsText(CView* pView, bool bInitial);
    // The view went back or forward in its history to the line: what the frame shows beside the
    // view may mark where the reader is now.
    virtual void OnViewHistoryStep(CView* pView, uint32_t nLine);
    // The view's first visible line has changed, by any means: what the frame shows beside the view
    // may follow the reader, without moving the view or recording anything.
    virtual void OnViewScrolled(CView* pView, uint32_t nTopLine);
    // The view's errata marks have changed: what the frame shows beside the view may mark where
    // they stand.
    virtual void OnViewErrataChanged(CView* /*pView*/) {}
    // Shows the document's name, numbered when the document has several windows.
    virtual void UpdateFrameTitle() {}

    // What the windows inside the program ask of the frame they sit in, so that none of them has to
    // find out which kind of frame that is. A frame without the means does nothing.
    //
    // Command states and status panes are brought up to date soon, once the pending events are done.
    virtual void RequestIdleUpdate() {}
    // A message in the status bar, for nTimeoutMs (0: until the next one).
    virtual void ShowStatus(const QString& text, int nTimeoutMs = 0);
    // The main window that owns the commands; null when there is none.
    virtual CMDIFrameWnd* GetMDIFrame() const { return nullptr; }
    // A document window comes to the front; one not yet shown is shown maximised when it appears.
    virtual void ActivateFrame() {}
    virtual void MaximizeFrame() {}
    // Values that others attach to a document window, named by them (a longer title, say), kept where
    // whoever lists the windows finds them: on the sub-window of a document window.
    virtual void SetWindowProperty(const char* name, const QVariant& value);
    virtual QVariant GetWindowProperty(const char* name) const;
    // A bar along the top of the window, above the view and its panes; the frame takes it over.
    // False when the frame has no place for one, the bar then still being the caller's.
    virtual bool AddTopBar(QToolBar* pBar);
    // The bar of that object name added before; null when there is none.
    virtual QToolBar* GetTopBar(const QString& objectName) const;
    // The width of the pane shown beside the view; -1 when none is.
    virtual int GetShownBarWidth() const { return -1; }
    // The width that the reader gave those panes by dragging their edge, which a narrow window may
    // squeeze for a while; -1 while the reader has not set one. This is the width worth storing.
    virtual int GetDraggedPaneWidth() const { return -1; }
};

using ViewFactory = std::function<CView*(CDocument*, CFrameWnd*, QWidget* parent)>;

// A document window: an inner main window (view in the centre, docking panes around it) shown
// in a sub-window of the MDI area.
class CMDIChildWnd : public QMainWindow, public CFrameWnd {
public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    // Creates the window hidden and runs OnCreate; false when OnCreate fails.
    bool Create(CMDIFrameWnd* pMainFrame, CDocument* pDoc, ViewFactory viewFactory);
    // Creates the view (the central widget); returns -1 on failure. Derived frames call it first.
    virtual int OnCreate();

    CView* GetActiveView() const override { return m_pView; }
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void RequestIdleUpdate() override;
    void ShowStatus(const QString& text, int nTimeoutMs = 0) override;
    void ActivateFrame() override { MDIActivate(); }
    void MaximizeFrame() override { MDIMaximize(); }
    void SetWindowProperty(const char* name, const QVariant& value) override;
    QVariant GetWindowProperty(const char* name) const override;
    bool AddTopBar(QToolBar* pBar) override;
    QToolBar* GetTopBar(const QString& objectName) const override;
    // The document window that a sub-window of the MDI area shows; null for any other widget.
    static CMDIChildWnd* FromSubWindow(const QMdiSubWindow* sub);

    // The view's initial update, then the window appears (maximised when asked for).
    void InitialUpdateFrame();
    void MDIActivate();
    void MDIMaximize();
    bool IsMaximized() const;
    QMdiSubWindow* GetSubWindow() const { return m_pSubWindow; }
    CMDIFrameWnd* GetMDIFrame() const override { return m_pMainFrame; }
    CDocument* GetDocument() const { return m_pDocument; }
    void UpdateFrameTitle() override;
    // Closes the window (and the document with its last window).
    void CloseFrame();

private:
    friend class CMDIFrameWnd;
    CMDIFrameWnd* m_pMainFrame = nullptr;
    CDocument* m_pDocument = nullptr;
    CView* m_pView = nullptr;
    ViewFactory m_viewFactory;
    QPointer<QMdiSubWindow> m_pSubWindow;
    bool m_bMaximizeOnShow = false;
};

// One command as the main frame offers it in menus, the toolbar and by keys.
struct CommandInfo {
    UINT id = 0;
    QString text;             // menu text with '&' mnemonic
    QList<QKeySequence> keys; // accelerators
    QString prompt;           // status-bar prompt
    QString tooltip;
    QIcon icon;
    bool checkable = false;
};

class CMDIFrameWnd : public QMainWindow, public CFrameWnd {
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    QMdiArea* GetMDIClient() const { return m_pMdiArea; }
    CMDIChildWnd* MDIGetActive() const;
    std::vector<CMDIChildWnd*> GetChildFrames() const;
    CView* GetActiveView() const override;
    void RecalcLayout(BOOL) override {}

    // Commands: one action per id, shared by menus, toolbar and keys.
    QAction* AddCommand(const CommandInfo& info);
    QAction* GetAction(UINT id) const;
    // Runs the command along the route when its update handler leaves it enabled.
    bool ExecuteCommand(UINT id);
    // The state that the route gives a command; disabled when no target knows it.
    CCmdUI QueryCommand(UINT id);
    void UpdateCommand(UINT id);
    void UpdateAllCommands();
    // Updates command states and status panes soon, once the pending events are done.
    void RequestIdleUpdate() override;
    void ShowStatus(const QString& text, int nTimeoutMs = 0) override;
    CMDIFrameWnd* GetMDIFrame() const override { return const_cast<CMDIFrameWnd*>(this); }
    // Keeps a menu's actions up to date whenever it opens.
    void WatchMenu(QMenu* menu);

    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    // Print preview begins (TRUE) or ends (FALSE): the frame may put its bars out of the way.
    virtual void OnSetPreviewMode(BOOL bPreview);
    // The icon of the document windows, shown in their title bars and system menus.
    void SetChildIcon(const QIcon& icon) { m_childIcon = icon; }
    // Called after commands and input when the application is idle.
    virtual void OnIdle();

    void AddChildFrame(CMDIChildWnd* pFrame);

    // Document windows that the area leaves maximised behind the active one, where Qt's area
    // would have restored them when another window came to the front maximised: restoring one
    // resizes its view, and a plain text edit lays out every line of its text for a new width.
    // They count as restored, and are restored in fact, in their places and stacking, as soon as
    // they could be seen: when the active window is no longer maximised, or before the windows
    // are arranged.
    bool IsHeldMaximized(const QMdiSubWindow* sub) const;
    void RestoreHeldMaximized();

    // The Window menu's arrangements. Cascade keeps every window's title bar in sight, each a step
    // below and to the right of the one behind it, the active one in front, all of one size that
    // leaves the text room to read; Tile sets the windows side by side.
    void MDICascade();
    void MDITile();
    // The size a document window takes when it is not maximised and nothing has sized it yet.
    QSize DefaultChildSize() const;

    // A document window is in sight unless it is minimised, hidden, or behind the maximised window
    // in front. The views of windows out of sight for the rest delay rest (CView::Rest), and hand
    // what only their painting needs back to the system; a view wakes as its window comes back into
    // sight, before its next paint. A negative delay keeps every view awake.
    bool IsInSight(const QMdiSubWindow* sub) const;
    void SetRestDelay(int nMilliseconds);
    // The delay of frames made from now on. Long enough that stepping through the windows, or going
    // to another document and straight back, finds each view awake; short enough that the memory of
    // a window left behind is soon returned.
    static void SetDefaultRestDelay(int nMilliseconds) { s_nDefaultRestDelayMs = nMilliseconds; }
    // Wakes the views that are in sight and counts the rest delay again for the others; the frame
    // calls it whenever the windows change places, and anyone who changes their sight another way.
    void UpdateSight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CMDIChildWnd;
    std::vector<CCmdTarget*> CommandRoute() const;
    void OnSubWindowAboutToActivate(QMdiSubWindow* sub);
    void OnSubWindowActivated(QMdiSubWindow* sub);
    void OnSubWindowStateChanged(QMdiSubWindow* sub, Qt::WindowStates before, Qt::WindowStates now);
    bool ReleaseHeld(const QMdiSubWindow* sub);

    QMdiArea* m_pMdiArea = nullptr;
    QIcon m_childIcon;
    std::map<UINT, QAction*> m_actions;
    bool m_bIdlePending = false;
    std::vector<QPointer<QMdiSubWindow>> m_heldMaximized;
    // The window about to come to the front and whether the area would show it maximised.
    QPointer<QMdiSubWindow> m_pActivating;
    bool m_bActivateMaximized = false;
    bool m_bRestoringHeld = false;
    // The window last in front and whether it was maximised there: when it closes, the one that
    // comes to the front takes its place maximised, as the area's maximised mode goes on.
    QPointer<QMdiSubWindow> m_pFront;
    bool m_bFrontMaximized = false;
    bool m_bArranging = false;
    static inline int s_nDefaultRestDelayMs = 3000;
    int m_nRestDelayMs = s_nDefaultRestDelayMs;
    QTimer m_restTimer;
    void RestOutOfSight();
};
