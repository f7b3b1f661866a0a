/*
 * Builds a toolbar of three label lines, for obsoleting documents, updating documents and errata,
 * and shows it while at least one of them has something to say. SetEntry fills the first two and
 * SetErrata the third, in either order, and both finish with UpdateVisibility. A followed link
 * leaves through the callback given to the constructor or the one last given to SetErrata.
 */
#include "rfc_notice_bar.h"

#include "rfc_index.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// "Obsoleted by RFC 9110, RFC 9112" with every RFC a link; other documents (STD, BCP) as text.
QString NoticeHtml(const QString& lead, const QStringList& docIds) {
    QStringList parts;
    for (const QString& id : docIds) {
        const unsigned number = RfcNumberOfDocId(id);
        if (number > 0)
            parts << QStringLiteral("<a href=\"RFC%1\">RFC %1</a>").arg(number);
        else
            parts << id.toHtmlEscaped();
    }
    return lead.toHtmlEscaped() + QLatin1Char(' ') + parts.join(QStringLiteral(", "));
}

} // namespace

CRfcNoticeBar::CRfcNoticeBar(std::function<void(const QString&)> open, QWidget* parent) : QToolBar(parent) {
    setObjectName(QLatin1String(OBJECT_NAME));
    setWindowTitle(QStringLiteral("RFC Status"));
    setMovable(false);
    setFloatable(false);
    // Keeps a right click from going on to the main window, whose own menu could switch the bar
    // off.
    setContextMenuPolicy(Qt::PreventContextMenu);
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(2);
    // Goes over the addresses of the members, so that the loop can create the labels as well as
    // set them up.
    for (QLabel** label : {&m_pObsoleted, &m_pUpdated}) {
        *label = new QLabel(box);
        (*label)->setTextFormat(Qt::RichText);
        (*label)->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // The callback is captured by value, since the constructor's parameter is gone by the time
        // a link is followed.
        connect(*label, &QLabel::linkActivated, this, [open](const QString& link) { open(link); });
        (*label)->setVisible(false);
        layout->addWidget(*label);
    }
    m_pErrata = new QLabel(box);
    m_pErrata->setObjectName(QStringLiteral("errataNotice"));
    m_pErrata->setTextFormat(Qt::RichText);
    m_pErrata->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_pErrata->setVisible(false);
    // Reads the member at the time of the click, so SetErrata can replace the callback without
    // connecting again; the check covers an empty one.
    connect(m_pErrata, &QLabel::linkActivated, this, [this] {
        if (m_listErrata)
            m_listErrata();
    });
    layout->addWidget(m_pErrata);
    addWidget(box);
    setVisible(false);
}

void CRfcNoticeBar::SetErrata(const QString& summary, std::function<void()> list) {
    m_listErrata = std::move(list);
    // The summary is the program's own words and numbers; escaped all the same, as every label here.
    m_pErrata->setText(summary.isEmpty() ? QString()
                                         : summary.toHtmlEscaped() +
                                               QStringLiteral(" &mdash; <a href=\"errata\">list them</a>"));
    m_pErrata->setVisible(!summary.isEmpty());
    UpdateVisibility();
}

void CRfcNoticeBar::UpdateVisibility() {
    // Asks isHidden, not isVisible: a label inside a hidden bar is never visible, so with
    // isVisible a hidden bar could not come back.
    setVisible(!m_pObsoleted->isHidden() || !m_pUpdated->isHidden() || !m_pErrata->isHidden());
}

// Leaves the errata line alone: on a change of document the caller must also call SetErrata, or
// the earlier line stays.
void CRfcNoticeBar::SetEntry(const RfcIndexEntry* entry) {
    const bool obsoleted = entry != nullptr && !entry->obsoletedBy.isEmpty();
    const bool updated = entry != nullptr && !entry->updatedBy.isEmpty();
    m_pObsoleted->setText(obsoleted ? NoticeHtml(QStringLiteral("Obsoleted by"), entry->obsoletedBy)
                                    : QString());
    m_pUpdated->setText(updated ? NoticeHtml(QStringLiteral("Updated by"), entry->updatedBy) : QString());
    m_pObsoleted->setVisible(obsoleted);
    m_pUpdated->setVisible(updated);
    UpdateVisibility();
}
