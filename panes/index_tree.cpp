#include "index_tree.h"

#include "banded_paint_style.h"
#include "child_frame.h"
#include "icons.h"
#include "index_model.h"
#include "plain_text.h"
#include "quillet_view.h"
#include "resource_tables.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

constexpr int kItemHeight = 18;

// Heading labels keep their line end, which the row shows as nothing; the marked row is bold.
class CIndexItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(CIndexModel::MarkRole).toBool())
            option->font.setBold(true);
    }
    QString displayText(const QVariant& value, const QLocale& locale) const override {
        QString text = QStyledItemDelegate::displayText(value, locale);
        while (text.endsWith(QChar::LineSeparator) || text.endsWith(u'\r') || text.endsWith(u'\n'))
            text.chop(1);
        return text;
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
    }
    // A row is an icon and one line of text: drawn here directly, as the style would draw it, since
    // the style's general item drawing lays each label out several times and dominated the painting
    // of a tree in sight.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (option.direction == Qt::RightToLeft) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        // The row's background and selection as the style paints them.
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
        constexpr int margin = 3;
        QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        if (!opt.icon.isNull()) {
            const QRect iconRect(textRect.left(),
                                 opt.rect.top() + (opt.rect.height() - opt.decorationSize.height()) / 2,
                                 opt.decorationSize.width(), opt.decorationSize.height());
            opt.icon.paint(painter, iconRect, Qt::AlignCenter,
                           (opt.state & QStyle::State_Selected) ? QIcon::Selected : QIcon::Normal);
            textRect.setLeft(iconRect.right() + 1 + 2 * margin);
        }
        if (!opt.text.isEmpty() && textRect.width() > 0) {
            painter->save();
            painter->setFont(opt.font);
            painter->setPen(opt.palette.color(
                group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
            const QFontMetrics metrics(opt.font);
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              metrics.elidedText(opt.text, opt.textElideMode, textRect.width()));
            painter->restore();
        }
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(opt);
            // Around the label, as the style frames an item's text.
            focus.rect = opt.rect;
            focus.rect.setLeft(textRect.left() - margin);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor = opt.palette.color(
                group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};

} // namespace

CIndexTree::CIndexTree() : m_pModel(new CIndexModel(this)) {
    setModel(m_pModel);
    // The one column is sized with the tree (resizeEvent), which repaints all of it anyway; a tree
    // view told of a column's new width repaints the column once more from a timer, after the paint
    // that already showed it.
    // The tree view made that connection by the slot's name, and only the name undoes it.
    disconnect(header(), SIGNAL(sectionResized(int, int, int)), this, SLOT(columnResized(int, int, int)));
    // As tall as the window, like the text's: painted in bands, it keeps Qt's painting on this thread.
    verticalScrollBar()->setStyle(CBandedPaintStyle::Shared());
}

CIndexTree::~CIndexTree() = default;

void CIndexTree::Create(QWidget* pParent, UINT nID) {
    setParent(pParent);
    setObjectName(QStringLiteral("tree%1").arg(nID));
    setHeaderHidden(true);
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
    // to size the column would cost a pass over the whole tree at each layout. The column takes the
    // tree's width as it is resized (resizeEvent), not by the header's stretch, which is laid out
    // in the middle of the first paint.
    header()->setStretchLastSection(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_itemIcon = LoadResourceIcon("tree-item");
    m_pModel->SetIcon(m_itemIcon);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelchanged(); });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& item) { OnClicked(item); });
}

void CIndexTree::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    header()->resizeSection(0, viewport()->width());
}

uint32_t CIndexTree::GetItemData(const QModelIndex& item) {
    return item.data(CIndexModel::LineRole).toUInt();
}

QString CIndexTree::GetItemText(const QModelIndex& item) {
    return item.data(Qt::DisplayRole).toString();
}

QModelIndex CIndexTree::GetSelectedItem() const {
    const QModelIndexList items = selectionModel()->selectedIndexes();
    return items.isEmpty() ? QModelIndex() : items.first();
}

void CIndexTree::GoToLine(uint32_t nLine) {
    if (m_pView != nullptr)
        m_pView->GoToLine(nLine, LineJump::FromIndex);
}

void CIndexTree::SelectLine(uint32_t nLine) {
    const QModelIndex found = m_pModel->IndexOfLine(nLine);
    m_bSelectingLine = true;
    if (found.isValid())
        setCurrentIndex(found);
    else
        clearSelection();
    m_bSelectingLine = false;
}

void CIndexTree::FollowMark(const QModelIndex& mark) {
    if (m_bJumping)
        return;
    m_bSelectingLine = true;
    if (const QModelIndex selected = GetSelectedItem(); selected.isValid() && selected != mark)
        clearSelection();
    if (mark.isValid() && currentIndex() != mark)
        selectionModel()->setCurrentIndex(mark, QItemSelectionModel::NoUpdate);
    m_bSelectingLine = false;
}

void CIndexTree::JumpTo(const QModelIndex& item) {
    if (!item.isValid())
        return;
    m_bJumping = true;
    GoToLine(GetItemData(item));
    m_bJumping = false;
}

void CIndexTree::FocusText() {
    if (m_pView != nullptr)
        m_pView->setFocus(Qt::OtherFocusReason);
}

void CIndexTree::OnSelchanged() {
    if (m_bSelectingLine)
        return;
    const QModelIndex item = GetSelectedItem();
    if (item.isValid()) {
        m_jumpedItem = item;
        JumpTo(item);
    }
}

void CIndexTree::OnClicked(const QModelIndex& item) {
    // A click on the item that is already selected changes no selection, yet the reader asks for
    // the jump all the same.
    if (item.isValid() && item != QModelIndex(m_jumpedItem))
        JumpTo(item);
    m_jumpedItem = QPersistentModelIndex();
    // The reader who clicked an entry goes on reading: Page Down moves the text, not the tree.
    if (item.isValid())
        FocusText();
}

void CIndexTree::OnTreeGoTo(const QModelIndex& item) {
    JumpTo(item);
}

void CIndexTree::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        JumpTo(currentIndex());
        FocusText();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CIndexTree::OnTreeExpandCollapse(const QModelIndex& item) {
    if (item.isValid() && m_pModel->hasChildren(item))
        setExpanded(item, !isExpanded(item));
}

void CIndexTree::OnTreeCopy(const QModelIndex& item) {
    if (item.isValid())
        CopyTextToClipboard(GetItemText(item));
}

void CIndexTree::CopyTextToClipboard(const QString& text) {
    if (QClipboard* clipboard = QApplication::clipboard())
        clipboard->setText(text);
}

void CIndexTree::OnTreeHide() {
    if (m_pView == nullptr)
        return;
    CFrameWnd* frame = m_pView->GetParentFrame();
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

QMenu* CIndexTree::CreateContextMenu(const QModelIndex& item) {
    if (!item.isValid())
        return nullptr;
    // The item may go while the menu is open (the tree refilled): its persistent index tells.
    const QPersistentModelIndex target(item);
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
            const QModelIndex item = target;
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
    m_jumpedItem = QPersistentModelIndex();
    QTreeView::mousePressEvent(event);
}

void CIndexTree::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void CIndexTree::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard the menu serves the selected item, from the mouse the item under it.
    const QModelIndex item =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : GetSelectedItem();
    QMenu* menu = CreateContextMenu(item);
    if (menu == nullptr)
        return;
    // The menu is a child of this widget, which may go while the menu is open.
    QPointer<QMenu> guard(menu);
    menu->exec(event->globalPos());
    delete guard.data();
}
