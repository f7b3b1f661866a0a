/*
 * Builds the About box once, in the constructor: the widgets are created as children of the
 * dialog, which deletes them, then arranged in three blocks (icon with version and home page,
 * contacts, OK button). The links get only their visible text at that stage. OnInitDialog runs as
 * the last step, gives each link the target it leads to and puts the keyboard focus on OK. The
 * version text and the addresses come from the build information, so this code holds none of them
 * itself.
 */
#include "about_dlg.h"

#include "build_info.h"
#include "icons.h"
#include "link_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Scrivolo"));
    setObjectName(QStringLiteral("aboutDialog"));

    auto* icon = new QLabel(this);
    icon->setPixmap(LoadResourceIcon("app").pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("version"));
    // Without this QLabel guesses the format, and a version text that looks like markup would be
    // shown as rich text.
    version->setTextFormat(Qt::PlainText);
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);

    m_linkHomePage = new CLinkLabel(QString::fromUtf8(ScrivoloHomePage()), this);
    m_linkSupportMail = new CLinkLabel(QString::fromUtf8(ScrivoloSupportEmail()), this);
    m_linkForum = new CLinkLabel(QStringLiteral("Support Forum"), this);
    m_linkSalesMail = new CLinkLabel(QString::fromUtf8(ScrivoloSalesEmail()), this);
    m_linkHomePage->setObjectName(QStringLiteral("homePage"));
    m_linkSupportMail->setObjectName(QStringLiteral("supportMail"));
    m_linkForum->setObjectName(QStringLiteral("forum"));
    m_linkSalesMail->setObjectName(QStringLiteral("salesMail"));

    // The icon spans both rows of column 0, so the version and the home page stack beside it;
    // column 1 takes the spare width.
    auto* head = new QGridLayout;
    head->setHorizontalSpacing(16);
    head->addWidget(icon, 0, 0, 2, 1);
    head->addWidget(version, 0, 1);
    head->addWidget(m_linkHomePage, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    head->setColumnStretch(1, 1);

    auto* contacts = new QGridLayout;
    contacts->setHorizontalSpacing(12);
    contacts->addWidget(new QLabel(QStringLiteral("Technique Support:"), this), 0, 0);
    contacts->addWidget(m_linkSupportMail, 0, 1, Qt::AlignLeft);
    contacts->addWidget(m_linkForum, 1, 1, Qt::AlignLeft);
    contacts->addWidget(new QLabel(QStringLiteral("Purchase Problem:"), this), 2, 0);
    contacts->addWidget(m_linkSalesMail, 2, 1, Qt::AlignLeft);
    contacts->setColumnStretch(1, 1);

    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->addLayout(head);
    layout->addSpacing(48);
    layout->addLayout(contacts);
    layout->addSpacing(16);
    layout->addLayout(buttons);
    // The dialog keeps the size its layout asks for and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Has to come after the widgets are made, since it uses the four link pointers and m_btnOK
    // without a check.
    OnInitDialog();
}

// Both values go into one arg() call, which fills the two places in a single pass: a "%1" inside
// the version would stay as it is.
QString CAboutDlg::VersionText() {
    return QStringLiteral("Scrivolo Version %1 (build %2)")
        .arg(QString::fromUtf8(ScrivoloVersion()), QString::fromUtf8(ScrivoloBuildId()));
}

// Mail links show the bare address but lead to it with "mailto:" in front; the forum shows a
// caption, and its address appears only here.
void CAboutDlg::OnInitDialog() {
    // Told apart by colour, cursor and tooltip, the links are not underlined.
    const std::pair<CLinkLabel*, QString> links[] = {
        {m_linkHomePage, QString::fromUtf8(ScrivoloHomePage())},
        {m_linkForum, QString::fromUtf8(ScrivoloForumUrl())},
        {m_linkSalesMail, QStringLiteral("mailto:") + QString::fromUtf8(ScrivoloSalesEmail())},
        {m_linkSupportMail, QStringLiteral("mailto:") + QString::fromUtf8(ScrivoloSupportEmail())},
    };
    for (const auto& [link, target] : links) {
        link->SetLink(target);
        link->SetUnderlined(FALSE);
        link->SetLinkVisited(FALSE);
    }
    // The links come first in the tab order, so the box would open with the keyboard on the home
    // page and Enter would leave the program: it starts on OK, and Tab reaches the links.
    m_btnOK->setFocus(Qt::OtherFocusReason);
}
