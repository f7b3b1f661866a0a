// The docking bars: docked one after another at the left, each in a column of its own and 200
// pixels wide when the window appears; the close button hides a bar, and a bar shown again comes
// back at its former size.
#include "gui_test_support.h"

#include "control_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyle>

namespace {

class ControlBarTest : public testing::Test {
protected:
    void SetUp() override {
        m_frame.setCentralWidget(new QPlainTextEdit);
        const char* titles[] = {"First Bar", "Second Bar", "Third Bar"};
        UINT id = 123;
        for (int i = 0; i < 3; ++i) {
            m_bars[i].Create(QString::fromUtf8(titles[i]), &m_frame, id++);
            m_bars[i].EnableDocking(CBRS_ALIGN_LEFT);
            m_bars[i].SetSCBStyle(m_bars[i].GetSCBStyle() | SCBS_SIZECHILD);
            m_bars[i].SetChild(new QPlainTextEdit);
        }
        DockControlBarsLeft(&m_frame, {&m_bars[0], &m_bars[1], &m_bars[2]});
        m_frame.resize(1100, 700);
        ASSERT_TRUE(gui_test::WaitExposed(&m_frame));
    }

    QAbstractButton* CloseButton(CSizingControlBar& bar) {
        return bar.findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
    }

    QMainWindow m_frame;
    CSizingControlBarCF m_bars[3];
};

TEST_F(ControlBarTest, BarsStartTwoHundredPixelsWideInColumnsOfTheirOwn) {
    for (CSizingControlBarCF& bar : m_bars) {
        SCOPED_TRACE(bar.windowTitle().toStdString());
        EXPECT_TRUE(bar.IsWindowVisible());
        EXPECT_FALSE(bar.isFloating());
        EXPECT_EQ(m_frame.dockWidgetArea(&bar), Qt::LeftDockWidgetArea);
        EXPECT_TRUE(gui_test::WaitFor([&] { return bar.width() == CSizingControlBar::kDefaultWidth; }))
            << bar.width();
        // With the child-sizing flag the bar's one child fills it.
        ASSERT_NE(bar.widget(), nullptr);
        EXPECT_GE(bar.widget()->width(), bar.width() - 8);
    }
    // Side by side, left to right in docking order, all left of the central widget.
    EXPECT_LT(m_bars[0].geometry().right(), m_bars[1].geometry().left());
    EXPECT_LT(m_bars[1].geometry().right(), m_bars[2].geometry().left());
    EXPECT_LT(m_bars[2].geometry().right(), m_frame.centralWidget()->geometry().left());
}

TEST_F(ControlBarTest, CloseButtonHidesTheBarAndShowingBringsItBack) {
    const int formerWidth = m_bars[1].width();
    QAbstractButton* close = CloseButton(m_bars[1]);
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(gui_test::WaitFor([&] { return !m_bars[1].IsWindowVisible(); }));
    EXPECT_TRUE(m_bars[0].IsWindowVisible());
    EXPECT_TRUE(m_bars[2].IsWindowVisible());
    // The space goes to the others.
    EXPECT_TRUE(
        gui_test::WaitFor([&] { return m_bars[2].geometry().left() <= m_bars[0].geometry().right() + 20; }));

    m_bars[1].ShowWindow(true);
    EXPECT_TRUE(m_bars[1].IsWindowVisible());
    EXPECT_TRUE(gui_test::WaitFor([&] { return m_bars[1].width() == formerWidth; })) << m_bars[1].width();
}

} // namespace

// The caption buttons' icons come from one cache for all bars, and look as the application style
// draws them; the style of everything else in a bar is the application's.
TEST_F(ControlBarTest, CaptionIconsAreSharedAndLookAsTheApplicationStyleDrawsThem) {
    for (const QStyle::StandardPixmap icon :
         {QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton}) {
        SCOPED_TRACE(static_cast<int>(icon));
        const QIcon first = m_bars[0].style()->standardIcon(icon, nullptr, &m_bars[0]);
        const QIcon second = m_bars[2].style()->standardIcon(icon, nullptr, &m_bars[2]);
        EXPECT_EQ(first.cacheKey(), second.cacheKey());
        const QIcon drawn = QApplication::style()->standardIcon(icon, nullptr, &m_bars[0]);
        ASSERT_FALSE(drawn.isNull());
        EXPECT_EQ(first.pixmap(16, 16).toImage(), drawn.pixmap(16, 16).toImage());
    }
    const auto* proxy = qobject_cast<const QProxyStyle*>(m_bars[0].style());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->baseStyle()->name(), QApplication::style()->name());
    // A caption button still shows its icon.
    QAbstractButton* close = CloseButton(m_bars[1]);
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->icon().isNull());
}
