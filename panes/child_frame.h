// The document window: the view with the three index bars docked at its left, at most one tree
// in sight, and the commands that switch the mode and show or hide the trees.
#pragma once

#include "frame.h"
#include "index_bar.h"

#include <QPersistentModelIndex>

#include <array>
#include <map>
#include <optional>
#include <vector>

class CQuilletView;
class QLabel;

class CChildFrame : public CMDIChildWnd {
public:
    CChildFrame();
    ~CChildFrame() override;

    int OnCreate() override;

    // First: the bars take the view and the document's index, and the section index of the view's
    // mode is the one tree in sight. Later, a mode switch: the section index follows the mode when
    // it is in sight, and the page index goes with the page furniture.
    void OnViewShowsText(CView* pView, bool bInitial) override;
    // The section tree of the view's mode marks the heading whose section holds the top line, and in
    // the original mode the page tree the page; each is scrolled to its mark. No selection changes,
    // so nothing jumps and the history stays as it is.
    void OnViewScrolled(CView* pView, uint32_t nTopLine) override;
    // Marks the tree's row that starts at the line (none: no row) and brings it into sight, when it
    // is not the marked one already; looking the row up only on a change keeps a scroll step to the
    // binary searches.
    void MarkRow(CIndexTree& tree, std::optional<uint32_t> line);
    // The reader turned the full contents on or off: both section trees read the document's headings
    // again in the reading it follows now, and mark the section at the top as before.
    void OnContentsReadingChanged();
    // The tree in sight selects the entry of the line that Back or Forward went to.
    void OnViewHistoryStep(CView* pView, uint32_t nLine) override;
    // Each section tree flags the headings of the sections that hold an erratum's first line in its
    // text.
    void OnViewErrataChanged(CView* pView) override;

    CQuilletView* GetQuilletView() const;
    // The width of the docked index pane in sight; -1 when none is.
    int GetShownBarWidth() const override;
    int GetDraggedPaneWidth() const override { return m_bPaneWidthDragged ? m_nPaneWidth : -1; }
    // The width that the panes keep whenever the window has room for it.
    int GetPaneWidth() const { return m_nPaneWidth; }
    // The line above the text that tells when the text shown leaves out the end of the file.
    QLabel* GetCutNotice() const { return m_pCutNotice; }

    void OnReserveHeaderFooter();
    void OnUpdateReserveHeaderFooter(CCmdUI* pCmdUI);
    void OnTogglePageIndex();
    void OnUpdateTogglePageIndex(CCmdUI* pCmdUI);
    void OnToggleSectionIndex();
    void OnUpdateToggleSectionIndex(CCmdUI* pCmdUI);

    CPageIndexBar m_wndPageIndexBar;
    CSectionIndexBarNoHF m_wndSectionIndexBarNoHF;
    CSectionIndexBar m_wndSectionIndexBar;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A bar whose width changes while the window keeps its size was sized by the reader.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Per tree, the branches that following the reader opened.
    std::map<const CIndexTree*, std::vector<QPersistentModelIndex>> m_followOpened;
    bool m_bSized = false;
    QLabel* m_pCutNotice = nullptr;
    // The panes' width as the window starts: the stored one, or while none is stored the width of
    // the longest top-level entry of the tree in sight, within a third of the window.
    void SizeBars();
    int StartingPaneWidth();
    // Every bar to the panes' width, or as much of it as the window can give while the text keeps
    // room to read.
    void FitBars();
    int FittedPaneWidth() const;
    int m_nPaneWidth = -1;
    bool m_bPaneWidthDragged = false;
    bool m_bFittingBars = false;
    // The window's size when it was last laid out.
    QSize m_laidOutSize;
    // The three bars in member order.
    std::array<CIndexBar*, 3> Bars();
    // The section bar that belongs to the view's mode, and the one of the other mode.
    CIndexBar& SectionBarOfMode(const CQuilletView* pView);
    CIndexBar& SectionBarOfOtherMode(const CQuilletView* pView);
};
