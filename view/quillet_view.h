// The document view: one of the document's two texts, read-only, in the configured formats, with
// a history of the lines it was sent to.
#pragma once

#include "charformat.h"
#include "navigation_history.h"
#include "resource.h"
#include "rfc_text.h"
#include "rich_edit.h"

class CQuilletDoc;

class CQuilletView : public CRichEditView {
public:
    explicit CQuilletView(QWidget* parent = nullptr);
    ~CQuilletView() override;

    CQuilletDoc* GetDocument() const;

    void OnInitialUpdate() override;
    // Loads the text that the hint names with its formats, back at the top with a fresh history.
    void OnUpdate(CView* pSender, long lHint, void* pHint) override;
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

    BOOL m_bOriginal = FALSE;
    BOOL m_bFirstUpdate = TRUE;

private:
    void ScrollToLine(uint32_t nLine);
    CNavigationHistory m_history;
};
