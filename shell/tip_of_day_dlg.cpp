#include "tip_of_day_dlg.h"

#include "message_box.h"
#include "profile.h"
#include "resource_tables.h"
#include "settings.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>

namespace {

const QString kSection = QStringLiteral("Tip");
const QString kStartUp = QStringLiteral("StartUp");
const QString kFilePos = QStringLiteral("FilePos");
const QString kTimeStamp = QStringLiteral("TimeStamp");

// A line is read up to its newline or up to 999 characters; a longer line reads as several.
constexpr qint64 kLineBuffer = 1000;

} // namespace

QString CTipOfDayDlg::FileStamp(const QString& path) {
    const QFileInfo info(path);
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime();
    const std::time_t t = static_cast<std::time_t>(created.toSecsSinceEpoch());
    const char* text = std::ctime(&t);
    return text != nullptr ? QString::fromLatin1(text).trimmed() : QString();
}

bool CTipOfDayDlg::ShowsAtStartUp() {
    return CProfile::GetProfileInt(kSection, kStartUp, 0) == 0;
}

CTipOfDayDlg::CTipOfDayDlg(QWidget* parent) : QDialog(parent) {
    m_bShowAtStartup = ShowsAtStartUp() ? TRUE : FALSE;
    std::uint32_t pos = CProfile::GetProfileInt(kSection, kFilePos, 0);

    const QString path = GetDataFilePath(QStringLiteral("tips.txt"));
    // Only a plain file: opening a pipe of that name would wait for a writer that never comes.
    auto file = std::make_unique<QFile>(path);
    if (QFileInfo(path).isFile() && file->open(QIODevice::ReadOnly)) {
        m_pTipsFile = std::move(file);
        const QString stamp = FileStamp(path);
        if (CProfile::GetProfileString(kSection, kTimeStamp) != stamp) {
            pos = 0;
            CProfile::WriteProfileString(kSection, kTimeStamp, stamp);
        }
        // The position is kept as a 32-bit integer; one that reads as negative cannot be sought.
        if (!m_pTipsFile->seek(static_cast<std::int32_t>(pos)))
            AfxMessageBox(LoadResourceString(IDS_TIPS_CORRUPT));
        else
            ReadNextTip(m_strTip);
    } else {
        m_strTip = LoadResourceString(IDS_FILE_ABSENT);
    }
    BuildControls();
    DoDataExchange(false);
    // The framework's initialisation, then: without a file there is no next tip.
    if (!m_pTipsFile)
        m_pNextTip->setEnabled(false);
}

CTipOfDayDlg::~CTipOfDayDlg() {
    if (m_pTipsFile)
        CProfile::WriteProfileInt(kSection, kFilePos, static_cast<std::uint32_t>(m_pTipsFile->pos()));
}

void CTipOfDayDlg::ReadNextTip(QString& strNext) {
    // A file without a single tip line, or one that cannot be read from its start, must not keep
    // the search going: one whole pass from the start that finds nothing ends it.
    bool fromStart = false;
    for (;;) {
        char buffer[kLineBuffer];
        const qint64 n = m_pTipsFile->readLine(buffer, kLineBuffer);
        if (n <= 0) {
            if (fromStart || !m_pTipsFile->seek(0)) {
                AfxMessageBox(LoadResourceString(IDS_TIPS_CORRUPT));
                strNext.clear();
                return;
            }
            fromStart = true;
            continue;
        }
        QByteArray line(buffer, static_cast<qsizetype>(n));
        // The file is read as text: a CR LF line end is a newline.
        if (line.endsWith("\r\n"))
            line.replace(line.size() - 2, 2, "\n");
        const char first = line.at(0);
        if (first == ' ' || first == '\t' || first == '\n' || first == ';')
            continue;
        strNext = QString::fromUtf8(line);
        return;
    }
}

void CTipOfDayDlg::OnNextTip() {
    // The check box keeps the state that the user gave it: only the tip is read back into it.
    if (!m_pTipsFile)
        return;
    ReadNextTip(m_strTip);
    ShowTip();
}

void CTipOfDayDlg::accept() {
    DoDataExchange(true);
    QDialog::accept();
    CProfile::WriteProfileInt(kSection, kStartUp, m_bShowAtStartup ? 0 : 1);
}

void CTipOfDayDlg::DoDataExchange(bool bSaveAndValidate) {
    if (bSaveAndValidate) {
        m_bShowAtStartup = m_pShowCheck->isChecked() ? TRUE : FALSE;
        return;
    }
    m_pShowCheck->setChecked(m_bShowAtStartup != FALSE);
    ShowTip();
}

void CTipOfDayDlg::ShowTip() {
    // The tip keeps its newline; on screen the line ends where the text does.
    QString shown = m_strTip;
    while (shown.endsWith(u'\n') || shown.endsWith(u'\r'))
        shown.chop(1);
    m_pTipLabel->setText(shown);
}

void CTipOfDayDlg::BuildControls() {
    setWindowTitle(QStringLiteral("Tip of the Day"));
    setObjectName(QStringLiteral("tipOfTheDay"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("tipPanel"));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);

    QIcon bulbIcon;
    bulbIcon.addFile(QStringLiteral(":/icons/png/bulb-40x53.png"), QSize(40, 53));
    bulbIcon.addFile(QStringLiteral(":/icons/png/bulb-80x106.png"), QSize(80, 106));
    auto* bulb = new QLabel(panel);
    bulb->setPixmap(bulbIcon.pixmap(QSize(40, 53)));
    bulb->setFixedSize(40, 53);
    auto* heading = new QLabel(LoadResourceString(IDS_DID_YOU_KNOW), panel);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    heading->setFont(headingFont);

    m_pTipLabel = new QLabel(panel);
    m_pTipLabel->setObjectName(QStringLiteral("tip"));
    m_pTipLabel->setTextFormat(Qt::PlainText);
    m_pTipLabel->setWordWrap(true);
    m_pTipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pTipLabel->setMinimumSize(360, 110);
    m_pTipLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* headRow = new QHBoxLayout;
    headRow->addWidget(bulb);
    headRow->addSpacing(8);
    headRow->addWidget(heading, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(10, 8, 16, 12);
    panelLayout->addLayout(headRow);
    auto* tipRow = new QHBoxLayout;
    tipRow->addSpacing(22);
    tipRow->addWidget(m_pTipLabel, 1);
    panelLayout->addLayout(tipRow, 1);

    m_pShowCheck = new QCheckBox(QStringLiteral("&Show Tips on StartUp"), this);
    m_pNextTip = new QPushButton(QStringLiteral("&Next Tip"), this);
    m_pNextTip->setAutoDefault(false);
    m_pClose = new QPushButton(QStringLiteral("&Close"), this);
    m_pClose->setDefault(true);
    connect(m_pNextTip, &QPushButton::clicked, this, &CTipOfDayDlg::OnNextTip);
    connect(m_pClose, &QPushButton::clicked, this, &CTipOfDayDlg::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pShowCheck);
    buttons->addStretch(1);
    buttons->addWidget(m_pNextTip);
    buttons->addWidget(m_pClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    setTabOrder(m_pShowCheck, m_pNextTip);
    setTabOrder(m_pNextTip, m_pClose);
    m_pClose->setFocus();
}
