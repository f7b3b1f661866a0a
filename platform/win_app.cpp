#include "win_app.h"

#include "doc_template.h"
#include "frame.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrinter>

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

CWinApp::CWinApp(QString appName) : m_pszAppName(std::move(appName)) {
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (g_pApp == this)
        g_pApp = nullptr;
}

void CWinApp::AddDocTemplate(CMultiDocTemplate* pTemplate) {
    m_pDocTemplate.reset(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const CNativePath& path) {
    if (!m_pDocTemplate || m_pMainWnd == nullptr)
        return nullptr;
    return m_pDocTemplate->OpenDocumentFile(path, m_pMainWnd);
}

void CWinApp::OnFileNew() {
    // Documents exist only for opened files: there is no empty document to make.
}

void CWinApp::OnFileOpen() {
    const QString path = QFileDialog::getOpenFileName(m_pMainWnd, QStringLiteral("Open"), QString(),
                                                      QStringLiteral("All Files (*)"));
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

QPrinter& CWinApp::GetPrinter() {
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

void CWinApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(&GetPrinter(), m_pMainWnd);
    dialog.exec();
}
