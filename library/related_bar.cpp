/*
 * Shows how one document relates to others as a tree and passes the name of a clicked entry to a
 * callback. OnCreate builds the heading and tree, so it must run before a document is set. A
 * changed name or the indexer's updated signal leads to Refresh, which rebuilds the whole tree
 * from the index. Entries carry their document name as item data, which OnItemClicked reads back;
 * groups carry none.
 */
#include "related_bar.h"

#include "library_indexer.h"
#include "rfc_library.h"

#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// Joins the parts that are known, so an entry with neither title nor date is its label alone. In
// full it reads "label: title (date) — not in the library".
QString EntryText(const LibraryRelatedEntry& entry) {
    QString text = CRfcLibrary::Label(Utf8(entry.document));
    if (!entry.title.empty())
        text += QStringLiteral(": ") + Utf8(entry.title);
    if (!entry.date.empty())
        text += QStringLiteral(" (%1)").arg(Utf8(entry.date));
    if (!entry.inLibrary)
        text += QStringLiteral(" \u2014 not in the library");
    return text;
}

} // namespace

// The indexer is used later without a null check, so it must exist and outlive its use here. An
// empty callback is allowed: clicks then do nothing.
CRelatedBar::CRelatedBar(CLibraryIndexer* indexer, OpenFn open)
    : m_pIndexer(indexer), m_open(std::move(open)) {}

void CRelatedBar::OnCreate() {
    CSizingControlBarG::OnCreate();
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pHeading = new QLabel(panel);
    m_pHeading->setObjectName(QStringLiteral("relatedHeading"));
    // Titles come from documents, so they are shown literally; the label's automatic detection
    // could take angle brackets for markup.
    m_pHeading->setTextFormat(Qt::PlainText);
    m_pHeading->setWordWrap(true);
    layout->addWidget(m_pHeading);
    m_pTree = new QTreeWidget(panel);
    m_pTree->setObjectName(QStringLiteral("relatedTree"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setColumnCount(1);
    m_pTree->setUniformRowHeights(true);
    layout->addWidget(m_pTree, 1);
    setWidget(panel);
    connect(m_pTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnItemClicked(item); });
    // Enter opens as a click does; activation is not used, as a style may send it on the click too.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), m_pTree);
    // Fires only while the tree itself has the focus, which leaves Return to the other widgets of
    // the window.
    enter->setContext(Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, [this] { OnItemClicked(m_pTree->currentItem()); });
    connect(m_pIndexer, &CLibraryIndexer::updated, this, &CRelatedBar::Refresh);
    Refresh();
}

// The same name again changes nothing, so the tree keeps its selection and folded groups. New
// index data under an unchanged name comes in through Refresh instead.
void CRelatedBar::SetDocument(const QString& document) {
    if (document == m_strDocument)
        return;
    m_strDocument = document;
    Refresh();
}

// Clearing deletes every item, so no item pointer may be kept across a call.
void CRelatedBar::Refresh() {
    m_pTree->clear();
    if (m_strDocument.isEmpty()) {
        m_pHeading->setText(QStringLiteral("No RFC in front."));
        return;
    }
    const LibraryRelated related = m_pIndexer->Reader().Related(m_strDocument.toStdString());
    QString heading = CRfcLibrary::Label(m_strDocument);
    if (!related.title.empty())
        heading += QStringLiteral(": ") + Utf8(related.title);
    m_pHeading->setText(heading);
    // Adds a bold group with its entries, at the top level when parent is null. With count set,
    // three entries give "Cited by (3)". The group is returned so that others can be nested under
    // it.
    auto group = [this](QTreeWidgetItem* parent, const QString& name,
                        const std::vector<LibraryRelatedEntry>& entries, bool count) {
        auto* item = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_pTree);
        item->setText(0, count ? QStringLiteral("%1 (%2)").arg(name).arg(entries.size()) : name);
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        for (const LibraryRelatedEntry& entry : entries) {
            auto* child = new QTreeWidgetItem(item);
            child->setText(0, EntryText(entry));
            child->setData(0, kDocumentRole, Utf8(entry.document));
            child->setToolTip(0, entry.inLibrary
                                     ? QStringLiteral("Open %1").arg(CRfcLibrary::Label(Utf8(entry.document)))
                                     : QStringLiteral("Download %1 into the library and open it")
                                           .arg(CRfcLibrary::Label(Utf8(entry.document))));
            // Only the colour is that of disabled text; the item stays enabled and takes clicks.
            if (!entry.inLibrary)
                child->setForeground(0, m_pTree->palette().brush(QPalette::Disabled, QPalette::Text));
        }
        item->setExpanded(true);
        return item;
    };
    // Empty groups are left out, except the citations, whose count is news either way.
    if (!related.obsoletes.empty())
        group(nullptr, QStringLiteral("Obsoletes"), related.obsoletes, false);
    if (!related.obsoletedBy.empty())
        group(nullptr, QStringLiteral("Obsoleted by"), related.obsoletedBy, false);
    if (!related.updates.empty())
        group(nullptr, QStringLiteral("Updates"), related.updates, false);
    if (!related.updatedBy.empty())
        group(nullptr, QStringLiteral("Updated by"), related.updatedBy, false);
    // Made without entries of its own, then given the sum of its two subgroups: 4 normative and 6
    // informative citations give "Cites (10)".
    auto* cites = group(nullptr, QStringLiteral("Cites"), {}, false);
    cites->setText(
        0, QStringLiteral("Cites (%1)").arg(related.citesNormative.size() + related.citesInformative.size()));
    group(cites, QStringLiteral("Normative"), related.citesNormative, true);
    group(cites, QStringLiteral("Informative"), related.citesInformative, true);
    group(nullptr, QStringLiteral("Cited by"), related.citedBy, true);
}

// item is null when Return is pressed with no current item. The name is copied out before the
// callback runs, since a callback that leads to SetDocument would have Refresh delete the item.
void CRelatedBar::OnItemClicked(QTreeWidgetItem* item) {
    if (item == nullptr || !m_open)
        return;
    const QString document = item->data(0, kDocumentRole).toString();
    if (!document.isEmpty())
        m_open(document);
}
