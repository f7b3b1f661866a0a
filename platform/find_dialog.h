// The modeless Find and Replace dialog. It only collects what to search for and reports the buttons
// pressed; its owner searches (and refuses to replace in a read-only text).
#pragma once

#include <QDialog>
#include <QString>

#include "text_search.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFindReplaceDialog : public QDialog {
    Q_OBJECT

public:
    explicit CFindReplaceDialog(QWidget* parent = nullptr);

    // Shows the dialog as "Find" or as "Replace", brings it to the front and puts the focus in "Find
    // what". The fields keep what they held when the dialog was last closed; a one-line strFind (the
    // owner's selection, say) replaces the text to find.
    void ShowDialog(bool bReplace, const QString& strFind = QString());

    bool IsReplaceMode() const { return m_bReplace; }
    QString GetFindString() const;
    QString GetReplaceString() const;
    bool MatchCase() const;
    bool MatchWholeWord() const;
    // Replacing always goes down, as the direction buttons are not offered then.
    bool SearchDown() const;

    FindState GetState() const;
    void SetState(const FindState& state);

signals:
    void findNext();
    void replaceCurrent();
    void replaceAll();

private:
    void SetReplaceMode(bool bReplace);
    void UpdateButtons();

    bool m_bReplace = false;
    QLabel* m_lblFind = nullptr;
    QLineEdit* m_editFind = nullptr;
    QLabel* m_lblReplace = nullptr;
    QLineEdit* m_editReplace = nullptr;
    QCheckBox* m_chkWholeWord = nullptr;
    QCheckBox* m_chkMatchCase = nullptr;
    QGroupBox* m_grpDirection = nullptr;
    QRadioButton* m_radUp = nullptr;
    QRadioButton* m_radDown = nullptr;
    QPushButton* m_btnFindNext = nullptr;
    QPushButton* m_btnReplace = nullptr;
    QPushButton* m_btnReplaceAll = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
