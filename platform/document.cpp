/*
 * Keeps documents and views linked in both directions. Attach registers a view with its document,
 * and the view's destructor unregisters it; removing the last view hands the document to its
 * template for deletion. A document destroyed first clears the link in its remaining views.
 */
#include "document.h"

#include "doc_template.h"
#include "frame.h"

#include <QFileInfo>

#include <algorithm>

CDocument::CDocument() {
    // The lambdas call virtual methods, so a derived document's override is what runs.
    OnCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CDocument::~CDocument() {
    // Without this, a view that outlives the document would call RemoveView on a deleted object
    // from its own destructor.
    for (CView* view : m_views)
        view->DetachFromDocument();
}

void CDocument::AddView(CView* pView) {
    if (std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
}

void CDocument::RemoveView(CView* pView) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
    if (m_views.empty()) {
        // The owner deletes this document: nothing of it may be touched afterwards.
        if (m_pDocTemplate != nullptr)
            m_pDocTemplate->RemoveDocument(this);
        return;
    }
    // The windows that remain are numbered anew; a single one loses its number.
    for (CView* view : m_views)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->UpdateFrameTitle();
}

void CDocument::SetPathName(const QString& path) {
    m_strPathName = path;
    m_strTitle = QFileInfo(path).fileName();
}

void CDocument::SetNativePath(CNativePath absolute, CNativePath canonical) {
    m_nativePath = std::move(absolute);
    m_canonicalPath = std::move(canonical);
}

CView::~CView() {
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

void CView::OnInitialUpdate() {
    // A null sender and hint 0 mark the first update, which no other view caused.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, long, void*) {}

void CView::Attach(CDocument* pDoc, CFrameWnd* pFrame) {
    m_pDocument = pDoc;
    m_pFrame = pFrame;
    if (pDoc != nullptr)
        pDoc->AddView(this);
}

void CView::DetachFromDocument() {
    m_pDocument = nullptr;
}
