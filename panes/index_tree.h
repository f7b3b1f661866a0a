// The tree inside an index bar: each item carries the line where its page or section begins, and
// choosing an item scrolls the view there and records the jump.
#pragma once

#include "afx_ids.h"
#include "control_bar.h"

#include <QIcon>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <cstdint>

class CIndexModel;
class CQuilletView;

class CIndexTree : public QTreeView {
public:
    CIndexTree();
    ~CIndexTree() override;

    // Sets the tree up inside its bar.
    void Create(QWidget* pParent, UINT nID);
    void SetView(CQuilletView* pView) { m_pView = pView; }
    CQuilletView* GetView() const { return m_pView; }

    // The rows, which the hosting bar fills from the document.
    CIndexModel& Model() const { return *m_pModel; }
    // The line of an item (a row of the model), and its whole label.
    static uint32_t GetItemData(const QModelIndex& item);
    static QString GetItemText(const QModelIndex& item);
    // The selected item; invalid when none is.
    QModelIndex GetSelectedItem() const;

    // Puts the line at the top of the view (a second attempt when the first falls short) with the
    // caret at its start, and records it in the view's history, reached or not.
    void GoToLine(uint32_t nLine);
    // Selects the item of the line, or nothing when no item starts there, without jumping.
    void SelectLine(uint32_t nLine);
    // The reader's place has moved to the marked row by other means than this tree: a selection
    // left on another row goes, so that the tree shows one mark, and the keys go on from the mark.
    void FollowMark(const QModelIndex& mark);

    // The commands of the tree's menu, on the item that the menu was opened for.
    void OnTreeGoTo(const QModelIndex& item);
    void OnTreeExpandCollapse(const QModelIndex& item);
    void OnTreeCopy(const QModelIndex& item);
    void OnTreeHide();
    static void CopyTextToClipboard(const QString& text);

    // The context menu for an item, or null for none; the caller owns it.
    QMenu* CreateContextMenu(const QModelIndex& item);

    // Bars start at their own width, whatever the labels.
    QSize sizeHint() const override { return QSize(CSizingControlBar::kDefaultWidth, 300); }

protected:
    // Enter jumps to the current item and hands the keys to the text; the arrows keep them here.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The one column is as wide as the tree shows.
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSelchanged();
    void OnClicked(const QModelIndex& item);
    // The jump that the tree itself asks for; the mark that follows it leaves the selection alone.
    void JumpTo(const QModelIndex& item);
    void FocusText();

    CIndexModel* m_pModel;
    QIcon m_itemIcon; // the one icon every item shows
    CQuilletView* m_pView = nullptr;
    // The item that the current mouse press selected and jumped to; its click is that same jump.
    QPersistentModelIndex m_jumpedItem;
    bool m_bSelectingLine = false;
    bool m_bJumping = false;
};
