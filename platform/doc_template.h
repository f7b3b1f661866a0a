// The document template: how a document, its window and its view are made, and the open path.
#pragma once

#include "frame.h"
#include "native_path.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CDocument;
class CMDIChildWnd;
class CMDIFrameWnd;

class CMultiDocTemplate {
public:
    using DocFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CMDIChildWnd*()>;

    CMultiDocTemplate(DocFactory docFactory, FrameFactory frameFactory, ViewFactory viewFactory);
    ~CMultiDocTemplate();

    // Opens a file as a document in a new window, or activates its window when it is open
    // already. Reports a failure in a message box, leaving no window; returns null then.
    CDocument* OpenDocumentFile(const CNativePath& path, CMDIFrameWnd* pMainFrame);
    CDocument* OpenDocumentFile(const QString& path, CMDIFrameWnd* pMainFrame);
    // Another window on an open document.
    CMDIChildWnd* CreateNewWindow(CDocument* pDoc, CMDIFrameWnd* pMainFrame);

    const std::vector<std::unique_ptr<CDocument>>& GetDocuments() const { return m_docs; }
    // The open document of that file: the same file through any link, or, once the file is gone, the
    // same name. Null when none is open.
    CDocument* FindDocument(const CNativePath& path) const;
    CDocument* FindDocument(const QString& path) const;
    void CloseAllDocuments();

    // The one place where a document dies: when its last view goes, or when its first window
    // cannot be made.
    void RemoveDocument(CDocument* pDoc);

private:
    CMDIChildWnd* CreateFrame(CDocument* pDoc, CMDIFrameWnd* pMainFrame);

    DocFactory m_docFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    std::vector<std::unique_ptr<CDocument>> m_docs;
};
