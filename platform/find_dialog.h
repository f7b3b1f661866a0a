// The modeless Find and Replace dialog. It only collects what to search for and reports the buttons
// pressed; its owner searches (and refuses to replace in a read-only text).
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

#include "text_search.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Where a window of frame frame goes so that it leaves avoid in sight (all in screen coordinates): where it
// is when it does not cover avoid, else just below or just above avoid, whichever is the smaller move of
// the two that fit in available, with the left edge kept as far as available allows. When neither
// fits, the side with more room, held inside available. Returns the frame's new top left.
QPoint PlaceClearOf(const QRect& frame, const QRect& avoid, const QRect& available);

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

    // Moves the dialog, when it is shown and covers the screen rectangle selection, out of its way
    // within the available area of the selection's screen (see PlaceClearOf).
    void MoveClearOf(const QRect& selection);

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
