#include "doc_template.h"

#include "document.h"
#include "message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>

#include <algorithm>
#include <exception>

#include <sys/stat.h>

namespace {

// The file as opened, which a path swapped between the look and the open could have changed.
bool IsRegularFile(const QFile& file) {
    struct stat st {};
    return fstat(file.handle(), &st) == 0 && S_ISREG(st.st_mode);
}

CDocument::FileStamp StampOf(const struct stat& st) {
    CDocument::FileStamp stamp;
    stamp.device = static_cast<quint64>(st.st_dev);
    stamp.inode = static_cast<quint64>(st.st_ino);
    stamp.size = static_cast<qint64>(st.st_size);
    stamp.mtimeNs = static_cast<qint64>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stamp;
}

// Whether the file at the path is another than the one the document read: replaced (another
// inode), rewritten (another size or time). A file that is gone is the document's still.
bool ChangedOnDisk(const CDocument& doc, const CNativePath& path) {
    struct stat st {};
    if (doc.GetFileStamp().size < 0 || ::stat(path.Bytes().constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return !(StampOf(st) == doc.GetFileStamp());
}

} // namespace

CMultiDocTemplate::CMultiDocTemplate(DocFactory docFactory, FrameFactory frameFactory,
                                     ViewFactory viewFactory)
    : m_docFactory(std::move(docFactory)), m_frameFactory(std::move(frameFactory)),
      m_viewFactory(std::move(viewFactory)) {}

CMultiDocTemplate::~CMultiDocTemplate() {
    // Views that outlive the template lose their document instead of reporting back to it.
    for (const std::unique_ptr<CDocument>& doc : m_docs)
        doc->m_pDocTemplate = nullptr;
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

CDocument* CMultiDocTemplate::FindDocument(const CNativePath& path) const {
    const CNativePath canonical = path.Canonical();
    if (!canonical.IsEmpty())
        for (const std::unique_ptr<CDocument>& doc : m_docs)
            if (doc->GetCanonicalPath() == canonical)
                return doc.get();
    // A file that was deleted or renamed while its window is open is still that window's.
    const CNativePath absolute = path.Absolute();
    for (const std::unique_ptr<CDocument>& doc : m_docs)
        if (!absolute.IsEmpty() && doc->GetNativePath() == absolute)
            return doc.get();
    return nullptr;
}

CDocument* CMultiDocTemplate::FindDocument(const QString& path) const {
    return FindDocument(CNativePath::FromText(path));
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
    return OpenDocumentFile(CNativePath::FromText(path), pMainFrame);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(const CNativePath& nativePath, CMDIFrameWnd* pMainFrame) {
    CDocument* stale = nullptr;
    if (CDocument* open = FindDocument(nativePath)) {
        if (!ChangedOnDisk(*open, nativePath)) {
            if (CView* view = open->GetFirstView())
                if (auto* frame = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()))
                    frame->MDIActivate();
            return open;
        }
        // The file changed since it was read: it is read anew, and the old window goes once the new
        // one stands, so that a failed read leaves it.
        stale = open;
    }

    const QString path = nativePath.ToText();
    const CNativePath::Kind kind = nativePath.GetKind();
    // Only a regular file has an end to read to: a pipe, a terminal or a device (/dev/stdin,
    // /dev/tty, /dev/kmsg) would block the program with no window and no way out, wherever it
    // lies and whatever link leads to it.
    const QString notRegular = QStringLiteral("It is not a regular file.");
    QFile file;
    QString reason;
    if (kind == CNativePath::Kind::Folder)
        reason = QStringLiteral("It is a folder, not a file.");
    else if (kind == CNativePath::Kind::Other)
        reason = notRegular;
    else if (nativePath.OpenReadOnly(file, &reason) && !IsRegularFile(file))
        reason = notRegular;
    if (!reason.isEmpty()) {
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
    const CNativePath absolute = nativePath.Absolute();
    doc->SetPathName(absolute.ToText());
    doc->SetNativePath(absolute, nativePath.Canonical());
    try {
        // Read whatever length the file states: files under /proc state 0. A file that gives no
        // byte is left unloaded by the document.
        CArchive ar(&file, path);
        doc->Serialize(ar);
    } catch (const std::exception& e) {
        // Discarding the window takes the document with it.
        delete frame->GetSubWindow();
        AfxMessageBox(QStringLiteral("Cannot read \"%1\".\n%2").arg(path, QString::fromLocal8Bit(e.what())));
        return nullptr;
    }
    struct stat read {};
    if (fstat(file.handle(), &read) == 0)
        doc->m_fileStamp = StampOf(read);
    frame->InitialUpdateFrame();
    if (stale != nullptr &&
        std::any_of(m_docs.begin(), m_docs.end(), [stale](const auto& d) { return d.get() == stale; })) {
        const std::vector<CView*> views = stale->GetViews();
        for (CView* view : views)
            if (auto* old = dynamic_cast<CMDIChildWnd*>(view->GetParentFrame()))
                delete old->GetSubWindow();
        if (std::any_of(m_docs.begin(), m_docs.end(), [stale](const auto& d) { return d.get() == stale; }))
            RemoveDocument(stale);
    }
    return doc;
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
