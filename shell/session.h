// What a session leaves for the next one, in the profile section "Session": the main window's
// geometry and state, the place the reader had reached in each document (the most recent few hundred),
// and, when the reader asks for it, the documents that were open at exit.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class CDocument;
class CMainFrame;
class CQuilletView;

class CSession {
public:
    static constexpr int MAX_POSITIONS = 300;

    struct Position {
        QString path; // canonical where the file exists
        int mode = 0; // the display mode the line counts in
        uint32_t line = 0;
    };

    // Reads the stored places and the reopen choice.
    void Load();

    // Places, newest first; a document remembered again moves to the front, the oldest go beyond the cap.
    // A new document at its top in the mode of the setting is not kept: it opens there anyway.
    void Remember(const QString& path, int mode, uint32_t line);
    std::optional<Position> Find(const QString& path) const;
    const std::vector<Position>& Positions() const { return m_positions; }
    void SavePositions() const;

    // The view's document and top line, remembered and stored.
    void RememberView(const CQuilletView* view);
    // Puts a newly opened document's first view back in the mode it was read in and at the line it
    // was left at.
    void RestoreView(CQuilletView* view) const;

    // The main window's geometry and toolbar state; false when none is stored.
    bool RestoreWindow(CMainFrame* frame) const;
    // The window as start-up shows it: at exit it is stored only when it has changed since.
    void NoteWindowShown(const CMainFrame* frame);
    // Everything at exit: the window, each open document's place, the documents when asked to.
    void SaveAtExit(CMainFrame* frame);

    bool GetReopenDocuments() const { return m_bReopen; }
    void SetReopenDocuments(bool bReopen);
    // The documents to reopen at start-up: those open at the last exit, when the reader asked for it.
    QStringList DocumentsToReopen() const;

    static QString Key(const QString& path);
    static QByteArray Serialize(const std::vector<Position>& positions);
    static std::vector<Position> Deserialize(const QByteArray& bytes);

private:
    std::vector<Position> m_positions;
    bool m_bReopen = false;
    QByteArray m_shownGeometry;
    QByteArray m_shownState;
    QRect m_shownNormal;
    bool m_bShownMaximized = false;
};
