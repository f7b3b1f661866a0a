// The tip of the day: one tip at a time from tips.txt beside the program, with the light bulb and
// "Did you know...". Where the reading stopped is kept in the profile section "Tip", so that every
// construction moves on by one tip, and the reading starts over when the file is replaced.
#pragma once

#include "afx_ids.h"

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QFile;
class QLabel;
class QPushButton;

class CTipOfDayDlg : public QDialog {
public:
    // Opens the tips file and reads the tip to show.
    explicit CTipOfDayDlg(QWidget* parent = nullptr);
    // Stores where the next tip is to be looked for.
    ~CTipOfDayDlg() override;

    void OnNextTip();
    // "&Close": keeps the state of the check box as the start-up choice.
    void accept() override;

    // Whether the profile asks for the tip at start-up, as a dialog made now would take it.
    static bool ShowsAtStartUp();

    // The stamp of the tips file that the stored position belongs to: its creation time (its last
    // status change where the file system keeps no creation time) as ctime text without the newline.
    static QString FileStamp(const QString& path);

    BOOL m_bShowAtStartup = TRUE;
    QString m_strTip;

    QCheckBox* GetShowCheck() const { return m_pShowCheck; }
    QLabel* GetTipLabel() const { return m_pTipLabel; }
    QPushButton* GetNextTipButton() const { return m_pNextTip; }
    QPushButton* GetCloseButton() const { return m_pClose; }

private:
    void ReadNextTip(QString& strNext);
    void DoDataExchange(bool bSaveAndValidate);
    void ShowTip();
    void BuildControls();

    std::unique_ptr<QFile> m_pTipsFile;
    QCheckBox* m_pShowCheck = nullptr;
    QLabel* m_pTipLabel = nullptr;
    QPushButton* m_pNextTip = nullptr;
    QPushButton* m_pClose = nullptr;
};
