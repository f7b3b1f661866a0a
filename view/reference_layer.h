// The live references of a view: those of the lines in sight found and underlined as the view
// scrolls, the one under the pointer or the caret, its pointing hand and tooltip, and following it.
// The view owns the layer and hands it the events it needs; the layer only reads the view's text.
#pragma once

#include "reference_finder.h"

#include <QPoint>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CQuilletView;
class QContextMenuEvent;
class QHelpEvent;
class QMouseEvent;
class QTextBlock;

// A reference of the shown text, in the control's character positions.
struct CViewReference : ReferenceTarget {
    int nStart = 0;
    int nLength = 0;
};

class CReferenceLayer {
public:
    explicit CReferenceLayer(CQuilletView& view);

    // The text is new (or laid out again): no reference is known until the lines in sight are read.
    void TextChanged();
    // Other lines came into sight: they are read once the scrolling settles.
    void SightChanged() { m_timer.start(); }
    // The lines in sight are read and underlined now rather than once the events in hand are done, so
    // that the next paint already shows them.
    void MarkSightNow() {
        m_timer.stop();
        UpdateReferenceMarks();
    }

    // The reference whose characters hold the position, if any.
    std::optional<CViewReference> ReferenceAt(int nPos) const;
    // The reference under a point of the viewport, if the point is over one of its characters.
    std::optional<CViewReference> ReferenceAtPoint(const QPoint& viewportPos) const;
    // References of the visible lines, as last underlined.
    const std::vector<CViewReference>& VisibleReferences() const { return m_visibleRefs; }

    // Follows a reference: a place of this text becomes a recorded jump, another document opens.
    // A target that is not there is said in the status bar, and nothing changes. Taken by value: the
    // jump scrolls, and a scroll underlines the lines in sight again, which replaces the references
    // of VisibleReferences() that a caller may have passed.
    void FollowReference(CViewReference ref);
    // A section ("7.2") or appendix ("A.1") of this text, as a recorded jump; false when absent.
    bool JumpToSection(const std::string& number);
    // The reference as the reader would say it: "Section 7.2", "RFC 9110, Appendix A", "[HTTP]".
    static QString DescribeReference(const CViewReference& ref);
    // What the tooltip over a reference says: a place of this text with its heading ("Section 4.2.7
    // — Hello Retry Request"), another RFC with its title when the program knows it.
    QString ToolTipText(const CViewReference& ref) const;

    // The view's events, which the view passes on before (press, move) or after (release) its own
    // handling. A press on a reference follows it at the release unless the mouse moved in between
    // (a drag selects).
    bool ToolTipEvent(QHelpEvent* event);
    void MousePressed(QMouseEvent* event);
    void MouseMoved(QMouseEvent* event);
    void MouseReleased(QMouseEvent* event);
    // The context menu opens on the reference under the pointer (or the caret, from the keyboard)
    // and forgets it when it closes.
    void ContextMenuOpens(QContextMenuEvent* event);
    void ContextMenuClosed() { m_contextRef.reset(); }
    bool HasContextReference() const { return m_contextRef.has_value(); }
    // The reference that Follow Reference acts on: the menu's, else the caret's.
    std::optional<CViewReference> CommandReference() const;

    // The characters of the text the layer has read so far, counted as it reads them: what a scroll
    // or a caret move costs it, which on a long line stays near the part in sight.
    std::size_t CharactersRead() const { return m_nCharactersRead; }

    // How far beyond the sight a long line is read: longer than any reference that crosses an edge.
    static constexpr int kLongLineMargin = 2048;
    // How far beyond the sight a long line's references are underlined: the glyphs cut by its edges.
    static constexpr int kMarkedMargin = 8;

private:
    // The part of a block to read, as positions within it, [from, to).
    using BlockPart = std::function<std::pair<int, int>(const QTextBlock&)>;
    // Finds the references of the lines from one block to another (both included), of each the part
    // given (all of it without one).
    std::vector<CViewReference> ReferencesOfBlocks(int nFirstBlock, int nLastBlock,
                                                   const BlockPart& part = {}) const;
    // Underlines the references of the lines in sight; runs once the scrolling or the text settles.
    void UpdateReferenceMarks();
    // The line of a section's or appendix's heading in the shown text.
    std::optional<uint32_t> HeadingLine(const ReferenceAnchor& anchor) const;

    CQuilletView& m_view;
    std::vector<CViewReference> m_visibleRefs;
    int m_nVisibleFirstBlock = -1;
    int m_nVisibleLastBlock = -1;
    // The part of each long line in sight that the references in sight were found in.
    struct ReadSpan {
        int nBlock;
        int nFrom;
        int nTo;
    };
    std::vector<ReadSpan> m_visibleSpans;
    // The part of each long line in sight whose references are underlined.
    std::vector<ReadSpan> m_markedSpans;
    mutable std::size_t m_nCharactersRead = 0;
    QTimer m_timer;
    std::optional<CViewReference> m_pressedRef;
    QPoint m_pressPos;
    bool m_bOverReference = false;
    std::optional<CViewReference> m_contextRef;
};
