#include "open_file_tabs.h"

#include "banded_paint_style.h"
#include "document.h"
#include "frame.h"
#include "plain_text.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDynamicPropertyChangeEvent>
#include <QFontMetrics>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// The RFC index's title of the window's document, from whichever of its windows has it.
QString RfcTitleOf(const QMdiSubWindow* sub) {
    QString title = sub->property(RFC_TITLE_PROPERTY).toString();
    if (!title.isEmpty())
        return title;
    if (CMDIChildWnd* frame = CMDIChildWnd::FromSubWindow(sub))
        if (CDocument* doc = frame->GetDocument())
            for (CView* view : doc->GetViews())
                if (CFrameWnd* other = view->GetParentFrame())
                    if (title = other->GetWindowProperty(RFC_TITLE_PROPERTY).toString(); !title.isEmpty())
                        return title;
    return QString();
}

// "RFC 8446" for an RFC the index knows, with the number of the window when its document has more
// than one ("RFC 8446:2"); else the window's title. A tab takes "&" for the mark of a shortcut letter;
// a name shows each one as it is.
QString TabTitle(const QMdiSubWindow* sub) {
    QString title = sub->windowTitle();
    static const QRegularExpression rfcName(QStringLiteral("^RFC \\d+"));
    if (const QRegularExpressionMatch known = rfcName.match(RfcTitleOf(sub)); known.hasMatch()) {
        QString suffix;
        if (CMDIChildWnd* frame = CMDIChildWnd::FromSubWindow(sub))
            if (CDocument* doc = frame->GetDocument(); doc != nullptr && title.startsWith(doc->GetTitle()))
                suffix = title.mid(doc->GetTitle().size());
        title = known.captured() + suffix;
    }
    return title.left(COpenFileTabs::MAX_TITLE).replace(u'&', QStringLiteral("&&"));
}

// A tab's text as it reads, "&&" standing for "&", and back.
QString Unescaped(const QString& text) {
    return QString(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
}
QString Escaped(const QString& text) {
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

// The width the minimum is measured by: a number of four digits with the prefix of its file.
const QString kMinimumSample = QStringLiteral("rfc1234");
const QString kEllipsis = QString(QChar(0x2026));

// Where the text's first number stands: [start, end), or an empty span when it has none.
std::pair<qsizetype, qsizetype> NumberSpan(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && !text[start].isDigit())
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isDigit())
        ++end;
    return {start, end};
}

// Whether the text keeps its front up to the number: an RFC's name ("rfc1234.txt", "RFC 8446:2"),
// whose number follows a short prefix, or any name whose number stands nearer its front than its end;
// else the back from the number on (a draft's version, "...-34.txt").
bool KeepsFront(const QString& text, qsizetype start, qsizetype end) {
    constexpr qsizetype kShortPrefix = 4;
    return start <= kShortPrefix || start <= text.size() - end;
}

// The shortest form of the text that keeps its number whole, with the ellipsis for the rest.
QString ShortestKeepingNumber(const QString& text) {
    const auto [start, end] = NumberSpan(text);
    if (start == end)
        return kEllipsis;
    if (KeepsFront(text, start, end))
        return end == text.size() ? text : text.left(end) + kEllipsis;
    return start == 0 ? text : kEllipsis + text.mid(start);
}

// A file's path and its title are outside text: markup in them shows as the characters it is.
QString TabToolTip(const QMdiSubWindow* sub) {
    QString tip = sub->windowTitle();
    if (CMDIChildWnd* frame = CMDIChildWnd::FromSubWindow(sub))
        if (CDocument* doc = frame->GetDocument(); doc != nullptr && !doc->GetPathName().isEmpty())
            tip = doc->GetPathName();
    const QString title = RfcTitleOf(sub);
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
    // The tabs narrow as more windows open; how a name is shortened is this strip's own.
    setElideMode(Qt::ElideMiddle);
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
    m_pArea = m_pMdiClient.data();
    m_pAreaViewport = m_pArea->viewport();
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
    // Each window is followed from the moment the area takes it; the active one's tab is selected.
    m_pMdiClient->viewport()->installEventFilter(this);
    for (QMdiSubWindow* sub : m_pMdiClient->subWindowList())
        Follow(sub);
    connect(m_pMdiClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) { SelectActive(); });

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
    const CTabWindow& tab = m_arTabWindows[static_cast<std::size_t>(i)];
    return tab.guard.isNull() ? nullptr : tab.pWindow;
}

void COpenFileTabs::UpdateTabs() {
    if (m_pMdiClient == nullptr)
        return;
    m_bUpdating = true;
    setUpdatesEnabled(false);

    // Topmost first; windows still being made or already closed are not open to the user.
    QList<QMdiSubWindow*> windows = m_pMdiClient->subWindowList(QMdiArea::StackingOrder);
    std::reverse(windows.begin(), windows.end());
    windows.removeIf([](const QMdiSubWindow* sub) { return sub->isHidden(); });
    QHash<const QMdiSubWindow*, bool> open;
    for (QMdiSubWindow* sub : windows)
        open.insert(sub, false);

    for (int i = count() - 1; i >= 0; --i) {
        QMdiSubWindow* sub = TabWindow(i);
        if (sub != nullptr && open.contains(sub)) {
            open[sub] = true;
            RefreshTab(i);
        } else {
            removeTab(i);
            m_arTabWindows.erase(m_arTabWindows.begin() + i);
        }
    }
    for (QMdiSubWindow* sub : windows)
        if (!open.value(sub))
            AddTab(sub);
    SelectActive();
    ShowIfWanted();

    setUpdatesEnabled(true);
    m_bUpdating = false;
}

void COpenFileTabs::Follow(QObject* child) {
    // Taken while the area's window is still being constructed, when it is no sub-window yet: its
    // events come here once it is one.
    child->installEventFilter(this);
    connect(child, &QObject::destroyed, this, [this](QObject* gone) { RemoveWindowTab(gone); });
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child); sub != nullptr && !sub->isHidden())
        AddTab(sub);
}

void COpenFileTabs::OnWindowEvent(QMdiSubWindow* sub, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        if (!sub->isHidden() && IndexOf(sub) < 0) {
            AddTab(sub);
            SelectActive();
        }
        break;
    case QEvent::Hide:
        // A window hidden by itself is closed; one hidden with the frame stays open, and so does one
        // that the area hides and shows again on its way to being maximised: its tab keeps its place.
        if (sub->isHidden())
            QTimer::singleShot(0, this, [this, window = QPointer<QMdiSubWindow>(sub)] {
                if (window != nullptr && window->isHidden())
                    RemoveWindowTab(window);
            });
        break;
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
        if (const int i = IndexOf(sub); i >= 0)
            RefreshTab(i);
        break;
    case QEvent::DynamicPropertyChange:
        // The RFC's title of one window names every window on its document.
        if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == RFC_TITLE_PROPERTY) {
            const CMDIChildWnd* frame = CMDIChildWnd::FromSubWindow(sub);
            const CDocument* doc = frame != nullptr ? frame->GetDocument() : nullptr;
            for (int i = 0; i < count(); ++i) {
                const CMDIChildWnd* other = CMDIChildWnd::FromSubWindow(TabWindow(i));
                if (TabWindow(i) == sub ||
                    (doc != nullptr && other != nullptr && other->GetDocument() == doc))
                    RefreshTab(i);
            }
        }
        break;
    default:
        break;
    }
}

int COpenFileTabs::IndexOf(const QMdiSubWindow* sub) const {
    for (std::size_t i = 0; i < m_arTabWindows.size(); ++i)
        if (m_arTabWindows[i].pWindow == sub && !m_arTabWindows[i].guard.isNull())
            return static_cast<int>(i);
    return -1;
}

void COpenFileTabs::AddTab(QMdiSubWindow* sub) {
    const bool updating = std::exchange(m_bUpdating, true);
    ++m_nTabsRefreshed;
    const int i = m_bIcons ? addTab(sub->windowIcon(), TabTitle(sub)) : addTab(TabTitle(sub));
    m_arTabWindows.push_back(CTabWindow{sub, sub, sub});
    setTabToolTip(i, TabToolTip(sub));
    m_bUpdating = updating;
    ShowIfWanted();
}

void COpenFileTabs::RemoveWindowTab(const QObject* sub) {
    const bool updating = std::exchange(m_bUpdating, true);
    // A window gone is a null entry by now; one closed is still itself.
    for (int i = count() - 1; i >= 0; --i)
        if (m_arTabWindows[static_cast<std::size_t>(i)].guard.isNull() ||
            m_arTabWindows[static_cast<std::size_t>(i)].pObject == sub) {
            removeTab(i);
            m_arTabWindows.erase(m_arTabWindows.begin() + i);
        }
    m_bUpdating = updating;
    SelectActive();
    ShowIfWanted();
}

void COpenFileTabs::RefreshTab(int i) {
    QMdiSubWindow* sub = TabWindow(i);
    if (sub == nullptr)
        return;
    ++m_nTabsRefreshed;
    // Only what changed is set again: a new text lays the strip out anew.
    const QString title = TabTitle(sub);
    if (tabText(i) != title)
        setTabText(i, title);
    const QString tip = TabToolTip(sub);
    if (tabToolTip(i) != tip)
        setTabToolTip(i, tip);
    if (m_bIcons && tabIcon(i).cacheKey() != sub->windowIcon().cacheKey())
        setTabIcon(i, sub->windowIcon());
}

void COpenFileTabs::SelectActive() {
    if (m_pMdiClient == nullptr)
        return;
    const int i = IndexOf(m_pMdiClient->currentSubWindow());
    if (i >= 0 && currentIndex() != i) {
        const bool updating = std::exchange(m_bUpdating, true);
        setCurrentIndex(i);
        m_bUpdating = updating;
    }
}

void COpenFileTabs::ShowIfWanted() {
    const bool wanted = count() >= m_nMinWindows;
    if (wanted == isHidden() && m_pFrame != nullptr)
        m_pFrame->RecalcLayout(TRUE);
}

QString COpenFileTabs::ElideKeepingNumber(const QString& text, const QFontMetrics& fm, int width) {
    // However narrow the tab is asked to be, its text keeps what the minimum shows.
    width = std::max(width, MinimumTextWidth(text, fm));
    if (fm.horizontalAdvance(text) <= width)
        return text;
    const auto [start, end] = NumberSpan(text);
    const bool hasNumber = start != end;
    const QString shortest = ShortestKeepingNumber(text);
    if (fm.horizontalAdvance(shortest) >= width)
        return shortest;
    // Kept whole at the front up to the number's end, or at the back from its start; the other side
    // gets what width is left, from its outer end.
    const bool numberInFront = KeepsFront(text, start, end);
    qsizetype keepHead = hasNumber && numberInFront ? end : 0;
    qsizetype keepTail = hasNumber && !numberInFront ? text.size() - start : 0;
    // Characters are given back to both sides in turn, the head first, as long as the text fits.
    QString best = shortest;
    for (;;) {
        bool grown = false;
        for (int side = 0; side < 2; ++side) {
            qsizetype head = keepHead + (side == 0 ? 1 : 0);
            qsizetype tail = keepTail + (side == 1 ? 1 : 0);
            // A character outside the basic plane is kept or dropped whole.
            if (side == 0 && head < text.size() && text[head - 1].isHighSurrogate())
                ++head;
            if (side == 1 && tail < text.size() && text[text.size() - tail].isLowSurrogate())
                ++tail;
            if (head + tail >= text.size())
                continue;
            const QString candidate = text.left(head) + kEllipsis + text.right(tail);
            if (fm.horizontalAdvance(candidate) > width)
                continue;
            keepHead = head;
            keepTail = tail;
            best = candidate;
            grown = true;
        }
        if (!grown)
            return best;
    }
}

int COpenFileTabs::MinimumTextWidth(const QString& text, const QFontMetrics& fm) {
    const int whole = fm.horizontalAdvance(text);
    const int sample = fm.horizontalAdvance(kMinimumSample + kEllipsis);
    return std::min(whole, std::max(sample, fm.horizontalAdvance(ShortestKeepingNumber(text))));
}

QString COpenFileTabs::ShownText(int i) const {
    if (i < 0 || i >= count())
        return QString();
    QStyleOptionTab option;
    initStyleOption(&option, i);
    return option.text;
}

QSize COpenFileTabs::tabSizeHint(int index) const {
    // The size follows from the text and whether there is an icon; the font and style are the same
    // for every tab, and their change empties the store.
    const QString key = tabText(index) + (tabIcon(index).isNull() ? u'0' : u'1');
    if (const auto it = m_sizeByText.constFind(key); it != m_sizeByText.constEnd())
        return *it;
    const QSize size = QTabBar::tabSizeHint(index);
    m_sizeByText.insert(key, size);
    return size;
}

QSize COpenFileTabs::minimumTabSizeHint(int index) const {
    // The whole tab less the part of its text that may give way.
    const QString text = Unescaped(tabText(index));
    const QSize whole = tabSizeHint(index);
    auto it = m_minimumByText.constFind(text);
    if (it == m_minimumByText.constEnd())
        it = m_minimumByText.insert(
            text, std::max(0, fontMetrics().horizontalAdvance(text) - MinimumTextWidth(text, fontMetrics())));
    return QSize(whole.width() - *it, whole.height());
}

void COpenFileTabs::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_sizeByText.clear();
        m_minimumByText.clear();
        m_elidedByText.clear();
    }
    QTabBar::changeEvent(event);
}

void COpenFileTabs::initStyleOption(QStyleOptionTab* option, int tabIndex) const {
    QTabBar::initStyleOption(option, tabIndex);
    const QRect textRect = style()->subElementRect(QStyle::SE_TabBarTabText, option, this);
    // Every tab is styled at each paint of the strip, those scrolled out of sight too.
    const QString text = tabText(tabIndex);
    const QString key = text + QLatin1Char('\n') + QString::number(textRect.width());
    // Widths change as tabs come and go; texts of widths gone are let go now and then.
    if (m_elidedByText.size() > 8 * count() + 256)
        m_elidedByText.clear();
    auto it = m_elidedByText.constFind(key);
    if (it == m_elidedByText.constEnd())
        it = m_elidedByText.insert(
            key, Escaped(ElideKeepingNumber(Unescaped(text), fontMetrics(), textRect.width())));
    option->text = *it;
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

void COpenFileTabs::PaintClientFrame(const QRegion& dirty) {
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
    // The frame's edges are tall and thin: drawn in bands, they keep Qt's painting on this thread.
    CBandedPaintStyle::PaintInBands(&painter, dirty,
                                    [&] { painter.drawPrimitive(QStyle::PE_FrameTabWidget, option); });
}

bool COpenFileTabs::eventFilter(QObject* watched, QEvent* event) {
    // Events come while the document area and its windows are being destroyed too, when they are no
    // longer of their classes: they are told apart by their addresses alone.
    if (m_pAreaViewport != nullptr && watched == m_pAreaViewport && event->type() == QEvent::ChildAdded) {
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            Follow(child);
    } else if (auto* sub = qobject_cast<QMdiSubWindow*>(watched);
               sub != nullptr && m_pArea != nullptr && sub->mdiArea() == m_pArea) {
        OnWindowEvent(sub, event);
    } else if (watched == m_pClient) {
        if (event->type() == QEvent::Resize)
            LayoutClient();
        else if (event->type() == QEvent::Paint)
            PaintClientFrame(static_cast<QPaintEvent*>(event)->region());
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
