// The library's part of the main window: the index kept up to date in the background, File >
// "Search Library..." and its pane, and the Related pane that follows the RFC in front. Both panes
// dock on the main window's right, apart from the document windows' own index columns on their
// left: they belong to the library, not to one window, and a reader who tiles windows keeps one of
// each. Documents open through the same path as references do, so a missing one is downloaded.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class CDocument;
class CLibraryIndexer;
class CLibrarySearchBar;
class CMDIFrameWnd;
class CRelatedBar;
class CRfcFetcher;

class CLibraryPanes : public QObject {
public:
    // The database beside the user's rfc/ folder; the folders of the library as the fetcher finds them.
    CLibraryPanes(CMDIFrameWnd* frame, CRfcFetcher* fetcher);
    ~CLibraryPanes() override;

    // The first update, once the window is up; it costs nothing when no library folder exists.
    void StartIndexing();
    void OnSearchLibrary();
    void OnViewRelated();
    bool IsRelatedVisible() const;

    CLibraryIndexer* Indexer() const { return m_pIndexer.get(); }
    // Null until first shown.
    CLibrarySearchBar* SearchBar() const;
    CRelatedBar* RelatedBar() const;

    // "library.sqlite" beside the user's rfc/ folder.
    static QString DatabasePath();
    // "RFC8446" or a draft's name for an open document; empty for any other file.
    static QString DocumentName(const CDocument* doc);
    // Opens a hit: the document at the section, with the words marked as Find marks its matches.
    void OpenHit(const QString& document, const QString& anchor, const QStringList& words);

private:
    void FollowActiveDocument();
    void OnMessage(const QString& text, bool isFault);

    CMDIFrameWnd* m_pFrame;
    CRfcFetcher* m_pFetcher;
    std::unique_ptr<CLibraryIndexer> m_pIndexer;
    QPointer<CLibrarySearchBar> m_pSearchBar;
    QPointer<CRelatedBar> m_pRelatedBar;
};

// The one way the library's panes open a document by name: the application's opener, which takes
// it from the library or downloads it.
bool OpenLibraryDocument(const QString& name, const QString& anchor);
