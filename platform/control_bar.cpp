/*
 * Sets up dockable bars and lays them out along the left edge of a main window. Create names a bar
 * and then calls the virtual OnCreate, where the derived classes run their base step first.
 * DockControlBarsLeft takes existing bars and places them side by side.
 */
#include "control_bar.h"

#include "title_icon_style.h"

#include <QFontDatabase>
#include <QMainWindow>

#include <vector>

CSizingControlBar::CSizingControlBar() {
    // Every bar of every window shows the same caption buttons: their icons are drawn once.
    setStyle(CTitleIconStyle::Shared());
}
CSizingControlBar::~CSizingControlBar() = default;

void CSizingControlBar::Create(const QString& title, QMainWindow* pParent, UINT nID) {
    setParent(pParent);
    setWindowTitle(title);
    // The id goes into the object name, so id 7 gives "bar7"; QMainWindow identifies docks by this
    // name when it saves and restores a layout.
    setObjectName(QStringLiteral("bar%1").arg(nID));
    m_nID = nID;
    OnCreate();
}

void CSizingControlBar::OnCreate() {
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setMinimumWidth(60);
}

// Replaces the areas that OnCreate allowed, so it has to follow Create.
void CSizingControlBar::EnableDocking(unsigned dwDockStyle) {
    Qt::DockWidgetAreas areas;
    if (dwDockStyle & CBRS_ALIGN_LEFT)
        areas |= Qt::LeftDockWidgetArea;
    setAllowedAreas(areas);
}

// The style is read at this moment, so SCBS_SIZECHILD must be set beforehand for the child to
// become the dock's widget.
void CSizingControlBar::SetChild(QWidget* child) {
    if (m_dwSCBStyle & SCBS_SIZECHILD)
        setWidget(child);
    else
        child->setParent(this);
}

void CSizingControlBarG::OnCreate() {
    // The dock widget's own title bar shows the window title with float and close buttons.
    CSizingControlBar::OnCreate();
}

void CSizingControlBarCF::OnCreate() {
    CSizingControlBarG::OnCreate();
    const QStringList families = QFontDatabase::families();
    QString face = QStringLiteral("Tahoma");
    if (!families.contains(face))
        face = families.contains(QStringLiteral("Arial")) ? QStringLiteral("Arial")
                                                          : QStringLiteral("Liberation Sans");
    QFont caption = font();
    // With none of the three families installed, the font keeps its current family.
    if (families.contains(face))
        caption.setFamily(face);
    setFont(caption);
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
