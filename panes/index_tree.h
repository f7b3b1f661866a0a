// The tree inside an index bar: each item carries the line where its page or section begins, and
// choosing an item scrolls the view there and records the jump.
#pragma once

#include "afx_ids.h"
#include "control_bar.h"

#include <QIcon>
#include <QTreeWidget>

#include <cstdint>

class CQuilletView;

class CIndexTree : public QTreeWidget {
public:
    CIndexTree();
    ~CIndexTree() override;

    // Sets the tree up inside its bar.
    void Create(QWidget* pParent, UINT nID);
    void SetView(CQuilletView* pView) { m_pView = pView; }
    CQuilletView* GetView() const { return m_pView; }

    // An item not yet in the tree, for filling many at once with AddTopLevelItems.
    QTreeWidgetItem* NewItem(const QString& text, uint32_t nLine) const;
    void AddTopLevelItems(const QList<QTreeWidgetItem*>& items) { addTopLevelItems(items); }
    static uint32_t GetItemData(const QTreeWidgetItem* item);
    QTreeWidgetItem* GetSelectedItem() const;

    // Puts the line at the top of the view (a second attempt when the first falls short) with the
    // caret at its start, and records it in the view's history, reached or not.
    void GoToLine(uint32_t nLine);
    // Selects the item of the line, or nothing when no item starts there, without jumping.
    void SelectLine(uint32_t nLine);

    // The commands of the tree's menu, on the item that the menu was opened for.
    void OnTreeGoTo(QTreeWidgetItem* pItem);
    void OnTreeExpandCollapse(QTreeWidgetItem* pItem);
    void OnTreeCopy(QTreeWidgetItem* pItem);
    void OnTreeHide();
    static void CopyTextToClipboard(const QString& text);

    // The context menu for an item, or null for none; the caller owns it.
    QMenu* CreateContextMenu(QTreeWidgetItem* pItem);

    // Bars start at their own width, whatever the labels.
    QSize sizeHint() const override { return QSize(CSizingControlBar::kDefaultWidth, 300); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnSelchanged();
    void OnClicked(QTreeWidgetItem* pItem);

    QIcon m_imageList;
    CQuilletView* m_pView = nullptr;
    // The item that the current mouse press selected and jumped to; its click is that same jump.
    QTreeWidgetItem* m_pJumpedItem = nullptr;
    bool m_bSelectingLine = false;
};
