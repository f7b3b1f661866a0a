// Message boxes. Tests install a hook that records the text instead of showing a modal box.
#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

// Shows text in a modal box over the main window; returns the button pressed.
int AfxMessageBox(const QString& text, QMessageBox::Icon icon = QMessageBox::Warning,
                  QMessageBox::StandardButtons buttons = QMessageBox::Ok);

using MessageBoxHook = std::function<int(const QString& text, QMessageBox::Icon icon)>;
void SetMessageBoxHook(MessageBoxHook hook);
