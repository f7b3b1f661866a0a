// The application object: the end of every command route, the document template, File New,
// File Open and Print Setup.
#pragma once

#include "cmd_target.h"
#include "native_path.h"

#include <QMargins>
#include <QString>
#include <QStringList>

#include <memory>

class CMDIFrameWnd;
class CView;
class CMultiDocTemplate;
class CDocument;
class QPrinter;

// A document known by its name rather than its path: an RFC by its number or a draft by its name,
// and the part of it to show ("7.2", "A.1"; empty for none).
struct CNamedDocument {
    unsigned nRfc = 0;
    QString strDraft; // when nRfc is 0
    QString strAnchor;
};

class CWinApp : public CCmdTarget {
public:
    explicit CWinApp(QString appName = QString());
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }

    void AddDocTemplate(CMultiDocTemplate* pTemplate); // takes ownership
    CMultiDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    // Opens the file (or activates its window); the name as the system spells it, so that names
    // that are not UTF-8 open too.
    virtual CDocument* OpenDocumentFile(const CNativePath& path);
    CDocument* OpenDocumentFile(const QString& path) { return OpenDocumentFile(CNativePath::FromText(path)); }
    // Opens a document known by its name rather than its path and shows the part that the target
    // names, when the program knows where such documents are kept; pFrom, the view whose reference
    // asked for it, if any, is where Back in the document's window returns to. FALSE when it cannot
    // and has not told the user why.
    virtual BOOL OpenDocumentByName(const CNamedDocument& target, CView* pFrom) {
        (void)target;
        (void)pFrom;
        return FALSE;
    }
    // The title of a document known by its name, when the program knows it; empty otherwise.
    virtual QString GetDocumentTitle(const QString& name) const {
        (void)name;
        return QString();
    }

    void OnFileNew();
    void OnFileOpen();
    // Page Setup: paper, orientation and the margins that the print commands lay sheets out within.
    void OnFilePrintSetup();
    // The printer that Print Setup chose, shared by every print job of the run.
    QPrinter& GetPrinter();
    // The margins set in Page Setup, in twips from the edges of the paper; half an inch until then.
    QMargins GetPrintMargins() const;

    CMDIFrameWnd* m_pMainWnd = nullptr;
    QString m_pszAppName;

private:
    std::unique_ptr<CMultiDocTemplate> m_pDocTemplate;
    std::unique_ptr<QPrinter> m_pPrinter;
    // In millimetres as the dialog gave them, so that it shows them again as typed; twips round them.
    QMarginsF m_printMarginsMm;
};

CWinApp* AfxGetApp();
