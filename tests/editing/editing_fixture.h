// The whole program started on an RFC-shaped file, with what the editing tests reach for: the view,
// the find dialog's fields as a user finds them, the right-click menu and the document's texts as
// they were loaded.
#pragma once

#include "gui_test_support.h"

#include "afx_ids.h"
#include "find_dialog.h"
#include "find_fields.h"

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

using gui_test::FindFields;

// The first line holding what, -1 when none does.
inline int FirstLineWith(const QStringList& lines, const QString& what, Qt::CaseSensitivity cs) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(what, cs))
            return i;
    return -1;
}

class EditingTest : public gui_test::AppTest {
protected:
    // Starts the program on the fixture as a user would from the command line, in the original mode
    // unless told otherwise; the fixture's view, or null.
    CQuilletView* StartOn(const QByteArray& bytes, int showOriginal = 1,
                          const QString& name = QStringLiteral("rfc9999.txt")) {
        StoreFlags(showOriginal, 0);
        ForgetPlaces();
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
        return QByteArray(doc->Rfc().OriginalBuffer().data(), static_cast<qsizetype>(doc->OriginalLength()));
    }
    static QByteArray NoHFBytes(const CQuilletDoc* doc) {
        return QByteArray(doc->Rfc().NoHFBuffer().data(), static_cast<qsizetype>(doc->NoHFLength()));
    }
    static int SelectedLine(const CQuilletView* view) {
        return view->document()->findBlock(view->textCursor().selectionStart()).blockNumber();
    }
};

} // namespace editing_test
