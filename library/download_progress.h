// What a download shows in the status bar while it runs: a progress bar (busy until the size is
// known) and a Cancel button, both taken away when it ends. The RFC and index downloads and the
// errata list's share it.
#pragma once

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <functional>

class QProgressBar;
class QPushButton;
class QStatusBar;

class CDownloadProgress {
public:
    // Puts the bar and the button in the status bar; a click on the button calls cancel.
    void Show(QStatusBar* bar, const QString& label, const std::function<void()>& cancel);
    // The share received, once the whole size is known.
    void Update(qint64 received, qint64 total);
    void Remove();

private:
    QPointer<QProgressBar> m_pBar;
    QPointer<QPushButton> m_pCancel;
};
