#include "message_box.h"

#include "frame.h"
#include "win_app.h"

#include <QApplication>

namespace {
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}
} // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    Hook() = std::move(hook);
}

int AfxMessageBox(const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons) {
    if (Hook())
        return Hook()(text, icon);
    QWidget* parent = nullptr;
    if (CWinApp* app = AfxGetApp())
        parent = app->m_pMainWnd;
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, buttons, parent);
    // The text names files and quotes what was typed: markup in it is not ours to render.
    box.setTextFormat(Qt::PlainText);
    // A wait cursor in force must not hide the pointer over the box.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = box.exec();
    QApplication::restoreOverrideCursor();
    return result;
}
