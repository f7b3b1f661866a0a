// The zoom and the dark background are one for all views: changed from one view, or by the main
// window's command, they reach every other view open at the time, each keeping its place, and a view
// already closed is not among them.
#include "view_harness.h"

#include "reading_settings.h"

#include <QPointer>
#include <QScrollBar>

#include <array>

namespace {

class ReadingSettingsViewTest : public view_test::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        g_nZoom = ZOOM_NORMAL;
        g_bDarkBackground = 0;
        const gui_test::RfcFixture rfc = gui_test::MakeRfc();
        for (std::size_t i = 0; i < m_views.size(); ++i) {
            m_views[i] = Open(rfc.bytes, QStringLiteral("rfc%1.txt").arg(9990 + i));
            ASSERT_NE(m_views[i], nullptr);
        }
        // Each view somewhere else in its text.
        for (std::size_t i = 0; i < m_views.size(); ++i)
            m_views[i]->GetRichEditCtrl().LineScroll(static_cast<long>(20 + 15 * i));
    }
    void TearDown() override {
        ViewTest::TearDown();
        g_nZoom = ZOOM_NORMAL;
        g_bDarkBackground = 0;
    }

    static double PointSize(CQuilletView* view) { return view->font().pointSizeF(); }
    static QColor Page(CQuilletView* view) { return view->palette().color(QPalette::Base); }
    std::array<long, 3> TopLines() const {
        std::array<long, 3> tops{};
        for (std::size_t i = 0; i < m_views.size(); ++i)
            tops[i] = m_views[i]->GetRichEditCtrl().GetFirstVisibleLine();
        return tops;
    }

    std::array<CQuilletView*, 3> m_views{};
};

TEST_F(ReadingSettingsViewTest, ZoomFromOneViewReachesEveryOtherAtItsPlace) {
    const double normal = PointSize(m_views[0]);
    const std::array<long, 3> tops = TopLines();
    struct Case {
        const char* name;
        void (CQuilletView::*command)();
        std::size_t from;
        int zoom;
    };
    const Case cases[] = {
        {"Zoom In in the first", &CQuilletView::OnViewZoomIn, 0, 110},
        {"Zoom In in the last", &CQuilletView::OnViewZoomIn, 2, 125},
        {"Zoom Out in the middle", &CQuilletView::OnViewZoomOut, 1, 110},
        {"Normal Size in the first", &CQuilletView::OnViewZoomNormal, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (m_views[c.from]->*c.command)();
        EXPECT_EQ(g_nZoom, c.zoom);
        for (CQuilletView* view : m_views)
            EXPECT_DOUBLE_EQ(PointSize(view), normal * c.zoom / 100.0);
        EXPECT_EQ(TopLines(), tops);
    }
}

TEST_F(ReadingSettingsViewTest, DarkBackgroundReachesEveryViewAndAClosedOneIsLeftOut) {
    const QColor light = Page(m_views[0]);
    const QColor dark(30, 30, 30);
    ASSERT_NE(light, dark);
    const std::array<long, 3> tops = TopLines();

    CQuilletView::SetDarkBackgroundOfAllViews(true);
    for (CQuilletView* view : m_views)
        EXPECT_EQ(Page(view), dark);
    EXPECT_EQ(TopLines(), tops);

    // A window closed: the others still follow, and nothing reaches the one that is gone.
    QPointer<QWidget> gone = m_views[2];
    FrameOf(m_views[2])->CloseFrame();
    ASSERT_TRUE(gui_test::WaitFor([&] { return gone.isNull(); }));
    CQuilletView::SetDarkBackgroundOfAllViews(false);
    m_views[0]->OnViewZoomIn();
    for (CQuilletView* view : {m_views[0], m_views[1]}) {
        EXPECT_EQ(Page(view), light);
        EXPECT_EQ(view->GetRichEditCtrl().GetFirstVisibleLine(), tops[view == m_views[0] ? 0 : 1]);
    }
    EXPECT_DOUBLE_EQ(PointSize(m_views[1]), PointSize(m_views[0]));
}

} // namespace
