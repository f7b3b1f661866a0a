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
    setContextMenuPolicy(Qt::PreventContextMenu);
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(2);
    for (QLabel** label : {&m_pObsoleted, &m_pUpdated}) {
        *label = new QLabel(box);
        (*label)->setTextFormat(Qt::RichText);
        (*label)->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(*label, &QLabel::linkActivated, this, [open](const QString& link) { open(link); });
        layout->addWidget(*label);
    }
    addWidget(box);
    setVisible(false);
}

void CRfcNoticeBar::SetEntry(const RfcIndexEntry* entry) {
    const bool obsoleted = entry != nullptr && !entry->obsoletedBy.isEmpty();
    const bool updated = entry != nullptr && !entry->updatedBy.isEmpty();
    m_pObsoleted->setText(obsoleted ? NoticeHtml(QStringLiteral("Obsoleted by"), entry->obsoletedBy)
                                    : QString());
    m_pUpdated->setText(updated ? NoticeHtml(QStringLiteral("Updated by"), entry->updatedBy) : QString());
    m_pObsoleted->setVisible(obsoleted);
    m_pUpdated->setVisible(updated);
    setVisible(obsoleted || updated);
}
