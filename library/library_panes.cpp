/*
 * Joins the background indexer, the two library panes and the application's document opener. The
 * constructor only wires signals; indexing begins with StartIndexing and runs again after a saved
 * download. Both panes are built on first request and held by QPointer, so code that uses them
 * checks for null first. A search hit goes through OpenHit, which opens the document and then
 * marks the words in the window in front, while the Related pane opens documents directly.
 * FollowActiveDocument tells the Related pane which document that front window holds.
 */
#include "library_panes.h"

#include "document.h"
#include "frame.h"
#include "library_indexer.h"
#include "library_names.h"
#include "library_search_bar.h"
#include "message_box.h"
#include "quillet_view.h"
#include "related_bar.h"
#include "rfc_fetcher.h"
#include "rfc_library.h"
#include "win_app.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QStatusBar>

#include <algorithm>

namespace {

constexpr int kSearchBarId = 0xE870;
constexpr int kRelatedBarId = 0xE871;
constexpr int kPaneWidth = 360;

bool AnyFolderExists(const QStringList& folders) {
    for (const QString& folder : folders)
        if (QFileInfo(folder).isDir())
            return true;
    return false;
}

} // namespace

// Fills in either the draft name or the number of the target, never both. False means that there
// is no application object, that the name is not one of a document, or that the opener itself said
// no.
bool OpenLibraryDocument(const QString& name, const QString& anchor) {
    CWinApp* app = AfxGetApp();
    const QString normal = CRfcLibrary::Normalise(name);
    if (app == nullptr || normal.isEmpty())
        return false;
    CNamedDocument target;
    if (CRfcLibrary::IsDraft(normal))
        target.strDraft = normal;
    else
        target.nRfc = CRfcLibrary::Number(normal);
    target.strAnchor = anchor;
    return app->OpenDocumentByName(target, nullptr);
}

// The indexer is given a function for the folders rather than a list, so the folders can be looked
// up afresh when it calls.
CLibraryPanes::CLibraryPanes(CMDIFrameWnd* frame, CRfcFetcher* fetcher)
    : m_pFrame(frame), m_pFetcher(fetcher),
      m_pIndexer(std::make_unique<CLibraryIndexer>(DatabasePath(), [] { return CRfcLibrary::Folders(); })) {
    m_pIndexer->SetStatusBar(frame->statusBar());
    connect(m_pIndexer.get(), &CLibraryIndexer::message, this, &CLibraryPanes::OnMessage);
    if (m_pFetcher != nullptr)
        // A download brings an RFC (or the RFC index) into the library: the index reads it.
        connect(m_pFetcher, &CRfcFetcher::downloadEnded, this, [this](CRfcDownload::Result result) {
            if (result == CRfcDownload::Result::Saved)
                m_pIndexer->Update();
        });
    connect(frame->GetMDIClient(), &QMdiArea::subWindowActivated, this, [this] { FollowActiveDocument(); });
}

// Defined here because unique_ptr needs the full CLibraryIndexer type to delete it, and the header
// only declares that class.
CLibraryPanes::~CLibraryPanes() = default;

CLibrarySearchBar* CLibraryPanes::SearchBar() const {
    return m_pSearchBar;
}

CRelatedBar* CLibraryPanes::RelatedBar() const {
    return m_pRelatedBar;
}

QString CLibraryPanes::DatabasePath() {
    // absolutePath leaves off the last part of the path, so for .../Scrivolo/rfc the database is
    // .../Scrivolo/library.sqlite. The folder need not exist for this.
    const QFileInfo folder(CRfcLibrary::UserFolder());
    return QDir(folder.absolutePath()).filePath(QStringLiteral("library.sqlite"));
}

QString CLibraryPanes::DocumentName(const CDocument* doc) {
    if (doc == nullptr)
        return {};
    if (const unsigned number = CRfcFetcher::NumberOfDocument(doc); number > 0)
        return QStringLiteral("RFC%1").arg(number);
    // The file name is a second way for drafts alone. A file named like an RFC but without a
    // number from the fetcher still gives an empty name.
    const std::string name =
        DocumentNameOfFile(QFileInfo(doc->GetPathName()).fileName().toLower().toStdString());
    return CRfcLibrary::IsDraft(QString::fromStdString(name)) ? QString::fromStdString(name) : QString();
}

void CLibraryPanes::StartIndexing() {
    // An existing database is reason enough to update, even when all the folders are gone.
    if (AnyFolderExists(CRfcLibrary::Folders()) || QFileInfo::exists(DatabasePath()))
        m_pIndexer->Update();
}

void CLibraryPanes::OnSearchLibrary() {
    // The QPointer turns null if the pane is ever destroyed, and the next call then builds a new
    // one. A pane that was merely closed is shown again with its text and hits.
    if (!m_pSearchBar) {
        m_pSearchBar = new CLibrarySearchBar(
            m_pIndexer.get(), [this](const QString& document, const QString& anchor,
                                     const QStringList& words) { OpenHit(document, anchor, words); });
        m_pSearchBar->Create(QStringLiteral("Search Library"), m_pFrame, kSearchBarId);
        m_pFrame->addDockWidget(Qt::RightDockWidgetArea, m_pSearchBar);
        m_pFrame->resizeDocks({m_pSearchBar.data()}, {kPaneWidth}, Qt::Horizontal);
    }
    m_pSearchBar->Activate();
}

void CLibraryPanes::OnViewRelated() {
    if (m_pRelatedBar) {
        // isHidden tells whether the pane itself was hidden, whatever the state of the main
        // window, so the toggle does not depend on the window being on screen.
        m_pRelatedBar->setVisible(m_pRelatedBar->isHidden());
        FollowActiveDocument();
        return;
    }
    m_pRelatedBar = new CRelatedBar(
        m_pIndexer.get(), [](const QString& document) { OpenLibraryDocument(document, QString()); });
    m_pRelatedBar->Create(QStringLiteral("Related"), m_pFrame, kRelatedBarId);
    // A floating search pane has no place in the dock area to split, so the Related pane then gets
    // its own place on the right.
    if (m_pSearchBar && !m_pSearchBar->isFloating()) {
        m_pFrame->splitDockWidget(m_pSearchBar, m_pRelatedBar, Qt::Vertical);
        // Each pane gets half of the search pane's height but asks for at least 120: a height of
        // 500 gives 250, one of 200 gives 120.
        const int half = std::max(m_pSearchBar->height() / 2, 120);
        m_pFrame->resizeDocks({m_pSearchBar.data(), m_pRelatedBar.data()}, {half, half}, Qt::Vertical);
    } else
        m_pFrame->addDockWidget(Qt::RightDockWidgetArea, m_pRelatedBar);
    m_pFrame->resizeDocks({m_pRelatedBar.data()}, {kPaneWidth}, Qt::Horizontal);
    m_pRelatedBar->show();
    FollowActiveDocument();
}

bool CLibraryPanes::IsRelatedVisible() const {
    return m_pRelatedBar && !m_pRelatedBar->isHidden();
}

void CLibraryPanes::FollowActiveDocument() {
    if (!m_pRelatedBar)
        return;
    CMDIChildWnd* child = m_pFrame->MDIGetActive();
    // With no window in front the name is empty, as it is for a file that is neither an RFC nor a
    // draft.
    m_pRelatedBar->SetDocument(child != nullptr ? DocumentName(child->GetDocument()) : QString());
}

void CLibraryPanes::OpenHit(const QString& document, const QString& anchor, const QStringList& words) {
    if (!OpenLibraryDocument(document, anchor))
        return;
    // A successful open does not prove that the document is in front yet. The name comparison
    // below keeps the marks out of another document that happens to be active.
    CMDIChildWnd* child = m_pFrame->MDIGetActive();
    auto* view = child != nullptr ? dynamic_cast<CQuilletView*>(child->GetActiveView()) : nullptr;
    // The document may still be on its way from the server; then it opens without the marks.
    if (view == nullptr || DocumentName(child->GetDocument()) != CRfcLibrary::Normalise(document))
        return;
    view->ShowFindHighlights(words, false, true);
    view->setFocus(Qt::OtherFocusReason);
}

void CLibraryPanes::OnMessage(const QString& text, bool isFault) {
    // A database moved aside or left alone is said once, in a box; another copy writing is a state,
    // said in the status bar and kept in the search pane's details.
    if (isFault)
        AfxMessageBox(text, QMessageBox::Information);
    else if (QStatusBar* bar = m_pFrame->statusBar())
        bar->showMessage(text, 8000);
}
