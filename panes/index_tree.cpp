#include "index_tree.h"

#include "child_frame.h"
#include "icons.h"
#include "plain_text.h"
#include "quillet_view.h"
#include "resource_tables.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int kItemHeight = 18;

// Heading labels keep their line end, which the row shows as nothing.
class CIndexItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        QString text = QStyledItemDelegate::displayText(value, locale);
        while (text.endsWith(QChar::LineSeparator) || text.endsWith(u'\r') || text.endsWith(u'\n'))
            text.chop(1);
        return text;
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
    }
};

} // namespace

CIndexTree::CIndexTree() = default;
CIndexTree::~CIndexTree() = default;

void CIndexTree::Create(QWidget* pParent, UINT nID) {
    setParent(pParent);
    setObjectName(QStringLiteral("tree%1").arg(nID));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setDragEnabled(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true); // hot tracking
    setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::StyledPanel);
    setItemDelegate(new CIndexItemDelegate(this));
    setIconSize(QSize(16, 16));
    // Labels that do not fit end in an ellipsis and show whole as a tooltip; measuring every label
    // to size the column would cost a pass over the whole tree at each layout.
    header()->setStretchLastSection(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_imageList = LoadResourceIcon("tree-item");
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelchanged(); });
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { OnClicked(item); });
}

QTreeWidgetItem* CIndexTree::NewItem(const QString& text, uint32_t nLine) const {
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setToolTip(0, PlainToolTip(text.trimmed()));
    item->setIcon(0, m_imageList);
    item->setData(0, Qt::UserRole, QVariant::fromValue<uint>(nLine));
    return item;
}

uint32_t CIndexTree::GetItemData(const QTreeWidgetItem* item) {
    return item->data(0, Qt::UserRole).toUInt();
}

QTreeWidgetItem* CIndexTree::GetSelectedItem() const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

void CIndexTree::GoToLine(uint32_t nLine) {
    if (m_pView == nullptr)
        return;
    CRichEditCtrl& ctrl = m_pView->GetRichEditCtrl();
    const long target = static_cast<long>(nLine);
    // The caret first, so that bringing it into sight cannot move the view after the scroll; Find
    // and the line pane go on from the line the reader jumped to.
    const long start = ctrl.LineIndex(target);
    if (start >= 0)
        ctrl.SetSel(start, start);
    ctrl.LineScroll(target - ctrl.GetFirstVisibleLine());
    const long reached = ctrl.GetFirstVisibleLine();
    if (reached != target)
        ctrl.LineScroll(target - reached);
    m_pView->PushPosition(nLine);
    // The Back button becomes available at once.
    if (auto* frame = dynamic_cast<CMDIChildWnd*>(m_pView->GetParentFrame()))
        if (frame->GetMDIFrame() != nullptr)
            frame->GetMDIFrame()->RequestIdleUpdate();
}

void CIndexTree::SelectLine(uint32_t nLine) {
    QTreeWidgetItem* found = nullptr;
    for (QTreeWidgetItemIterator it(this); *it != nullptr && found == nullptr; ++it)
        if (GetItemData(*it) == nLine)
            found = *it;
    m_bSelectingLine = true;
    if (found != nullptr)
        setCurrentItem(found);
    else
        clearSelection();
    m_bSelectingLine = false;
}

void CIndexTree::OnSelchanged() {
    if (m_bSelectingLine)
        return;
    if (QTreeWidgetItem* item = GetSelectedItem()) {
        m_pJumpedItem = item;
        GoToLine(GetItemData(item));
    }
}

void CIndexTree::OnClicked(QTreeWidgetItem* pItem) {
    // A click on the item that is already selected changes no selection, yet the reader asks for
    // the jump all the same.
    if (pItem != nullptr && pItem != m_pJumpedItem)
        GoToLine(GetItemData(pItem));
    m_pJumpedItem = nullptr;
}

void CIndexTree::OnTreeGoTo(QTreeWidgetItem* pItem) {
    if (pItem != nullptr)
        GoToLine(GetItemData(pItem));
}

void CIndexTree::OnTreeExpandCollapse(QTreeWidgetItem* pItem) {
    if (pItem != nullptr && pItem->childCount() > 0)
        pItem->setExpanded(!pItem->isExpanded());
}

void CIndexTree::OnTreeCopy(QTreeWidgetItem* pItem) {
    if (pItem != nullptr)
        CopyTextToClipboard(pItem->text(0));
}

void CIndexTree::CopyTextToClipboard(const QString& text) {
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(text);
}

void CIndexTree::OnTreeHide() {
    if (m_pView == nullptr)
        return;
    auto* frame = dynamic_cast<CChildFrame*>(m_pView->GetParentFrame());
    if (frame == nullptr)
        return;
    // The bar is the dock widget that holds this tree.
    QWidget* w = parentWidget();
    while (w != nullptr && dynamic_cast<CSizingControlBar*>(w) == nullptr)
        w = w->parentWidget();
    auto* bar = dynamic_cast<CSizingControlBar*>(w);
    if (bar == nullptr)
        return;
    bar->ShowWindow(false);
    frame->RecalcLayout(TRUE);
}

QMenu* CIndexTree::CreateContextMenu(QTreeWidgetItem* pItem) {
    if (pItem == nullptr)
        return nullptr;
    // The item may go while the menu is open (the tree refilled): its index tells.
    const QPersistentModelIndex target(indexFromItem(pItem));
    const MenuResource& resource = ContextMenuResource(IDR_TREE_CONTEXT);
    auto* menu = new QMenu(this);
    menu->setTitle(QString::fromUtf8(resource.title));
    for (const MenuItemResource& entry : resource.items) {
        if (entry.id == ID_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromUtf8(entry.text));
        action->setData(entry.id);
        const UINT id = entry.id;
        connect(action, &QAction::triggered, this, [this, id, target] {
            QTreeWidgetItem* item = target.isValid() ? itemFromIndex(target) : nullptr;
            switch (id) {
            case ID_TREE_GOTO:
                OnTreeGoTo(item);
                break;
            case ID_TREE_EXPAND_COLLAPSE:
                OnTreeExpandCollapse(item);
                break;
            case ID_TREE_COPY:
                OnTreeCopy(item);
                break;
            case ID_TREE_HIDE:
                OnTreeHide();
                break;
            default:
                break;
            }
        });
    }
    return menu;
}

void CIndexTree::mousePressEvent(QMouseEvent* event) {
    // A right click neither selects nor highlights; the menu acts on the item under the pointer.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    m_pJumpedItem = nullptr;
    QTreeWidget::mousePressEvent(event);
}

void CIndexTree::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CIndexTree::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu serves the selected item, from the mouse the item under it.
    QTreeWidgetItem* item =
        event->reason() == QContextMenuEvent::Mouse ? itemAt(event->pos()) : GetSelectedItem();
    QMenu* menu = CreateContextMenu(item);
    if (menu == nullptr)
        return;
    // The menu is a child of this widget, which may go while the menu is open.
    QPointer<QMenu> guard(menu);
    menu->exec(event->globalPos());
    delete guard.data();
}
