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
    for (CDocument* doc : m_docs) {
        doc->m_onLastViewRemoved = nullptr;
        delete doc;
    }
}

QString CMultiDocTemplate::GetDocString(int index) const {
    return m_strDocStrings.section('\n', index, index);
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
    m_docs.push_back(pDoc);
    pDoc->m_onLastViewRemoved = [this](CDocument* doc) {
        RemoveDocument(doc);
        doc->OnCloseDocument();
        delete doc;
    };
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
    m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), pDoc), m_docs.end());
}

CDocument* CMultiDocTemplate::FindDocument(const QString& path) const {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return nullptr;
    for (CDocument* doc : m_docs)
        if (QFileInfo(doc->GetPathName()).canonicalFilePath() == canonical)
            return doc;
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
    CMDIChildWnd* frame = CreateFrame(doc, pMainFrame);
    if (frame == nullptr) {
        // The document is not yet the template's, so the view that a failed window took with it
        // did not delete it: it goes by hand, once.
        delete doc;
        AfxMessageBox(QStringLiteral("Cannot open a window for \"%1\".").arg(path));
        return nullptr;
    }
    AddDocument(doc);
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
    const std::vector<CDocument*> docs = m_docs;
    for (CDocument* doc : docs) {
        if (std::find(m_docs.begin(), m_docs.end(), doc) == m_docs.end())
            continue;
        const std::vector<CView*> views = doc->GetViews();
        for (CView* view : views)
            if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()))
                delete frame->GetSubWindow();
    }
}
