// Modal dialogs with data exchange: the members of a dialog are loaded into its controls when it
// opens and read back, checked one control after another, when it is confirmed. Controls are known
// by the ids that the dialog registers for them.
#pragma once

#include "afx_ids.h"

#include <QDialog>

#include <map>

class CDataExchange;

class CDialog : public QDialog {
public:
    explicit CDialog(QWidget* pParent = nullptr);

    // Runs the dialog modally; QDialog::Accepted after OK, QDialog::Rejected otherwise.
    int DoModal();
    // FALSE loads the controls from the members; TRUE reads and checks them, and returns FALSE at
    // the first control that fails, after saying why and putting the focus on it.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    QWidget* GetDlgItem(int nID) const;

    // OK, Enter and the default button end here; Cancel, Escape and the close box in OnCancel.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    void SetDlgItem(int nID, QWidget* pControl);

    virtual void DoDataExchange(CDataExchange* pDX);
    // Called once, before the dialog first shows: loads the controls from the members.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int nResult);

    void showEvent(QShowEvent* event) override;

private:
    std::map<int, QWidget*> m_controls;
    bool m_bInitialised = false;
};
