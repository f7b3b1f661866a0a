// The errata marks of a view: a bar in the strip left of the lines that an erratum corrects, in the
// colour of its type, and a soft background behind them; their tooltip, the click or the context
// menu that opens them, and the steps from one to the next. The marks come from whoever knows the
// errata, already placed in both texts; the layer only shows those of the view's mode and never
// touches the text, so that printing and copying give the RFC as published.
#pragma once

#include "rfc_document.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CQuilletView;
class QContextMenuEvent;
class QHelpEvent;
class QMouseEvent;

// One erratum as the view marks it: its lines in each text, and what its tooltip says.
struct ErratumMark {
    uint64_t id = 0;
    bool bTechnical = false;
    uint32_t line[2] = {0, 0}; // by DisplayMode
    uint32_t lines[2] = {1, 1};
    QString toolTip;
    uint32_t Line(DisplayMode mode) const { return line[static_cast<int>(mode)]; }
    uint32_t Lines(DisplayMode mode) const { return lines[static_cast<int>(mode)]; }
};

class CErrataLayer {
public:
    explicit CErrataLayer(CQuilletView& view) : m_view(view) {}

    // The marks of the document's errata that are to be shown; none takes every mark away.
    void SetMarks(std::vector<ErratumMark> marks);
    const std::vector<ErratumMark>& Marks() const { return m_marks; }
    // The view shows another text or the same one in other colours: the marks of its mode follow.
    void TextChanged() { Apply(); }

    // Called with the ids of the errata that the reader asks to see.
    void SetOpenHandler(std::function<void(const std::vector<uint64_t>&)> handler) {
        m_open = std::move(handler);
    }
    void Open(const std::vector<uint64_t>& ids) const;

    // The errata whose lines hold a line of the view's text, in the order of the marks.
    std::vector<const ErratumMark*> MarksAtLine(uint32_t nLine) const;
    // The line of the view's text at a point of the viewport; none below the last line.
    std::optional<uint32_t> LineAtPoint(const QPoint& viewportPos) const;
    // The tooltip of the errata of a line: each one's text, one after the other; empty for none.
    QString ToolTipAtLine(uint32_t nLine) const;
    // The first line of the next (or previous) erratum after (before) the line, in the view's text.
    std::optional<uint32_t> StepFrom(uint32_t nLine, bool bForward) const;

    // The view's events. A click (a press and a release without a drag or a selection between) on a
    // marked line opens its errata. A press without an event (null) is one that opens nothing.
    bool ToolTipEvent(QHelpEvent* event);
    void MousePressed(QMouseEvent* event);
    void MouseMoved(QMouseEvent* event);
    void MouseReleased(QMouseEvent* event);
    // The context menu opens on the line under the pointer (or the caret's, from the keyboard).
    void ContextMenuOpens(QContextMenuEvent* event);
    void ContextMenuClosed() { m_contextLine.reset(); }
    // The errata that Show Erratum acts on: the context menu's line, else the caret's.
    std::vector<uint64_t> CommandErrata() const;

private:
    // Lays the bars and the backgrounds of the view's mode, in the configured colours.
    void Apply();
    std::vector<uint64_t> IdsAtLine(uint32_t nLine) const;

    CQuilletView& m_view;
    std::vector<ErratumMark> m_marks;
    std::function<void(const std::vector<uint64_t>&)> m_open;
    std::optional<uint32_t> m_pressedLine;
    QPoint m_pressPos;
    std::optional<uint32_t> m_contextLine;
};
