#include "open_file_tabs.h"

#include "document.h"
#include "frame.h"
#include "plain_text.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

#include <algorithm>

namespace {

// A tab takes "&" for the mark of a shortcut letter; a name shows each one as it is.
QString TabTitle(const QMdiSubWindow* sub) {
    return sub->windowTitle().left(COpenFileTabs::MAX_TITLE).replace(u'&', QStringLiteral("&&"));
}

// A file's path and its title are outside text: markup in them shows as the characters it is.
QString TabToolTip(const QMdiSubWindow* sub) {
    QString tip = sub->windowTitle();
    if (auto* frame = dynamic_cast<CMDIChildWnd*>(sub->widget()))
        if (CDocument* doc = frame->GetDocument(); doc != nullptr && !doc->GetPathName().isEmpty())
            tip = doc->GetPathName();
    const QString title = sub->property(RFC_TITLE_PROPERTY).toString();
    return PlainToolTip(title.isEmpty() ? tip : tip + QLatin1Char('\n') + title);
}

} // namespace

COpenFileTabs::COpenFileTabs() {
    setObjectName(QStringLiteral("fileTabs"));
    // The strip never takes the keyboard from the document.
    setFocusPolicy(Qt::NoFocus);
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideRight);
    connect(this, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_bUpdating)
            OnTabSelChange(index);
    });
}

bool COpenFileTabs::Create(CMDIFrameWnd* pFrame, int nFlags) {
    m_pFrame = pFrame;
    m_pMdiClient = pFrame != nullptr ? pFrame->GetMDIClient() : nullptr;
    if (m_pMdiClient == nullptr)
        return false;
    m_bAbove = (nFlags & TABS_ABOVE) != 0;
    m_nMinWindows = (nFlags & TABS_FROM_TWO) ? 2 : 1;
    m_bIcons = (nFlags & TABS_ICONS) != 0;
    setShape(m_bAbove ? QTabBar::RoundedNorth : QTabBar::RoundedSouth);
    if (m_bIcons)
        setIconSize(QSize(16, 16));

    // The frame's client area becomes a holder of the strip and the document area, which keeps its
    // own size and place apart from the strip.
    m_pClient = new QWidget(pFrame);
    m_pClient->setObjectName(QStringLiteral("mdiClientArea"));
    pFrame->takeCentralWidget();
    m_pMdiClient->setParent(m_pClient);
    setParent(m_pClient);
    pFrame->setCentralWidget(m_pClient);
    m_pClient->installEventFilter(this);
    m_pMdiClient->show();

    // A strip shown without tabs keeps the height it has with them.
    QTabBar probe;
    probe.setShape(shape());
    probe.setIconSize(iconSize());
    probe.addTab(m_pMdiClient->windowIcon(), QStringLiteral("X"));
    m_nEmptyHeight = probe.sizeHint().height();

    hide();
    LayoutClient();
    return true;
}

QMdiSubWindow* COpenFileTabs::TabWindow(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= m_arTabWindows.size())
        return nullptr;
    return m_arTabWindows[static_cast<std::size_t>(i)];
}

void COpenFileTabs::UpdateTabs() {
    if (m_pMdiClient == nullptr)
        return;
    m_bUpdating = true;
    setUpdatesEnabled(false);

    QMdiSubWindow* active = m_pMdiClient->currentSubWindow();
    // Topmost first; windows still being made or already closed are not open to the user.
    QList<QMdiSubWindow*> windows = m_pMdiClient->subWindowList(QMdiArea::StackingOrder);
    std::reverse(windows.begin(), windows.end());
    windows.removeIf([](const QMdiSubWindow* sub) { return sub->isHidden(); });

    const auto refresh = [&](int i, QMdiSubWindow* sub) {
        // Only what changed is set again: this runs at every refresh of the frame's title.
        const QString title = TabTitle(sub);
        if (tabText(i) != title)
            setTabText(i, title);
        const QString tip = TabToolTip(sub);
        if (tabToolTip(i) != tip)
            setTabToolTip(i, tip);
        if (m_bIcons && tabIcon(i).cacheKey() != sub->windowIcon().cacheKey())
            setTabIcon(i, sub->windowIcon());
        if (sub == active && currentIndex() != i)
            setCurrentIndex(i);
    };

    for (int i = count() - 1; i >= 0; --i) {
        QMdiSubWindow* sub = TabWindow(i);
        const qsizetype at = sub != nullptr ? windows.indexOf(sub) : -1;
        if (at >= 0) {
            refresh(i, sub);
            windows.removeAt(at);
        } else {
            removeTab(i);
            m_arTabWindows.erase(m_arTabWindows.begin() + i);
        }
    }
    for (QMdiSubWindow* sub : windows) {
        const int i = m_bIcons ? addTab(sub->windowIcon(), TabTitle(sub)) : addTab(TabTitle(sub));
        m_arTabWindows.emplace_back(sub);
        setTabToolTip(i, TabToolTip(sub));
        if (sub == active)
            setCurrentIndex(i);
    }

    const bool wanted = count() >= m_nMinWindows;
    if (wanted == isHidden() && m_pFrame != nullptr)
        m_pFrame->RecalcLayout(TRUE);

    setUpdatesEnabled(true);
    m_bUpdating = false;
}

void COpenFileTabs::ShowTabs(BOOL bShow) {
    m_nMinWindows = bShow ? 0 : TABS_NEVER;
    setVisible(bShow != 0);
    LayoutClient();
}

void COpenFileTabs::OnSizeParent() {
    const bool wanted = count() >= m_nMinWindows;
    if (wanted == isHidden())
        setVisible(wanted);
    LayoutClient();
}

int COpenFileTabs::StripHeight() const {
    return std::max(sizeHint().height(), m_nEmptyHeight);
}

void COpenFileTabs::LayoutClient() {
    if (m_pClient == nullptr || m_pMdiClient == nullptr)
        return;
    const QRect area = m_pClient->rect();
    if (isHidden()) {
        m_pMdiClient->setFrameShape(QFrame::StyledPanel);
        m_pMdiClient->setGeometry(area);
        m_pClient->update();
        return;
    }
    // As a tab widget is laid out: the tabs stand on the frame of the pane, which holds the document
    // area and takes the place of its own frame.
    m_nStripHeight = StripHeight();
    m_nStripWidth = area.width();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_pClient);
    const int inset = 2;
    QRect strip(area.left() + inset, area.top(), area.width() - 2 * inset, m_nStripHeight);
    QRect pane = area.adjusted(0, m_nStripHeight - overlap, 0, 0);
    if (!m_bAbove) {
        strip.moveBottom(area.bottom());
        pane = area.adjusted(0, 0, 0, -(m_nStripHeight - overlap));
    }
    setGeometry(strip);
    raise();
    // Where the style lets the tabs reach into the pane's frame, the document area still begins
    // beyond them.
    QRect inner = pane.adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth);
    if (m_bAbove)
        inner.setTop(std::max(inner.top(), strip.bottom() + 1));
    else
        inner.setBottom(std::min(inner.bottom(), strip.top() - 1));
    m_pMdiClient->setFrameShape(QFrame::NoFrame);
    m_pMdiClient->setGeometry(inner);
    m_pClient->update();
}

void COpenFileTabs::PaintClientFrame() {
    if (isHidden() || m_pMdiClient == nullptr)
        return;
    QStylePainter painter(m_pClient);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(m_pClient);
    const int frameWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_pClient);
    option.rect = m_pMdiClient->geometry().adjusted(-frameWidth, -frameWidth, frameWidth, frameWidth);
    option.lineWidth = frameWidth;
    option.shape = shape();
    option.tabBarSize = size();
    option.tabBarRect = geometry();
    if (currentIndex() >= 0)
        option.selectedTabRect = tabRect(currentIndex()).translated(pos());
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

bool COpenFileTabs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pClient) {
        if (event->type() == QEvent::Resize)
            LayoutClient();
        else if (event->type() == QEvent::Paint)
            PaintClientFrame();
    }
    return QTabBar::eventFilter(watched, event);
}

void COpenFileTabs::OnTabSelChange(int index) {
    QMdiSubWindow* sub = TabWindow(index);
    if (sub != nullptr && m_pMdiClient != nullptr)
        m_pMdiClient->setActiveSubWindow(sub);
}

void COpenFileTabs::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click has selected the tab; the double click maximises its window.
    if (event->button() == Qt::LeftButton) {
        if (QMdiSubWindow* sub = TabWindow(currentIndex()))
            sub->showMaximized();
        event->accept();
        return;
    }
    QTabBar::mouseDoubleClickEvent(event);
}

void COpenFileTabs::mousePressEvent(QMouseEvent* event) {
    // Taken here so that the release, which closes the tab's window, comes here too.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void COpenFileTabs::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton) {
        if (QMdiSubWindow* sub = TabWindow(tabAt(event->position().toPoint())))
            sub->close();
        event->accept();
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

void COpenFileTabs::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    const int index = tabAt(event->pos());
    QPointer<QMdiSubWindow> sub = TabWindow(index);
    if (sub == nullptr)
        return;
    setCurrentIndex(index);
    OnTabSelChange(index);
    // The window's own menu, whose choice acts on that window; it may close it.
    QPointer<QMenu> menu = sub->systemMenu();
    if (menu != nullptr)
        menu->exec(event->globalPos());
}
