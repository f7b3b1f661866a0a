// The document view: one of the document's two texts, read-only, in the configured formats, with
// a history of the lines it was sent to.
#pragma once

#include "charformat.h"
#include "navigation_history.h"
#include "resource.h"
#include "rfc_document.h"
#include "rich_edit.h"

class CQuilletDoc;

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
    BOOL IsAtHistoryEnd() const { return m_history.IsAtEnd(); }
    const CNavigationHistory& History() const { return m_history; }

    // The seven-entry menu of the view, its commands routed like the menus' own.
    QMenu* GetContextMenu() override;
    // In the original mode each RFC page starts a sheet of its own; otherwise the text flows.
    bool OnPrint(QPrinter& printer) override;

    void OnBack();
    void OnForward();
    void OnUpdateBack(CCmdUI* pCmdUI);
    void OnUpdateForward(CCmdUI* pCmdUI);

    // The zoom is one for all views: each command sets it, stores it and shows every view at it.
    void OnViewZoomIn();
    void OnViewZoomOut();
    void OnViewZoomNormal();
    void OnUpdateViewZoomIn(CCmdUI* pCmdUI);
    void OnUpdateViewZoomOut(CCmdUI* pCmdUI);
    static void SetZoomOfAllViews(int percent);
    // Shows the text at the zoom of the settings, keeping the top line in place.
    void ApplyZoom();
    // The dark background is one for all views as well; the choice is stored even when it is what
    // the desktop gave, so that it no longer follows the desktop.
    static void SetDarkBackgroundOfAllViews(bool bDark);
    // Shows the page and the text in the colours of the background setting, keeping the place.
    void ApplyBackground();

protected:
    // Ctrl and the wheel zoom; one step per notch, touchpads adding up their small steps.
    void wheelEvent(QWheelEvent* event) override;

private:
    DisplayMode m_mode = DisplayMode::NoHeaderFooter;
    bool m_bFirstUpdate = true;
    void ScrollToLine(uint32_t nLine);
    // The widget's font: the face of the ordinary text's format at its zoomed size, which every line
    // shows at, since the formats applied to the text leave the size to it.
    void UpdateViewFont(const CHARFORMAT& cfDefault);
    void UpdatePalette();
    // Sets the text of the mode and applies the formats, with painting suspended by the caller.
    void LoadText(const CQuilletDoc& doc, DisplayMode mode);
    CNavigationHistory m_history;
    int m_nWheelDelta = 0;
    double m_dPrintPointSize = 10;
};
