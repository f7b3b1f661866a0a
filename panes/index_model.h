// The rows of an index tree, read from the document's own arrays: the page list of the original
// text, or the headings of one text, nested as their reading nests them (the section scan's by the
// levels of their numbers, the full contents' by number prefixes). A row costs the model a few
// bytes; labels are decoded only for the rows a tree shows.
#pragma once

#include "rfc_document.h"
#include "shown_headings.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <cstdint>
#include <vector>

class CIndexModel : public QAbstractItemModel {
public:
    enum Role {
        LineRole = Qt::UserRole, // the row's line, as a uint
        MarkRole,                // true on the one marked row
        FlaggedRole,             // true on the rows whose sections have errata
    };

    explicit CIndexModel(QObject* parent = nullptr);
    ~CIndexModel() override;

    // The pages of the document's original text. The document must outlive the rows: Clear() or
    // another fill before it goes.
    void FillPages(const CRfcDocument& doc);
    // The section headings of one text, nested; labels decode as the document's texts do.
    void FillSections(const CRfcDocument& doc, DisplayMode mode);
    // The headings of one text in either reading; the arrays behind them must outlive the rows.
    void FillSections(const CShownHeadings& headings, bool bUtf8);
    void Clear();
    void SetIcon(const QIcon& icon) {
        m_icon = icon;
        m_flaggedIcon = QIcon();
    }
    // The rows that start at these lines are flagged (an icon with a dot, a line of the tooltip):
    // sections that have errata. The lines stay flagged when the rows are filled again.
    void SetFlaggedLines(std::vector<uint32_t> lines);
    bool IsFlagged(const QModelIndex& index) const;

    uint32_t LineOf(const QModelIndex& index) const;
    // The row that starts at the line, or an invalid index when none does.
    QModelIndex IndexOfLine(uint32_t nLine) const;
    // The label as the tree holds it (a heading keeps its line end).
    QString Label(const QModelIndex& index) const;

    // One row may be marked (bold, MarkRole true); an invalid index marks none.
    void SetMark(const QModelIndex& index);
    QModelIndex Mark() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    enum class Kind { None, Pages, Sections };

    // Back to no rows, without telling the views.
    void Forget();
    // A row's place in the slot order (see m_arHeading); -1 for none.
    int SlotOf(const QModelIndex& index) const;
    QModelIndex IndexOfSlot(int slot) const;
    // The slot whose children's run holds the slot; -1 for a root.
    int ParentSlot(int slot) const;
    // Where the run of the slot's children ends.
    int RunEnd(int slot) const;

    Kind m_kind = Kind::None;
    // Pages: the page breaks and how many of them start a page.
    const CPageIndex* m_pPages = nullptr;
    int m_nPages = 0;
    // Sections, in breadth-first slots so that a row's children are one run: the heading of each
    // slot and where its children's run begins, which never decreases from slot to slot (a run
    // ends where the next begins, the last at the end). The roots are the first run. A slot's
    // parent is found among the run starts, not kept: eight bytes a row in all.
    CShownHeadings m_headings;
    bool m_bUtf8 = true;
    std::vector<uint32_t> m_arHeading;
    std::vector<int32_t> m_arChildStart;
    int m_nRoots = 0;
    int m_nMarkSlot = -1;
    QIcon m_icon;
    mutable QIcon m_flaggedIcon;     // made on first use
    std::vector<uint32_t> m_flagged; // sorted
    const QIcon& FlaggedIcon() const;
};
