/*
 * Drives a modal dialog: the first show fills the controls through OnInitDialog, and OK reads them
 * back and closes the dialog only if the exchange succeeds.
 */
#include "dialog.h"

#include "data_exchange.h"

#include <QShowEvent>

CDialog::CDialog(QWidget* pParent) : QDialog(pParent) {}

int CDialog::DoModal() {
    return exec();
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

QWidget* CDialog::GetDlgItem(int nID) const {
    const auto it = m_controls.find(nID);
    return it == m_controls.end() ? nullptr : it->second;
}

void CDialog::SetDlgItem(int nID, QWidget* pControl) {
    m_controls[nID] = pControl;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(QDialog::Accepted);
}

void CDialog::OnCancel() {
    EndDialog(QDialog::Rejected);
}

void CDialog::EndDialog(int nResult) {
    // Calls done() because accept() and reject() are overridden to run OnOK and OnCancel, which
    // lead back here.
    done(nResult);
}

void CDialog::showEvent(QShowEvent* event) {
    if (!m_bInitialised) {
        // Stays set, so showing the dialog again does not reload the controls.
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}
