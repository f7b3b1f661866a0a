/*
 * Builds a busy bar and a Cancel button as children of the status bar, then moves the bar as bytes
 * arrive. The guarded pointers read null once a widget is deleted, so Update and Remove do nothing
 * before Show or after the status bar is destroyed.
 */
#include "download_progress.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

void CDownloadProgress::Show(QStatusBar* bar, const QString& label, const std::function<void()>& cancel) {
    if (bar == nullptr)
        return;
    m_pBar = new QProgressBar(bar);
    m_pBar->setRange(0, 0);
    m_pBar->setMaximumWidth(160);
    m_pBar->setTextVisible(false);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), bar);
    m_pCancel->setToolTip(QStringLiteral("Stop downloading %1").arg(label));
    QObject::connect(m_pCancel, &QPushButton::clicked, m_pCancel, [cancel] { cancel(); });
    bar->addPermanentWidget(m_pBar);
    bar->addPermanentWidget(m_pCancel);
}

void CDownloadProgress::Update(qint64 received, qint64 total) {
    if (!m_pBar)
        return;
    // Qt draws a range of 0 to 0 as busy; a known total gives thousandths, so 300 of 1200 bytes
    // sets 250.
    m_pBar->setRange(0, total > 0 ? 1000 : 0);
    if (total > 0)
        m_pBar->setValue(static_cast<int>(received * 1000 / total));
}

void CDownloadProgress::Remove() {
    delete m_pBar.data();
    delete m_pCancel.data();
}
