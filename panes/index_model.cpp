/*
 * Serves the index trees from flat arrays instead of a node for each row. A row is known by its
 * slot, which travels in the internal id of its QModelIndex: for pages the slot is the page
 * counted from 0, for sections a place in a breadth-first order of the headings. A fill builds
 * that order, and parents, children and rows are then worked out from where each slot's run of
 * children begins. Flags are kept by line and outlast a fill, while the mark is kept by slot and
 * is dropped with the old rows.
 */
#include "index_model.h"

#include "plain_text.h"
#include "text_decode.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <optional>
#include <string>

CIndexModel::CIndexModel(QObject* parent) : QAbstractItemModel(parent) {}
CIndexModel::~CIndexModel() = default;

void CIndexModel::Clear() {
    beginResetModel();
    Forget();
    endResetModel();
}

// Runs between the begin and end of a model reset, as the slots of all earlier indexes lose their
// meaning here. Swapping with empty vectors gives their memory back, which clear() need not do.
void CIndexModel::Forget() {
    m_kind = Kind::None;
    m_pPages = nullptr;
    m_nPages = 0;
    m_headings = CShownHeadings();
    std::vector<uint32_t>().swap(m_arHeading);
    std::vector<int32_t>().swap(m_arChildStart);
    m_nRoots = 0;
    m_nMarkSlot = -1;
}

void CIndexModel::FillPages(const CRfcDocument& doc) {
    beginResetModel();
    Forget();
    m_kind = Kind::Pages;
    // Only a pointer is kept, so the document's page index must stay in place until the next fill
    // or Clear.
    m_pPages = &doc.PageIndex();
    m_nPages = static_cast<int>(std::min<std::size_t>(m_pPages->PageCount(), INT32_MAX));
    endResetModel();
}

void CIndexModel::FillSections(const CRfcDocument& doc, DisplayMode mode) {
    FillSections(doc.ShownHeadings(mode, ContentsReading::Sections), doc.IsUtf8());
}

void CIndexModel::FillSections(const CShownHeadings& headings, bool bUtf8) {
    beginResetModel();
    Forget();
    m_kind = Kind::Sections;
    m_bUtf8 = bUtf8;
    m_headings = headings;
    const std::size_t n = std::min<std::size_t>(headings.Size(), INT32_MAX - 1);
    // A tree of half a million headings is made of these arrays, so the fill works in as few of
    // them as it can: what the process has touched once stays resident after it is freed.
    std::vector<int32_t> parents = headings.Parents();
    parents.resize(n);
    // Each heading's depth; a parent always comes earlier in text order.
    std::vector<int32_t> scratch(n);
    int32_t maxDepth = 0;
    for (std::size_t h = 0; h < n; ++h) {
        const int32_t parent = parents[h];
        // A parent that is negative or does not come earlier makes the heading a root. This keeps
        // the depth lookup below on values already computed and rules out cycles.
        if (parent < 0 || static_cast<std::size_t>(parent) >= h)
            parents[h] = -1;
        scratch[h] = parents[h] < 0 ? 0 : scratch[static_cast<std::size_t>(parents[h])] + 1;
        maxDepth = std::max(maxDepth, scratch[h]);
    }

    // Breadth first, so that the children of each slot are one run after the runs of the slots
    // before it: the headings of one depth in text order are already grouped by their parents in
    // their parents' order, so a stable sort by depth is the whole ordering.
    std::vector<uint32_t> depthStart(static_cast<std::size_t>(maxDepth) + 2, 0);
    // Counted one place further on, so that the sums below turn the counts into the first slot of
    // each depth. For parents -1, 0, 0, -1, 3 the depths are 0, 1, 1, 0, 1 and depthStart becomes
    // 0, 2, 5.
    for (std::size_t h = 0; h < n; ++h)
        ++depthStart[static_cast<std::size_t>(scratch[h]) + 1];
    for (std::size_t d = 1; d < depthStart.size(); ++d)
        depthStart[d] += depthStart[d - 1];
    m_arHeading.resize(n);
    // Each heading takes the next slot of its depth, in text order. In the example the slots hold
    // headings 0, 3, 1, 2, 4.
    for (std::size_t h = 0; h < n; ++h)
        m_arHeading[depthStart[static_cast<std::size_t>(scratch[h])]++] = static_cast<uint32_t>(h);
    // The loop has moved each depth's start to its end, so the first entry is now the number of
    // roots, 2 in the example.
    m_nRoots = static_cast<int>(depthStart[0]);

    // The children of each heading, counted; then where each slot's run begins, written over the
    // parents, which are read no more.
    std::fill(scratch.begin(), scratch.end(), 0);
    for (std::size_t h = 0; h < n; ++h)
        if (parents[h] >= 0)
            ++scratch[static_cast<std::size_t>(parents[h])];
    // The roots fill the first slots, so the first run of children begins right after them.
    int32_t next = m_nRoots;
    // A slot without children gets an empty run that begins where the next one does. The example
    // gives 2, 4, 5, 5, 5: slot 0 owns slots 2 and 3, slot 1 owns slot 4, and the rest own none.
    for (std::size_t slot = 0; slot < n; ++slot) {
        parents[slot] = next;
        next += scratch[m_arHeading[slot]];
    }
    m_arChildStart = std::move(parents);
    endResetModel();
}

// Gives -1 for an invalid index and for one of another model; callers take -1 as no row, or as the
// root above all rows.
int CIndexModel::SlotOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return -1;
    return static_cast<int>(index.internalId());
}

int CIndexModel::ParentSlot(int slot) const {
    if (slot < m_nRoots)
        return -1;
    // The runs follow their parents' order, so the parent is the last slot whose run starts at or
    // before this one.
    const auto it = std::upper_bound(m_arChildStart.begin(), m_arChildStart.end(), slot);
    return static_cast<int>(it - m_arChildStart.begin()) - 1;
}

int CIndexModel::RunEnd(int slot) const {
    const auto next = static_cast<std::size_t>(slot) + 1;
    // The last slot has no next run, so its own ends with the array.
    return next < m_arChildStart.size() ? m_arChildStart[next] : static_cast<int>(m_arHeading.size());
}

QModelIndex CIndexModel::IndexOfSlot(int slot) const {
    if (slot < 0)
        return {};
    if (m_kind == Kind::Pages)
        return slot < m_nPages ? createIndex(slot, 0, quintptr(slot)) : QModelIndex();
    if (m_kind != Kind::Sections || static_cast<std::size_t>(slot) >= m_arHeading.size())
        return {};
    // The row is the distance from the start of the parent's run: slot 3 in a run that begins at 2
    // is row 1. Roots count from slot 0.
    const int parent = ParentSlot(slot);
    const int runStart = parent < 0 ? 0 : m_arChildStart[static_cast<std::size_t>(parent)];
    return createIndex(slot - runStart, 0, quintptr(slot));
}

QModelIndex CIndexModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0)
        return {};
    if (m_kind == Kind::Pages)
        return !parent.isValid() && row < m_nPages ? createIndex(row, 0, quintptr(row)) : QModelIndex();
    // The row is checked against the parent's count first, so the sum below stays inside the
    // parent's run.
    if (m_kind != Kind::Sections || row >= rowCount(parent))
        return {};
    const int parentSlot = SlotOf(parent);
    const int runStart = parentSlot < 0 ? 0 : m_arChildStart[static_cast<std::size_t>(parentSlot)];
    return createIndex(row, 0, quintptr(runStart + row));
}

QModelIndex CIndexModel::parent(const QModelIndex& child) const {
    const int slot = SlotOf(child);
    if (m_kind != Kind::Sections || slot < 0)
        return {};
    return IndexOfSlot(ParentSlot(slot));
}

int CIndexModel::rowCount(const QModelIndex& parent) const {
    // Only the first column has children, as Qt's tree models have it.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    switch (m_kind) {
    case Kind::Pages:
        return parent.isValid() ? 0 : m_nPages;
    case Kind::Sections: {
        const int slot = SlotOf(parent);
        if (slot < 0)
            return m_nRoots;
        return RunEnd(slot) - m_arChildStart[static_cast<std::size_t>(slot)];
    }
    case Kind::None:
        break;
    }
    return 0;
}

int CIndexModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CIndexModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

Qt::ItemFlags CIndexModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Pages are a flat list, and the flag spares the view from looking for children.
    if (m_kind == Kind::Pages)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

// Gives 0 when there is no row, which can also be a real line, so a caller that must tell them
// apart checks the index first.
uint32_t CIndexModel::LineOf(const QModelIndex& index) const {
    const int slot = SlotOf(index);
    if (slot < 0)
        return 0;
    if (m_kind == Kind::Pages)
        return m_pPages->StartLine(static_cast<std::size_t>(slot));
    if (m_kind == Kind::Sections)
        return m_headings.Line(m_arHeading[static_cast<std::size_t>(slot)]);
    return 0;
}

// Finds only a row that starts exactly at the line; a line inside a page or section gives an
// invalid index.
QModelIndex CIndexModel::IndexOfLine(uint32_t nLine) const {
    if (m_kind == Kind::Pages) {
        if (m_nPages == 0)
            return {};
        const std::optional<std::size_t> page = m_pPages->PageStartingAt(nLine);
        if (!page || *page >= static_cast<std::size_t>(m_nPages))
            return {};
        return IndexOfSlot(static_cast<int>(*page));
    }
    if (m_kind != Kind::Sections)
        return {};
    // Headings stand in text order, one to a line.
    const CDWordArray& lines = m_headings.Lines();
    // The search stops at the headings that have a slot, as the fill may have cut the list at its
    // limit.
    const auto end = lines.begin() + static_cast<std::ptrdiff_t>(m_arHeading.size());
    const auto it = std::lower_bound(lines.begin(), end, nLine);
    if (it == end || *it != nLine)
        return {};
    const auto heading = static_cast<uint32_t>(it - lines.begin());
    // Slots are ordered by depth, not by heading, so this step goes through them one by one. Every
    // heading below the end has a slot, so it is found.
    const auto slot = std::find(m_arHeading.begin(), m_arHeading.end(), heading);
    return IndexOfSlot(static_cast<int>(slot - m_arHeading.begin()));
}

QString CIndexModel::Label(const QModelIndex& index) const {
    const int slot = SlotOf(index);
    if (slot < 0)
        return {};
    if (m_kind == Kind::Pages)
        return QString::fromStdString(PageLabel(slot + 1));
    if (m_kind != Kind::Sections)
        return {};
    const std::string& heading = m_headings.Text(m_arHeading[static_cast<std::size_t>(slot)]);
    // An old RFC indents or centres its headings; the tree shows them from their first word, as it
    // shows the headings that start the line.
    const std::size_t first = std::min(heading.find_first_not_of(" \t"), heading.size());
    // For a heading of blanks alone the search finds nothing and first becomes the heading's size,
    // which leaves an empty label.
    return DecodeLabel(heading.data() + first, heading.size() - first,
                       m_bUtf8 ? TextCodec::Utf8 : TextCodec::Windows1252);
}

QVariant CIndexModel::data(const QModelIndex& index, int role) const {
    // Past this point the slot is at least 0, so no row can match the mark's -1 for none.
    if (SlotOf(index) < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Label(index);
    case Qt::ToolTipRole:
        return PlainToolTip(IsFlagged(index)
                                ? Label(index).trimmed() + QStringLiteral("\nThis section has errata.")
                                : Label(index).trimmed());
    case Qt::DecorationRole:
        return IsFlagged(index) ? FlaggedIcon() : m_icon;
    case FlaggedRole:
        return IsFlagged(index);
    case LineRole:
        return QVariant::fromValue<uint>(LineOf(index));
    case MarkRole:
        return SlotOf(index) == m_nMarkSlot;
    default:
        return {};
    }
}

void CIndexModel::SetFlaggedLines(std::vector<uint32_t> lines) {
    // Sorted and without duplicates, both for the binary search in IsFlagged and so that the same
    // set in another order counts as no change.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    if (lines == m_flagged)
        return;
    m_flagged = std::move(lines);
    // Rows are few beside the text; telling the tree that all may have changed costs one repaint.
    if (rowCount() > 0)
        emit layoutChanged();
}

bool CIndexModel::IsFlagged(const QModelIndex& index) const {
    return !m_flagged.empty() && std::binary_search(m_flagged.begin(), m_flagged.end(), LineOf(index));
}

// Drawn at the first flagged row and kept from then on. Without a base icon the dot stands on a
// transparent square.
const QIcon& CIndexModel::FlaggedIcon() const {
    if (m_flaggedIcon.isNull()) {
        QPixmap pixmap = m_icon.pixmap(16, 16);
        if (pixmap.isNull()) {
            pixmap = QPixmap(16, 16);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(QColor(200, 40, 40));
        // The dot sits in the lower right corner: it ends at 15.5, and half of the 1-pixel outline
        // takes it to the edge at 16.
        painter.drawEllipse(QRectF(8.5, 8.5, 7, 7));
        painter.end();
        m_flaggedIcon = QIcon(pixmap);
    }
    return m_flaggedIcon;
}

void CIndexModel::SetMark(const QModelIndex& index) {
    const int slot = SlotOf(index);
    if (slot == m_nMarkSlot)
        return;
    // Taken before the slot changes, so that both the row losing the mark and the one gaining it
    // are repainted. An invalid index clears the mark.
    const QModelIndex before = IndexOfSlot(m_nMarkSlot);
    m_nMarkSlot = slot;
    if (before.isValid())
        emit dataChanged(before, before, {MarkRole, Qt::FontRole});
    if (index.isValid())
        emit dataChanged(index, index, {MarkRole, Qt::FontRole});
}

QModelIndex CIndexModel::Mark() const {
    return IndexOfSlot(m_nMarkSlot);
}
