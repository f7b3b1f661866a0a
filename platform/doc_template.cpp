#include "doc_template.h"

#include "document.h"
#include "message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>

#include <algorithm>
#include <exception>

CMultiDocTemplate::CMultiDocTemplate(QString docStrings, DocFactory docFactory, FrameFactory frameFactory,
                                     ViewFactory viewFactory)
    : m_strDocStrings(std::move(docStrings)), m_docFactory(std::move(docFactory)),
      m_frameFactory(std::move(frameFactory)), m_viewFactory(std::move(viewFactory)) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Views that outlive the template lose their document instead of reporting back to it.
    for (const std::unique_ptr<CDocument>& doc : m_docs)
        doc->m_pDocTemplate = nullptr;
}

QString CMultiDocTemplate::GetDocString(int index) const {
    return m_strDocStrings.section('\n', index, index);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
    const auto it =
        std::find_if(m_docs.begin(), m_docs.end(), [pDoc](const auto& doc) { return doc.get() == pDoc; });
    if (it == m_docs.end())
        return;
    // Out of the list first, so that nothing finds the document while it closes.
    std::unique_ptr<CDocument> doc = std::move(*it);
    m_docs.erase(it);
    doc->m_pDocTemplate = nullptr;
    doc->OnCloseDocument();
}

CDocument* CMultiDocTemplate::FindDocument(const QString& path) const {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return nullptr;
    for (const std::unique_ptr<CDocument>& doc : m_docs)
        if (QFileInfo(doc->GetPathName()).canonicalFilePath() == canonical)
            return doc.get();
    return nullptr;
}

CMDIChildWnd* CMultiDocTemplate::CreateFrame(CDocument* pDoc, CMDIFrameWnd* pMainFrame) {
    CMDIChildWnd* frame = m_frameFactory();
    if (frame == nullptr)
        return nullptr;
    if (!frame->Create(pMainFrame, pDoc, m_viewFactory)) {
        if (frame->GetSubWindow() != nullptr)
            delete frame->GetSubWindow();
        else
            delete frame;
        return nullptr;
    }
    return frame;
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const QString& path, CMDIFrameWnd* pMainFrame) {
    if (CDocument* open = FindDocument(path)) {
        if (CView* view = open->GetFirstView())
            if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()))
                frame->MDIActivate();
        return open;
    }

    QFile file(path);
    const QFileInfo info(path);
    // A pipe or socket would block the program until something writes to it.
    const bool special = info.exists() && !info.isFile() && !info.isDir() && info.size() == 0 &&
                         !path.startsWith(QLatin1String("/dev/"));
    if (info.isDir() || special || !file.open(QIODevice::ReadOnly)) {
        const QString reason = info.isDir() ? QStringLiteral("It is a folder, not a file.")
                               : special    ? QStringLiteral("It is not a regular file.")
                                            : file.errorString();
        AfxMessageBox(QStringLiteral("Cannot open \"%1\".\n%2").arg(path, reason));
        return nullptr;
    }

    CDocument* doc = m_docFactory();
    doc->m_pDocTemplate = this;
    m_docs.emplace_back(doc);
    CMDIChildWnd* frame = CreateFrame(doc, pMainFrame);
    if (frame == nullptr) {
        // A view that the failed window took with it took the document too; a window that failed
        // before its view leaves the document here.
        RemoveDocument(doc);
        AfxMessageBox(QStringLiteral("Cannot open a window for \"%1\".").arg(path));
        return nullptr;
    }
    doc->SetPathName(QFileInfo(path).absoluteFilePath());
    try {
        // A file of length 0 is not read at all.
        if (file.isSequential() || file.size() != 0) {
            CArchive ar(&file, path);
            doc->Serialize(ar);
        }
    } catch (const std::exception& e) {
        // Discarding the window takes the document with it.
        delete frame->GetSubWindow();
        AfxMessageBox(QStringLiteral("Cannot read \"%1\".\n%2").arg(path, QString::fromLocal8Bit(e.what())));
        return nullptr;
    }
    frame->InitialUpdateFrame();
    return doc;
}

CDocument* CMultiDocTemplate::OpenNewDocument(CMDIFrameWnd*) {
    // The document is asked, and goes either way: empty documents get no window here, and this
    // program's documents refuse to be created empty anyway.
    std::unique_ptr<CDocument> doc(m_docFactory());
    doc->OnNewDocument();
    return nullptr;
}

CMDIChildWnd* CMultiDocTemplate::CreateNewWindow(CDocument* pDoc, CMDIFrameWnd* pMainFrame) {
    CMDIChildWnd* frame = CreateFrame(pDoc, pMainFrame);
    if (frame == nullptr)
        return nullptr;
    for (CView* view : pDoc->GetViews())
        if (auto* other = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()))
            other->UpdateFrameTitle();
    frame->InitialUpdateFrame();
    return frame;
}

void CMultiDocTemplate::CloseAllDocuments() {
    // Each document goes with its last window; one left without a window goes by itself.
    while (!m_docs.empty()) {
        CDocument* doc = m_docs.front().get();
        const std::vector<CView*> views = doc->GetViews();
        for (CView* view : views)
            if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()))
                delete frame->GetSubWindow();
        if (!m_docs.empty() && m_docs.front().get() == doc)
            RemoveDocument(doc);
    }
}
