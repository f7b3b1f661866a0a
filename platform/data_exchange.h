// The exchange between a dialog's members and its controls, one control per call. Reading stops at
// the first control whose text does not pass: the user is told why, the focus goes to that control
// with its text selected, and every later call of the same exchange does nothing.
#pragma once

#include "afx_ids.h"

#include <QString>

class CDialog;
class QComboBox;
class QWidget;

class CDataExchange {
public:
    CDataExchange(CDialog* pDlg, BOOL bSaveAndValidate);

    // The control of the current step, or null (and nothing to do) once a step has failed.
    QWidget* PrepareCtrl(int nIDC);
    // Says why the current control failed and stops the exchange there.
    void Fail(const QString& message);

    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    bool m_bFailed = false;

private:
    QWidget* m_pLastControl = nullptr;
};

// A check box and a flag: nonzero checks it; read back as 1 or 0.
void DDX_Check(CDataExchange* pDX, int nIDC, BOOL& value);
// An edit and a signed decimal integer: blanks and tabs around the number are allowed, anything
// else fails with "Please enter an integer.".
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// Checks the value that the last DDX_Text read: outside minVal..maxVal fails with "Please enter an
// integer between minVal and maxVal.".
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
// A drop-down list and a string. Loading selects the first entry that begins with the string,
// ignoring case, or none; reading gives the selected entry's text, empty when none is selected.
void DDX_CBString(CDataExchange* pDX, int nIDC, QString& value);

// The index of the first entry of a combo box that begins with text, ignoring case; -1 when none.
int ComboSelectString(QComboBox* pCombo, const QString& text);
