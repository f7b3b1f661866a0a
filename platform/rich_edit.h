// The rich edit control as the program uses it: a plain text edit without wrapping, addressed by
// line numbers and character positions that come only from the control itself.
#pragma once

#include "text_decode.h"

#include "charformat.h"
#include "document.h"
#include "print_engine.h"
#include "text_search.h"

#include <QList>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <utility>

class QMenu;
class QMimeData;
class QPrinter;
class CFindReplaceDialog;
struct FindState;

// Converts a character format to Qt, resolving a face that this machine lacks to a fixed-pitch
// one. Only the fields named in the mask apply.
QTextCharFormat ToQTextCharFormat(const CHARFORMAT& cf);
// The family that a face name shows in: itself when installed, else a fixed-pitch stand-in.
QString ResolveFontFamily(const QString& face);

class CRichEditCtrl {
public:
    explicit CRichEditCtrl(QPlainTextEdit* edit) : m_pEdit(edit) {}

    // Replaces all text with the document text's bytes (see DecodeDocumentText).
    void SetWindowText(const char* bytes, std::size_t length, TextCodec codec = TextCodec::Detect);
    // The range becomes the selection; 0, -1 selects everything.
    void SetSel(long nStart, long nEnd);
    void GetSel(long& nStart, long& nEnd) const;
    // Applies face, size, colour, bold and underline to the selection, as the mask says.
    void SetSelectionCharFormat(const CHARFORMAT& cf);
    // Position of a line's first character; -1 when the line does not exist.
    long LineIndex(long nLine) const;
    // Length of the line holding the position, line end excluded.
    long LineLength(long nPos) const;
    long GetFirstVisibleLine() const;
    // Scrolls without moving the selection; stops at the ends of the text.
    void LineScroll(long nLines);
    // The line of a position; -1: of the caret, or of the selection's start.
    long LineFromChar(long nPos) const;
    long GetLineCount() const;
    long GetTextLength() const;
    void SetReadOnly(bool bReadOnly);
    // FALSE suspends painting (and groups the edits); TRUE resumes and repaints once, unless the
    // viewport's updates were already off, which whoever turned them off turns on again.
    void SetRedraw(bool bRedraw);
    void SetNoWrap();
    // Formats set from now on show each colour through map (none: as given) and print in the colour
    // given, so that a dark page changes neither the settings nor the sheets.
    void SetScreenColorMap(std::function<COLORREF(COLORREF)> map) { m_screenColorMap = std::move(map); }

    QPlainTextEdit* Widget() const { return m_pEdit; }

private:
    // Setting a text and then formatting all of it is the usual start of a display update; while
    // painting is suspended the text waits until something needs the document, so that such a
    // format goes in with the text instead of being laid over two million characters afterwards.
    void Flush() const;
    void BeginEditBlock();

    QPlainTextEdit* m_pEdit;
    mutable QString m_strPendingText;
    mutable bool m_bTextPending = false;
    bool m_bSelectAllPending = false;
    QTextCharFormat m_pendingFormat;
    // The selection while painting is suspended, so that formatting scrolls nothing.
    QTextCursor m_selection;
    bool m_bRedrawOff = false;
    bool m_bUpdatesWereOn = true;
    bool m_bEditBlockOpen = false;
    std::function<COLORREF(COLORREF)> m_screenColorMap;
    QTextCharFormat ScreenFormat(const CHARFORMAT& cf) const;
};

// Kinds of marks laid over the text without changing its formats; each kind is set as a whole.
enum class HighlightLayer { References, FindMatches, Errata };

// A bar in the strip left of the text beside a run of lines (blocks of the control).
struct MarginMark {
    int nFirstBlock = 0;
    int nBlocks = 1;
    QColor color;
};

// The platform's rich text view: a view that is a plain text edit, with copy, select all, find,
// and the print commands.
class CRichEditView : public QPlainTextEdit, public CView {
public:
    explicit CRichEditView(QWidget* parent = nullptr);
    ~CRichEditView() override;

    QWidget* GetWidget() override { return this; }
    CRichEditCtrl& GetRichEditCtrl() { return m_ctrl; }

    // Print margins in twips from the edges of the paper, which OnPrint lays the sheets out within. The
    // print commands set them from Page Setup before they print.
    void SetMargins(int left, int top, int right, int bottom);
    QMargins GetMargins() const { return {m_nMargins[0], m_nMargins[1], m_nMargins[2], m_nMargins[3]}; }

    // The popup shown on a right click; the caller owns it. Null shows none.
    virtual QMenu* GetContextMenu();

    // Printing: the print dialog, then the job. Without the dialog for Print Direct.
    virtual bool OnPreparePrinting(QPrinter& printer);
    // Prints the whole text onto the printer's job; false when the job cannot be made.
    virtual bool OnPrint(QPrinter& printer);

    void OnEditCopy();
    void OnEditSelectAll();
    void OnEditFind();
    void OnEditReplace();
    void OnEditRepeat();
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    // No input method is offered the text while it is read-only.
    using QPlainTextEdit::inputMethodQuery;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // Replaces the marks of one layer; the control shows every layer's marks, the errata's beneath
    // the references' and those beneath the matches'.
    void SetHighlights(HighlightLayer layer, QList<QTextEdit::ExtraSelection> selections);
    const QList<QTextEdit::ExtraSelection>& Highlights(HighlightLayer layer) const {
        return m_highlights[static_cast<int>(layer)];
    }

    // Runs the search that the find dialog or Find Next asks for; tells the user when nothing is found.
    // What it finds is selected and every other match of the search in sight is highlighted at once;
    // the status bar says how many the whole text holds once they are counted, which the view does
    // after it has painted, a part of the text at each pass of the event loop.
    bool FindNext(const struct FindState& state);
    // Whether the matches of the last search are still being counted.
    bool IsCountingMatches() const { return m_countTimer.isActive(); }
    // Marks the words wherever they are in sight as Find marks its matches, until Escape or the next
    // search: the words that brought the reader here from elsewhere.
    void ShowFindHighlights(const QStringList& words, bool matchCase, bool wholeWord);
    // Takes the matches' highlights away, as Escape in the text does.
    void ClearFindHighlights();
    bool HasFindHighlights() const { return m_bFindHighlights; }
    // The soft background of the matches, which a dark page wants darker.
    void SetFindHighlightColor(const QColor& color);
    // "Match 12 of 61": which of the text's matches is selected.
    static QString MatchText(int ordinal, int count);
    // The selection's rectangle in screen coordinates, as much of it as is in sight; empty when none is.
    QRect SelectionOnScreen() const;

    // The bars of the strip left of the text. The strip takes room only while there are bars, so
    // that a text without them is laid out as before; neither bars nor strip are printed or copied.
    void SetMarginMarks(QList<MarginMark> marks);
    const QList<MarginMark>& MarginMarks() const { return m_marginMarks; }
    QWidget* MarginWidget() const { return m_pMargin; }
    // The block of the text beside a point of the strip, -1 below the last.
    int BlockAtMargin(const QPoint& marginPos) const;
    static constexpr int kMarginWidth = 7;
    // Where a block of the text stands in the viewport.
    QRectF BlockBox(const QTextBlock& block) const {
        return blockBoundingGeometry(block).translated(contentOffset());
    }
    // Lines longer than this are read only around the part in sight: Qt lays out and paints such a
    // line whole, and what follows the sight (marks of matches and references) need not walk it too.
    static constexpr int kLongLine = 4096;
    // The part of a line that the marks of the sight read, as positions within the block, [from, to):
    // the whole line when it is no longer than kLongLine, else the characters in sight widened by
    // margin on each side, so that a mark crossing an edge of the sight is still found whole.
    std::pair<int, int> SpanInSight(const QTextBlock& block, int margin) const;
    // The characters of a block from one position within it to another.
    static QString BlockSlice(const QTextBlock& block, int from, int to);

protected:
    // The first line in sight has changed: by the scroll bar, the wheel, a key, LineScroll or bringing
    // the caret into sight. It runs once per move, when the move is over, so the top line it reads is
    // the one reached; a move that leaves the top line where it was does not call it. What follows the
    // lines in sight hangs here.
    virtual void OnViewportScrolled();
    // A click on the strip beside a block, and the tooltip shown there (empty: none).
    virtual void OnMarginClicked(int /*nBlock*/) {}
    virtual QString MarginToolTip(int /*nBlock*/) const { return QString(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnUpdateNeedText(CCmdUI* pCmdUI);
    void OnUpdateEditRepeat(CCmdUI* pCmdUI);

private:
    CRichEditCtrl m_ctrl;
    // left, top, right, bottom in twips
    int m_nMargins[4] = {PRINT_MARGIN_TWIPS, PRINT_MARGIN_TWIPS, PRINT_MARGIN_TWIPS, PRINT_MARGIN_TWIPS};
    QList<QTextEdit::ExtraSelection> m_highlights[3];
    QList<MarginMark> m_marginMarks;
    QWidget* m_pMargin = nullptr;
    void PaintMargin();
    void PlaceMargin();
    int m_nScrolledTopBlock = -1; // the first line in sight at the last OnViewportScrolled
    int m_nKeyDepth = 0;          // inside the plain text edit's handling of a key
    int m_nLaidOutWidth = 0;      // the viewport's width when the lines were last laid out for one
    void NoteViewportScroll();

    // Marks the matches of the lines in sight only, so that scrolling costs the same on any text; run
    // once the events in hand are done, after a scroll, a resize or a change of the text.
    void RequestFindHighlights();
    void UpdateFindHighlights();
    FindState m_highlightSearch;
    QStringList m_highlightWords; // what the highlights mark: the search text, or words given
    bool m_bFindHighlights = false;
    bool m_bHighlightsPending = false;
    QColor m_findHighlightColor{255, 232, 128};
    // Where the matches of the last search counted start, valid while the text has not changed since.
    QList<int> m_countedStarts;
    FindState m_countedSearch;
    bool m_bMatchesCounted = false;
    quint64 m_nTextChanges = 0;
    quint64 m_nCountedAtChange = 0;
    // The count under way: the search, the text's change it began at, how far it has come, what it found.
    static constexpr qsizetype kCountStep = 1 << 18;
    QTimer m_countTimer;
    FindState m_countingSearch;
    quint64 m_nCountingAtChange = 0;
    qsizetype m_nCountNext = 0;
    QList<int> m_countingStarts;
    // The match the status bar's count is for, and the note said before it.
    int m_nCountFor = 0;
    QString m_strCountNote;
    void CountMatchesStep();
    void ShowMatchCount();
    static bool SameSearch(const FindState& a, const FindState& b);
};
