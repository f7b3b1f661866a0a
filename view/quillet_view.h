// The document view: one of the document's two texts, read-only, in the configured formats, with
// a history of the lines it was sent to.
#pragma once

#include "charformat.h"
#include "errata_layer.h"
#include "navigation_history.h"
#include "reference_layer.h"
#include "resource.h"
#include "rfc_document.h"
#include "rich_edit.h"

#include <QPointer>
#include <QTimer>

#include <optional>

#include <string>
#include <vector>

class CQuilletDoc;

// Who asks for a jump, which decides how it goes: an index tree's and a reference's jump are
// recorded, a step back or forward is not; the index trees mark the line reached unless the jump
// came from one of them.
enum class LineJump { FromIndex, ToReference, HistoryStep };

class CQuilletView : public CRichEditView {
public:
    explicit CQuilletView(QWidget* parent = nullptr);
    ~CQuilletView() override;

    CQuilletDoc* GetDocument() const;

    // Read-only, no wrap, the margins, then the text of the starting mode.
    void OnInitialUpdate() override;
    // The display update: loads the document's text of the mode with its formats, back at the top
    // with a fresh history, and tells the window, whose index bars follow the mode.
    void ShowText(DisplayMode mode);
    DisplayMode GetMode() const { return m_mode; }
    // Applies cf to each listed line; with neighbours, from the line above to the line below.
    void FormatLines(const CDWordArray& lines, const CHARFORMAT& cf, BOOL bWithNeighbours);

    void ResetHistory() { m_history.Reset(); }
    void PushPosition(uint32_t nLine) { m_history.Push(nLine); }
    const CNavigationHistory& History() const { return m_history; }

    // The seven-entry menu of the view, its commands routed like the menus' own.
    QMenu* GetContextMenu() override;
    // In the original mode each RFC page starts a sheet of its own; otherwise the text flows.
    bool OnPrint(QPrinter& printer) override;

    // The live references of the text.
    CReferenceLayer& References() { return m_references; }
    const CReferenceLayer& References() const { return m_references; }
    // A section ("7.2") or appendix ("A.1") of this text, as a recorded jump; false when absent.
    bool JumpToSection(const std::string& number) {
        Wake();
        return m_references.JumpToSection(number);
    }
    // The line at the top with the caret at its start. A recorded jump tries the scroll a second
    // time when the first falls short, then goes into the history and the Back button follows at
    // once; a step back or forward scrolls once and records nothing.
    void GoToLine(uint32_t nLine, LineJump jump);

    // The errata marked in this view's text.
    CErrataLayer& Errata() { return m_errata; }
    const CErrataLayer& Errata() const { return m_errata; }
    // View > "Next Erratum" and "Previous Erratum": a recorded jump to the next erratum after the
    // caret's line (the previous before it); the status bar tells when there is none.
    void OnNextErratum();
    void OnPreviousErratum();
    void OnUpdateErratumStep(CCmdUI* pCmdUI);
    // "Show Erratum": the errata of the context menu's line, else the caret's, in the erratum panel.
    void OnShowErratum();
    void OnUpdateShowErratum(CCmdUI* pCmdUI);

    void OnFollowReference();
    void OnUpdateFollowReference(CCmdUI* pCmdUI);

    // Called once the reference has brought the reader here (at its section, if it names one): Back
    // from this place goes to the view whose reference it was, at the place it showed then, since
    // that is where the reader came from; Forward at the end of that view's history comes here
    // again, until that view makes a jump of its own.
    void LinkCitingView(CQuilletView* citing);
    CQuilletView* CitingView() const { return m_pCitingView.data(); }
    CQuilletView* CitedView() const { return m_pCitedView.data(); }

    void OnBack();
    void OnForward();
    void OnUpdateBack(CCmdUI* pCmdUI);
    void OnUpdateForward(CCmdUI* pCmdUI);

    // The zoom is one for all views: each command sets it in the reading settings, which store it and
    // tell every view.
    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnViewZoomNormal();
    void OnUpdateViewZoomIn(CCmdUI* pCmdUI);
    void OnUpdateViewZoomOut(CCmdUI* pCmdUI);
    static void SetZoomOfAllViews(int percent);

    // The section that holds the first visible line: its index in the shown text's headings (the
    // document's ShownHeadings), -1 before the first heading. One binary search.
    int GetSectionAtTop() const;
    // The page of the original text that holds the first visible line, counted from 0; 0 in the
    // other mode. One binary search.
    int GetPageAtTop() const;
    // The heading of that section as one line ("3.2. Topic"), empty before the first heading.
    QString GetSectionAtTopText() const;
    // The last of lines that is at most nLine: its index, -1 when every line is after it.
    static int IndexAtOrBefore(const CDWordArray& lines, uint32_t nLine);
    // Shows the text at the zoom of the settings, keeping the top line in place; each view does so
    // when the reading settings announce a new zoom.
    void ApplyZoom();
    // The dark background is one for all views as well; the choice is stored even when it is what
    // the desktop gave, so that it no longer follows the desktop.
    static void SetDarkBackgroundOfAllViews(bool bDark);
    // Shows the page and the text in the colours of the background setting, keeping the place; each
    // view does so when the reading settings announce another background.
    void ApplyBackground();
    // A message in the status bar of the view's frame, for a few seconds.
    void ShowStatus(const QString& text) const;

    // Out of sight, the view keeps its place and gives up the laid-out text, the largest part of a
    // document's memory; woken, it shows the same text at the same place with the same selection,
    // the references and errata marked again. A view that has shown no text yet does not rest.
    void Rest() override;
    void Wake() override;
    bool IsResting() const override { return m_bResting; }
    // The first line in sight, also while resting.
    long TopLine() const;

protected:
    // Ctrl and the wheel zoom; one step per notch, touchpads adding up their small steps.
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DisplayMode m_mode = DisplayMode::NoHeaderFooter;
    bool m_bFirstUpdate = true;
    // Where the reader stands in the text: positions, not a cursor, since a cursor would move with
    // the text as it is set again.
    struct Place {
        int top = 0;
        int left = 0;
        int anchor = 0;
        int position = 0;
    };
    Place CurrentPlace() const;
    // The text of the mode set again in the formats of the settings, with the reader at place and
    // the references and errata marked again; painting suspended by the caller or here.
    void ReloadAt(const CQuilletDoc& doc, const Place& place);
    bool m_bResting = false;
    // Where a resting view stands, to be shown again as it was.
    Place m_rest;
    // The widget's font: the face of the ordinary text's format at its zoomed size, which every line
    // shows at, since the formats applied to the text leave the size to it.
    void UpdateViewFont(const CHARFORMAT& cfDefault);
    void UpdatePalette();
    // Sets the text of the mode and applies the formats, with painting suspended by the caller.
    void LoadText(const CQuilletDoc& doc, DisplayMode mode);
    CNavigationHistory m_history;
    int m_nWheelDelta = 0;
    // The label of the section last asked for, which the status bar asks for at every idle moment.
    mutable int m_nLabelSection = -1;
    mutable DisplayMode m_labelMode = DisplayMode::Original;
    mutable ContentsReading m_labelReading = ContentsReading::Sections;
    mutable QString m_strLabel;
    void OnViewportScrolled() override;
    void OnMarginClicked(int nBlock) override;
    QString MarginToolTip(int nBlock) const override;
    void OnTopLineChanged();
    void StepErratum(bool bForward);
    double m_dPrintPointSize = 10;

    CReferenceLayer m_references;
    QPointer<CQuilletView> m_pCitingView;
    uint32_t m_nCitingLine = 0;
    // The history entry the reference arrived at: Back from it, or from before it, leaves the view.
    int m_nArrivalPos = 0;
    QPointer<CQuilletView> m_pCitedView;
    // Brings the view's window to the front.
    static void Activate(CQuilletView* view);
    CErrataLayer m_errata;
};
