// The About box: the product, its version and build, and links to the home page, the technical
// support, the support forum and the sales address.
#pragma once

#include <QDialog>

class CLinkLabel;
class QPushButton;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // "Scrivolo Version X (build Y)".
    static QString VersionText();

    CLinkLabel* m_linkSupportMail = nullptr;
    CLinkLabel* m_linkSalesMail = nullptr;
    CLinkLabel* m_linkHomePage = nullptr;
    CLinkLabel* m_linkForum = nullptr;
    QPushButton* m_btnOK = nullptr;

private:
    void OnInitDialog();
};
