// Document/view base: a document knows its views and tells them of changes by hint.
#pragma once

#include "cmd_target.h"
#include "native_path.h"

#include <QString>

#include <vector>

class CFrameWnd;
class CMultiDocTemplate;
class CView;
class QIODevice;
class QWidget;

// The archive a document is read from: the open file's device and its path.
class CArchive {
public:
    CArchive(QIODevice* device, QString path) : m_pDevice(device), m_strPath(std::move(path)) {}
    QIODevice* GetFile() const { return m_pDevice; }
    const QString& GetPath() const { return m_strPath; }

private:
    QIODevice* m_pDevice;
    QString m_strPath;
};

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // Reads the document from the archive; may throw std::exception, whose text names the reason.
    virtual void Serialize(CArchive& ar) = 0;
    virtual void OnCloseDocument() {}
    // Save and Save As: this platform writes no document; a document that can be saved overrides.
    virtual void OnFileSave() {}
    virtual void OnFileSaveAs() {}

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }
    CView* GetFirstView() const { return m_views.empty() ? nullptr : m_views.front(); }

    const QString& GetTitle() const { return m_strTitle; }
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path);
    // The file as it was opened: its absolute name as the system spells it, and where its links
    // led then. The open path finds an open document by them, also once the file is gone.
    const CNativePath& GetNativePath() const { return m_nativePath; }
    const CNativePath& GetCanonicalPath() const { return m_canonicalPath; }
    void SetNativePath(CNativePath absolute, CNativePath canonical);
    // What the file was when it was read: a file replaced or rewritten since differs in one of them.
    struct FileStamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 mtimeNs = 0;
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    const FileStamp& GetFileStamp() const { return m_fileStamp; }

    // The template that owns the document; it destroys the document when its last view goes.
    CMultiDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

private:
    friend class CMultiDocTemplate;
    CMultiDocTemplate* m_pDocTemplate = nullptr;
    std::vector<CView*> m_views;
    QString m_strTitle;
    QString m_strPathName;
    CNativePath m_nativePath;
    CNativePath m_canonicalPath;
    FileStamp m_fileStamp;
};

class CView : public CCmdTarget {
public:
    CView() = default;
    ~CView() override;
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    virtual QWidget* GetWidget() = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* pSender, long lHint, void* pHint);

    // The view's window has been out of sight for a while: the view may let go of what only its
    // painting needs, keeping its place, its selection and what it tells others. Wake gives it all
    // back; the frame calls it before the window is seen again.
    virtual void Rest() {}
    virtual void Wake() {}
    virtual bool IsResting() const { return false; }

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const { return m_pFrame; }

    // Called by the frame that creates the view.
    void Attach(CDocument* pDoc, CFrameWnd* pFrame);
    void DetachFromDocument();

protected:
    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};
