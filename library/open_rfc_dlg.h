// File > Open RFC...: a number or a draft's name, or words of a title; with the RFC index at hand
// the matching RFCs are listed as the user types, and Enter opens the one chosen.
#pragma once

#include <QDialog>

class CRfcIndex;
class QLineEdit;
class QTreeWidget;

class COpenRfcDlg : public QDialog {
public:
    // index may be null: then only a number or a name can be given.
    COpenRfcDlg(const CRfcIndex* index, QWidget* parent = nullptr);

    // What to open: "RFC9110", a draft's name, or empty when nothing fits.
    QString GetChosenName() const;

    QLineEdit* GetEdit() const { return m_pEdit; }
    QTreeWidget* GetList() const { return m_pList; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Filter(const QString& text);

    const CRfcIndex* m_pIndex;
    QLineEdit* m_pEdit = nullptr;
    QTreeWidget* m_pList = nullptr;
};
