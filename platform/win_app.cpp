#include "win_app.h"

#include "charformat.h"
#include "doc_template.h"
#include "frame.h"
#include "print_engine.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrinter>

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

namespace {
constexpr double kTwipsPerMm = TWIPS_PER_INCH / 25.4;
}

CWinApp::CWinApp(QString appName)
    : m_pszAppName(std::move(appName)), m_printMarginsMm(QMarginsF(PRINT_MARGINS_TWIPS) / kTwipsPerMm) {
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

QMargins CWinApp::GetPrintMargins() const {
    const QMarginsF twips = m_printMarginsMm * kTwipsPerMm;
    return QMargins(qRound(twips.left()), qRound(twips.top()), qRound(twips.right()), qRound(twips.bottom()));
}

QPrinter& CWinApp::GetPrinter() {
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

void CWinApp::OnFilePrintSetup() {
    QPrinter& printer = GetPrinter();
    // The dialog shows and edits the printer's page margins, but the sheets are laid out within the
    // margins kept here. The printer's own go back to what they were, so that its printable area, and
    // what a printed file records of it, stay as they were without a Page Setup.
    const QPageLayout before = printer.pageLayout();
    printer.setPageMargins(m_printMarginsMm, QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, m_pMainWnd);
    if (dialog.exec() == QDialog::Accepted)
        m_printMarginsMm = printer.pageLayout().margins(QPageLayout::Millimeter);
    QPageLayout after = printer.pageLayout();
    after.setUnits(before.units());
    after.setMargins(before.margins());
    printer.setPageLayout(after);
}
