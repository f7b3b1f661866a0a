// What a view or a pane asks of the frame it sits in: a document window passes status messages and
// idle updates on to the main window, keeps the values others attach to it on its sub-window, where
// the tab strip reads them, takes bars along its top, and comes to the front when asked; a frame
// without these means refuses them, so that the caller keeps what it offered.
#include "gui_test_support.h"

#include "document.h"
#include "frame.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

#include <memory>

namespace {

class PlainDoc : public CDocument {
public:
    void Serialize(CArchive&) override {}
};

class PlainView : public QPlainTextEdit, public CView {
public:
    explicit PlainView(QWidget* parent) : QPlainTextEdit(parent) {}
    QWidget* GetWidget() override { return this; }
};

// Counts the requests for an idle update that reach it, and has a command whose update handler the
// test switches on.
class CountingMainFrame : public CMDIFrameWnd {
public:
    using CCmdTarget::OnUpdateCommand;
    int requests = 0;
    void RequestIdleUpdate() override {
        ++requests;
        CMDIFrameWnd::RequestIdleUpdate();
    }
};

// A frame that is no window at all.
class BareFrame : public CFrameWnd {
public:
    CView* GetActiveView() const override { return nullptr; }
    void RecalcLayout(BOOL) override {}
};

constexpr UINT kProbeCommand = 41000;

class FrameRequestsTest : public testing::Test {
protected:
    void SetUp() override {
        m_main = std::make_unique<CountingMainFrame>();
        CommandInfo info;
        info.id = kProbeCommand;
        info.text = QStringLiteral("Probe");
        m_main->AddCommand(info);
        m_main->OnUpdateCommand(kProbeCommand, [this](CCmdUI* ui) { ui->Enable(m_bProbeEnabled); });
        m_main->resize(800, 600);
        ASSERT_TRUE(gui_test::WaitExposed(m_main.get()));
        m_first = OpenWindow(m_firstDoc);
        m_second = OpenWindow(m_secondDoc);
        ASSERT_NE(m_first, nullptr);
        ASSERT_NE(m_second, nullptr);
        ASSERT_TRUE(gui_test::WaitFor([&] { return m_main->MDIGetActive() == m_second; }));
    }
    void TearDown() override { m_main.reset(); }

    CMDIChildWnd* OpenWindow(PlainDoc& doc) {
        auto* frame = new CMDIChildWnd;
        const bool created =
            frame->Create(m_main.get(), &doc, [](CDocument* d, CFrameWnd* f, QWidget* parent) {
                auto* view = new PlainView(parent);
                view->Attach(d, f);
                return static_cast<CView*>(view);
            });
        if (!created)
            return nullptr;
        frame->InitialUpdateFrame();
        return frame;
    }

    // The frame as a view sees it.
    static CFrameWnd* FrameOfView(CMDIChildWnd* window) { return window->GetActiveView()->GetParentFrame(); }

    PlainDoc m_firstDoc;
    PlainDoc m_secondDoc;
    std::unique_ptr<CountingMainFrame> m_main;
    CMDIChildWnd* m_first = nullptr;
    CMDIChildWnd* m_second = nullptr;
    bool m_bProbeEnabled = false;
};

TEST_F(FrameRequestsTest, ADocumentWindowPassesStatusAndIdleUpdatesToTheMainWindow) {
    CFrameWnd* frame = FrameOfView(m_first);
    ASSERT_EQ(frame, m_first);
    EXPECT_EQ(frame->GetMDIFrame(), m_main.get());
    EXPECT_EQ(m_main->GetMDIFrame(), m_main.get());

    frame->ShowStatus(QStringLiteral("Section 9 is not in this document."), 6000);
    EXPECT_EQ(m_main->statusBar()->currentMessage(), QStringLiteral("Section 9 is not in this document."));
    m_main->ShowStatus(QStringLiteral("Downloading RFC 9110..."));
    EXPECT_EQ(m_main->statusBar()->currentMessage(), QStringLiteral("Downloading RFC 9110..."));

    // No event is handled in between, so the one request counted is the window's.
    QAction* probe = m_main->GetAction(kProbeCommand);
    ASSERT_NE(probe, nullptr);
    ASSERT_FALSE(probe->isEnabled());
    m_bProbeEnabled = true;
    m_main->requests = 0;
    frame->RequestIdleUpdate();
    EXPECT_EQ(m_main->requests, 1);
    EXPECT_TRUE(gui_test::WaitFor([&] { return probe->isEnabled(); }));
}

TEST_F(FrameRequestsTest, PropertiesAndTopBarsStayWithTheirOwnWindow) {
    FrameOfView(m_first)->SetWindowProperty("rfcTitle", QStringLiteral("RFC 9110: HTTP Semantics"));
    EXPECT_EQ(m_first->GetSubWindow()->property("rfcTitle").toString(),
              QStringLiteral("RFC 9110: HTTP Semantics"));
    EXPECT_EQ(FrameOfView(m_first)->GetWindowProperty("rfcTitle").toString(),
              QStringLiteral("RFC 9110: HTTP Semantics"));
    EXPECT_FALSE(FrameOfView(m_second)->GetWindowProperty("rfcTitle").isValid());
    m_second->GetSubWindow()->setProperty("rfcTitle", QStringLiteral("RFC 8446"));
    EXPECT_EQ(FrameOfView(m_second)->GetWindowProperty("rfcTitle").toString(), QStringLiteral("RFC 8446"));

    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("notice"));
    ASSERT_TRUE(FrameOfView(m_first)->AddTopBar(bar));
    EXPECT_EQ(bar->parentWidget(), m_first);
    EXPECT_EQ(m_first->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(FrameOfView(m_first)->GetTopBar(QStringLiteral("notice")), bar);
    EXPECT_EQ(FrameOfView(m_first)->GetTopBar(QStringLiteral("other")), nullptr);
    EXPECT_EQ(FrameOfView(m_second)->GetTopBar(QStringLiteral("notice")), nullptr);
    EXPECT_FALSE(FrameOfView(m_first)->AddTopBar(nullptr));
}

TEST_F(FrameRequestsTest, ActivatingAWindowBringsItToTheFront) {
    FrameOfView(m_first)->ActivateFrame();
    EXPECT_TRUE(gui_test::WaitFor([&] { return m_main->MDIGetActive() == m_first; }));
    FrameOfView(m_second)->ActivateFrame();
    EXPECT_TRUE(gui_test::WaitFor([&] { return m_main->MDIGetActive() == m_second; }));
    EXPECT_EQ(CMDIChildWnd::FromSubWindow(m_first->GetSubWindow()), m_first);
    EXPECT_EQ(CMDIChildWnd::FromSubWindow(nullptr), nullptr);
}

TEST(FrameWithoutWindowTest, RefusesWhatItHasNoPlaceFor) {
    BareFrame frame;
    QToolBar bar;
    EXPECT_FALSE(frame.AddTopBar(&bar));
    EXPECT_EQ(bar.parent(), nullptr) << "the bar stays the caller's";
    EXPECT_EQ(frame.GetTopBar(QString()), nullptr);
    frame.SetWindowProperty("rfcTitle", QStringLiteral("RFC 1"));
    EXPECT_FALSE(frame.GetWindowProperty("rfcTitle").isValid());
    EXPECT_EQ(frame.GetMDIFrame(), nullptr);
    EXPECT_EQ(frame.GetShownBarWidth(), -1);
}

} // namespace
