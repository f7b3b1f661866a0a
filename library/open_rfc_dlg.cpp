/*
 * Lets the user pick a document by number, draft name or title words. With a filled index the
 * dialog has a list, which Filter rebuilds whenever the text changes; without one there is just
 * the field, and m_pList stays null. Filter also decides whether a row becomes current, and
 * GetChosenName prefers that row to the typed text. The Open button is enabled from the result of
 * GetChosenName, so Filter has to run before it.
 */
#include "open_rfc_dlg.h"

#include "rfc_index.h"
#include "rfc_library.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Rows shown at most; typing more narrows them.
constexpr int kMaxRows = 500;

} // namespace

// The index is kept as a pointer and read again at each change of the text, so it must outlive the
// dialog. It may be null or empty.
COpenRfcDlg::COpenRfcDlg(const CRfcIndex* index, QWidget* parent) : QDialog(parent), m_pIndex(index) {
    setWindowTitle(QStringLiteral("Open RFC"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(index != nullptr && !index->IsEmpty()
                                 ? QStringLiteral("RFC &number, draft name or words of the title:")
                                 : QStringLiteral("RFC &number or draft name:"),
                             this);
    m_pEdit = new QLineEdit(this);
    // The label's "&n" shortcut moves the focus to its buddy; without one it would do nothing.
    label->setBuddy(m_pEdit);
    layout->addWidget(label);
    layout->addWidget(m_pEdit);
    if (index != nullptr && !index->IsEmpty()) {
        m_pList = new QTreeWidget(this);
        m_pList->setRootIsDecorated(false);
        m_pList->setUniformRowHeights(true);
        m_pList->setHeaderLabels({QStringLiteral("Number"), QStringLiteral("Title"), QStringLiteral("Date"),
                                  QStringLiteral("Status")});
        m_pList->header()->setStretchLastSection(false);
        for (int column : {0, 2, 3})
            m_pList->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        m_pList->header()->setSectionResizeMode(1, QHeaderView::Stretch);
        layout->addWidget(m_pList, 1);
        connect(m_pList, &QTreeWidget::itemActivated, this, [this] { accept(); });
        resize(760, 460);
        // The arrows move in the list while the typing stays in the field.
        m_pEdit->installEventFilter(this);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    // Filter goes first because it may change the current row, which GetChosenName reads.
    connect(m_pEdit, &QLineEdit::textChanged, this, [this, open](const QString& text) {
        Filter(text);
        open->setEnabled(!GetChosenName().isEmpty());
    });
    if (m_pList != nullptr)
        connect(m_pList, &QTreeWidget::currentItemChanged, this,
                [this, open] { open->setEnabled(!GetChosenName().isEmpty()); });
    // Fills the list before anything is typed. No row is chosen for an empty text, so the Open
    // button starts disabled.
    Filter(QString());
    buttons->button(QDialogButtonBox::Open)->setEnabled(false);
}

void COpenRfcDlg::Filter(const QString& text) {
    if (m_pList == nullptr)
        return;
    m_pList->clear();
    const QString typed = text.trimmed();
    const QString name = CRfcLibrary::Normalise(typed);
    // Zero means that the text names no RFC by number, and the words are then looked for in the
    // titles.
    const unsigned number = name.isEmpty() ? 0 : CRfcLibrary::Number(name);
    const QStringList words = typed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<QTreeWidgetItem*> rows;
    auto add = [&](const RfcIndexEntry& e) {
        auto* item = new QTreeWidgetItem({QString::number(e.number), e.title, e.date, e.status});
        // GetChosenName reads the number from this data, not from the text of the column.
        item->setData(0, Qt::UserRole, e.number);
        rows << item;
    };
    bool chooseFirst = !words.isEmpty();
    if (number > 0) {
        // A number lists that RFC first, then the ones whose numbers start with it; only the RFC
        // itself is chosen for Enter, so that a number missing from the index is still opened.
        chooseFirst = false;
        if (const RfcIndexEntry* e = m_pIndex->Find(number)) {
            add(*e);
            chooseFirst = true;
        }
        // The digits come from the number and not from the typed text, so a prefix such as "RFC"
        // plays no part. For 84 the rows are RFC 84 itself, then numbers such as 840 and 8446.
        const QString digits = QString::number(number);
        for (const RfcIndexEntry& e : m_pIndex->Entries())
            if (rows.size() < kMaxRows && e.number != number && QString::number(e.number).startsWith(digits))
                add(e);
    } else {
        for (const RfcIndexEntry& e : m_pIndex->Entries()) {
            if (rows.size() >= kMaxRows)
                break;
            // The words may stand in any order and inside longer words: "sem http" finds "HTTP
            // Semantics". With no words the test is true for every title, so an empty field lists
            // the index up to the limit.
            const bool all = std::all_of(words.begin(), words.end(), [&](const QString& w) {
                return e.title.contains(w, Qt::CaseInsensitive);
            });
            if (all)
                add(e);
        }
    }
    m_pList->addTopLevelItems(rows);
    // The row can be made current only once the tree holds it. If none is set here, none is
    // current, because the list was cleared above.
    if (!rows.isEmpty() && chooseFirst)
        m_pList->setCurrentItem(rows.first());
}

bool COpenRfcDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pEdit && m_pList != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The list gets the key at once and the field does not, so the focus and the text
            // cursor stay where they are.
            QCoreApplication::sendEvent(m_pList, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString COpenRfcDlg::GetChosenName() const {
    // The current row wins over the typed text. If 84 is missing from the index while 8446 is
    // listed, no row is current and the typed text gives RFC 84. A draft name that matches no
    // title takes the same way, and text that names no document gives an empty string.
    if (m_pList != nullptr)
        if (QTreeWidgetItem* item = m_pList->currentItem())
            return QStringLiteral("RFC") + QString::number(item->data(0, Qt::UserRole).toUInt());
    return CRfcLibrary::Normalise(m_pEdit->text());
}
