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

private:
    DisplayMode m_mode = DisplayMode::NoHeaderFooter;
    bool m_bFirstUpdate = true;
    void ScrollToLine(uint32_t nLine);
    CNavigationHistory m_history;
};
