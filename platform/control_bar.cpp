#include "control_bar.h"

#include <QFontDatabase>
#include <QMainWindow>

#include <vector>

CSizingControlBar::CSizingControlBar() = default;
CSizingControlBar::~CSizingControlBar() = default;

bool CSizingControlBar::Create(const QString& title, QMainWindow* pParent, UINT nID, unsigned dwStyle) {
    setParent(pParent);
    setWindowTitle(title);
    setObjectName(QStringLiteral("bar%1").arg(nID));
    m_nID = nID;
    m_dwBarStyle = dwStyle;
    return OnCreate() != -1;
}

int CSizingControlBar::OnCreate() {
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setMinimumWidth(60);
    return 0;
}

void CSizingControlBar::SetBarStyle(unsigned dwStyle) {
    m_dwBarStyle = dwStyle;
}

void CSizingControlBar::EnableDocking(unsigned dwDockStyle) {
    Qt::DockWidgetAreas areas;
    if (dwDockStyle & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftDockWidgetArea;
    setAllowedAreas(areas);
}

void CSizingControlBar::SetChild(QWidget* child) {
    if (m_dwSCBStyle & SCBS_SIZECHILD)
        setWidget(child);
    else
        child->setParent(this);
}

int CSizingControlBarG::OnCreate() {
    if (CSizingControlBar::OnCreate() == -1)
        return -1;
    // The dock widget's own title bar shows the window title with float and close buttons.
    return 0;
}

int CSizingControlBarCF::OnCreate() {
    if (CSizingControlBarG::OnCreate() == -1)
        return -1;
    const QStringList families = QFontDatabase::families();
    QString face = QStringLiteral("Tahoma");
    if (!families.contains(face))
        face = families.contains(QStringLiteral("Arial")) ? QStringLiteral("Arial")
                                                          : QStringLiteral("Liberation Sans");
    QFont caption = font();
    if (families.contains(face))
        caption.setFamily(face);
    setFont(caption);
    return 0;
}

void DockControlBarsLeft(QMainWindow* frame, const std::vector<CSizingControlBar*>& bars) {
    CSizingControlBar* previous = nullptr;
    QList<QDockWidget*> docks;
    QList<int> widths;
    for (CSizingControlBar* bar : bars) {
        if (previous == nullptr)
            frame->addDockWidget(Qt::LeftDockWidgetArea, bar, Qt::Horizontal);
        else
            frame->splitDockWidget(previous, bar, Qt::Horizontal);
        previous = bar;
        docks << bar;
        widths << CSizingControlBar::kDefaultWidth;
    }
    frame->resizeDocks(docks, widths, Qt::Horizontal);
}
