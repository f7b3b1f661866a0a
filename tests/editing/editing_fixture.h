// The whole program started on an RFC-shaped file, with what the editing tests reach for: the view,
// the find dialog's fields as a user finds them, the right-click menu and the document's texts as
// they were loaded.
#pragma once

#include "gui_test_support.h"

#include "afx_ids.h"
#include "find_dialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTextBlock>

#include <ostream>

// Failures show the text itself.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace editing_test {

// The first line holding what, -1 when none does.
inline int FirstLineWith(const QStringList& lines, const QString& what, Qt::CaseSensitivity cs) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(what, cs))
            return i;
    return -1;
}

// The find dialog's controls, found by their captions.
struct FindFields {
    QLineEdit* findWhat = nullptr;
    QLineEdit* replaceWith = nullptr;
    QCheckBox* matchCase = nullptr;
    QCheckBox* wholeWord = nullptr;
    QRadioButton* up = nullptr;
    QRadioButton* down = nullptr;
    QPushButton* findNext = nullptr;
    QPushButton* replace = nullptr;
    QPushButton* replaceAll = nullptr;

    explicit FindFields(const QWidget& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Fi&nd what:"))
                findWhat = qobject_cast<QLineEdit*>(label->buddy());
            else if (label->text() == QStringLiteral("Re&place with:"))
                replaceWith = qobject_cast<QLineEdit*>(label->buddy());
        }
        matchCase = Child<QCheckBox>(dialog, QStringLiteral("Match &case"));
        wholeWord = Child<QCheckBox>(dialog, QStringLiteral("Match &whole word only"));
        up = Child<QRadioButton>(dialog, QStringLiteral("&Up"));
        down = Child<QRadioButton>(dialog, QStringLiteral("&Down"));
        findNext = Child<QPushButton>(dialog, QStringLiteral("&Find Next"));
        replace = Child<QPushButton>(dialog, QStringLiteral("&Replace"));
        replaceAll = Child<QPushButton>(dialog, QStringLiteral("Replace &All"));
    }
    bool Complete() const {
        return findWhat && replaceWith && matchCase && wholeWord && up && down && findNext && replace &&
               replaceAll;
    }
    // Types the text to find over whatever the field held.
    void TypeFindWhat(const QString& text) const {
        findWhat->selectAll();
        QTest::keyClick(findWhat, Qt::Key_Delete);
        QTest::keyClicks(findWhat, text);
    }
    static void SetChecked(QAbstractButton* button, bool checked) {
        if (button->isChecked() != checked)
            button->click();
    }
    void SetOptions(bool bMatchCase, bool bWholeWord, bool bDown) const {
        SetChecked(matchCase, bMatchCase);
        SetChecked(wholeWord, bWholeWord);
        (bDown ? down : up)->click();
    }
    static void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

private:
    template <typename T> static T* Child(const QWidget& parent, const QString& text) {
        for (T* child : parent.findChildren<T*>())
            if (child->text() == text)
                return child;
        return nullptr;
    }
};

class EditingTest : public gui_test::AppTest {
protected:
    // Starts the program on the fixture as a user would from the command line, in the original mode
    // unless told otherwise; the fixture's view, or null.
    CQuilletView* StartOn(const QByteArray& bytes, int showOriginal = 1,
                          const QString& name = QStringLiteral("rfc9999.txt")) {
        StoreFlags(showOriginal, 0);
        if (!Start({m_files.Write(name, bytes)}))
            return nullptr;
        CChildFrame* frame = ActiveFrame();
        return frame != nullptr ? ViewOf(frame) : nullptr;
    }

    // The find dialog of the main window once Find or Replace has opened it.
    CFindReplaceDialog* FindDialog() const { return Main()->findChild<CFindReplaceDialog*>(); }

    // Right-clicks in the middle of the view's text and records the menu that shows, then chooses
    // the entry called choose (none when empty) with a click on it. Entries read "-" for separators.
    QStringList RightClick(CQuilletView* view, const QString& choose = QString(),
                           QList<QAction*>* shown = nullptr) {
        QStringList entries;
        gui_test::ModalWatch watch([&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions()) {
                entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (shown != nullptr)
                    shown->append(action);
            }
            for (QAction* action : menu->actions())
                if (!choose.isEmpty() && action->text() == choose)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
        const QPoint at = view->viewport()->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &request);
        return entries;
    }

    static QByteArray OriginalBytes(const CQuilletDoc* doc) {
        return QByteArray(doc->m_szOriginal.data(), static_cast<qsizetype>(doc->OriginalLength()));
    }
    static QByteArray NoHFBytes(const CQuilletDoc* doc) {
        return QByteArray(doc->m_szNoHF.data(), static_cast<qsizetype>(doc->NoHFLength()));
    }
    static int SelectedLine(const CQuilletView* view) {
        return view->document()->findBlock(view->textCursor().selectionStart()).blockNumber();
    }
};

} // namespace editing_test
