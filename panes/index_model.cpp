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

void CIndexModel::Forget() {
    m_kind = Kind::None;
    m_pPages = nullptr;
    m_nPages = 0;
    m_headings = CShownHeadings();
    std::vector<uint32_t>().swap(m_arHeading);
    std::vector<int32_t>().swap(m_arParentSlot);
    std::vector<uint32_t>().swap(m_arChildStart);
    m_nRoots = 0;
    m_nMarkSlot = -1;
}

void CIndexModel::FillPages(const CRfcDocument& doc) {
    beginResetModel();
    Forget();
    m_kind = Kind::Pages;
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
    const std::vector<int> parents = headings.Parents();

    // The children of each heading in text order, gathered by a counting pass; entry 0 stands for
    // the root, entry h + 1 for heading h.
    std::vector<uint32_t> start(n + 2, 0);
    for (std::size_t h = 0; h < n; ++h)
        ++start[static_cast<std::size_t>(parents[h] + 1) + 1];
    for (std::size_t k = 1; k < start.size(); ++k)
        start[k] += start[k - 1];
    std::vector<uint32_t> children(n);
    {
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (std::size_t h = 0; h < n; ++h)
            children[next[static_cast<std::size_t>(parents[h] + 1)]++] = static_cast<uint32_t>(h);
    }

    // Breadth first: the roots, then the children of each slot in turn, so that every run of
    // children follows the runs of the slots before their parent.
    m_arHeading.resize(n);
    m_arParentSlot.resize(n);
    m_arChildStart.resize(n + 1);
    std::size_t filled = 0;
    for (uint32_t k = start[0]; k < start[1]; ++k) {
        m_arHeading[filled] = children[k];
        m_arParentSlot[filled] = -1;
        ++filled;
    }
    m_nRoots = static_cast<int>(filled);
    for (std::size_t slot = 0; slot < n; ++slot) {
        m_arChildStart[slot] = static_cast<uint32_t>(filled);
        const std::size_t h = m_arHeading[slot];
        for (uint32_t k = start[h + 1]; k < start[h + 2]; ++k) {
            m_arHeading[filled] = children[k];
            m_arParentSlot[filled] = static_cast<int32_t>(slot);
            ++filled;
        }
    }
    m_arChildStart[n] = static_cast<uint32_t>(filled);
    endResetModel();
}

int CIndexModel::SlotOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this)
        return -1;
    return static_cast<int>(index.internalId());
}

QModelIndex CIndexModel::IndexOfSlot(int slot) const {
    if (slot < 0)
        return {};
    if (m_kind == Kind::Pages)
        return slot < m_nPages ? createIndex(slot, 0, quintptr(slot)) : QModelIndex();
    if (m_kind != Kind::Sections || static_cast<std::size_t>(slot) >= m_arHeading.size())
        return {};
    const int32_t parent = m_arParentSlot[static_cast<std::size_t>(slot)];
    const uint32_t runStart = parent < 0 ? 0 : m_arChildStart[static_cast<std::size_t>(parent)];
    return createIndex(slot - static_cast<int>(runStart), 0, quintptr(slot));
}

QModelIndex CIndexModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0)
        return {};
    if (m_kind == Kind::Pages)
        return !parent.isValid() && row < m_nPages ? createIndex(row, 0, quintptr(row)) : QModelIndex();
    if (m_kind != Kind::Sections || row >= rowCount(parent))
        return {};
    const int parentSlot = SlotOf(parent);
    const uint32_t runStart = parentSlot < 0 ? 0 : m_arChildStart[static_cast<std::size_t>(parentSlot)];
    return createIndex(row, 0, quintptr(runStart + static_cast<uint32_t>(row)));
}

QModelIndex CIndexModel::parent(const QModelIndex& child) const {
    const int slot = SlotOf(child);
    if (m_kind != Kind::Sections || slot < 0)
        return {};
    return IndexOfSlot(m_arParentSlot[static_cast<std::size_t>(slot)]);
}

int CIndexModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    switch (m_kind) {
    case Kind::Pages:
        return parent.isValid() ? 0 : m_nPages;
    case Kind::Sections: {
        const int slot = SlotOf(parent);
        if (slot < 0)
            return m_nRoots;
        const auto s = static_cast<std::size_t>(slot);
        return static_cast<int>(m_arChildStart[s + 1] - m_arChildStart[s]);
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
    if (m_kind == Kind::Pages)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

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
    const auto end = lines.begin() + static_cast<std::ptrdiff_t>(m_arHeading.size());
    const auto it = std::lower_bound(lines.begin(), end, nLine);
    if (it == end || *it != nLine)
        return {};
    const auto heading = static_cast<uint32_t>(it - lines.begin());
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
    return DecodeLabel(heading.data() + first, heading.size() - first,
                       m_bUtf8 ? TextCodec::Utf8 : TextCodec::Windows1252);
}

QVariant CIndexModel::data(const QModelIndex& index, int role) const {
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
