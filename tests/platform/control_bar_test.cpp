// The docking bars: docked one after another at the left, each in a column of its own and 200
// pixels wide when the window appears; the close button hides a bar, and a bar shown again comes
// back at its former size.
#include "gui_test_support.h"

#include "control_bar.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QPlainTextEdit>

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
