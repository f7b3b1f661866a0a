// Commands go to the first target of the active route that knows them: view, document, document
// window, main window, application. A command that no target knows, or whose update handler
// disables it, never runs, however it is triggered.
#include "gui_test_support.h"

#include "document.h"
#include "frame.h"
#include "win_app.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Each target opens its command map to the test.
class RouteApp : public CWinApp {
public:
    using CCmdTarget::OnCommand;
    using CCmdTarget::OnUpdateCommand;
};

class RouteMainFrame : public CMDIFrameWnd {
public:
    using CCmdTarget::OnCommand;
    using CCmdTarget::OnUpdateCommand;
};

class RouteChildFrame : public CMDIChildWnd {
public:
    using CCmdTarget::OnCommand;
    using CCmdTarget::OnUpdateCommand;
};

class RouteDoc : public CDocument {
public:
    // The tests in this file load and save nothing, so the body stays empty.
    void Serialize(CArchive&) override {}
    using CCmdTarget::OnCommand;
    using CCmdTarget::OnUpdateCommand;
};

class RouteView : public QPlainTextEdit, public CView {
public:
    explicit RouteView(QWidget* parent) : QPlainTextEdit(parent) {}
    QWidget* GetWidget() override { return this; }
    using CCmdTarget::OnCommand;
    using CCmdTarget::OnUpdateCommand;
};

// One bit per target, so a set of targets travels as a single number: kDoc | kMain is 2 + 8 = 10.
// Handle() tests the bits one by one.
enum Target : unsigned { kView = 1, kDoc = 2, kChild = 4, kMain = 8, kApp = 16 };

// Every test starts with a main window that has one active document window on m_firstDoc. Handlers
// made by Handle() write to m_log, and the order and content of that log show which target ran.
class CommandRoutingTest : public testing::Test {
protected:
    void SetUp() override {
        m_main = std::make_unique<RouteMainFrame>();
        m_main->resize(800, 600);
        ASSERT_TRUE(gui_test::WaitExposed(m_main.get()));
        m_first = OpenWindow(m_firstDoc);
        ASSERT_NE(m_first, nullptr);
        // Activation can arrive through the event loop after the window is created. The route
        // depends on the active window, so no test may start before this holds.
        ASSERT_TRUE(gui_test::WaitFor([&] { return m_main->MDIGetActive() == m_first; }));
    }
    // The windows go while the documents they show still exist. The documents are members and die
    // with the fixture, after this.
    void TearDown() override {
        m_main.reset(); // takes the windows and their views with it
    }

    // Puts a window with one RouteView on doc into the main window, or returns nullptr when
    // creation fails. The document is passed by address and stays the fixture's, so it must
    // outlive the window.
    RouteChildFrame* OpenWindow(RouteDoc& doc) {
        auto* frame = new RouteChildFrame;
        const bool created =
            frame->Create(m_main.get(), &doc, [](CDocument* d, CFrameWnd* f, QWidget* parent) {
                auto* view = new RouteView(parent);
                view->Attach(d, f);
                // The cast fixes the lambda's return type. RouteView has two base classes, so the
                // conversion has to happen here, where the full type is known.
                return static_cast<CView*>(view);
            });
        if (!created)
            return nullptr;
        frame->InitialUpdateFrame();
        return frame;
    }

    // Needs the concrete type because only RouteView makes OnCommand public. The result is nullptr
    // for a window without a RouteView, and Handle() uses it unchecked, so the frame must have
    // one.
    static RouteView* ViewOf(RouteChildFrame* frame) {
        return dynamic_cast<RouteView*>(frame->GetActiveView());
    }

    // Gives each target in the mask a handler for id that logs the target's name.
    void Handle(UINT id, unsigned mask, RouteChildFrame* frame = nullptr) {
        // A default argument cannot name a member, so nullptr stands for the first window.
        if (frame == nullptr)
            frame = m_first;
        // Builds a handler that keeps id and name by value, since it runs long after Handle() has
        // returned. logger("doc") for 40101 logs "doc:40101".
        auto logger = [this, id](const char* who) {
            return [this, id, who] { m_log.push_back(std::string(who) + ":" + std::to_string(id)); };
        };
        if (mask & kView)
            ViewOf(frame)->OnCommand(id, logger(frame == m_first ? "view" : "view2"));
        // The document is told apart by address: one that is not m_firstDoc is taken to be
        // m_secondDoc.
        if (mask & kDoc)
            frame->GetDocument() == &m_firstDoc ? m_firstDoc.OnCommand(id, logger("doc"))
                                                : m_secondDoc.OnCommand(id, logger("doc2"));
        if (mask & kChild)
            frame->OnCommand(id, logger(frame == m_first ? "child" : "child2"));
        if (mask & kMain)
            m_main->OnCommand(id, logger("main"));
        if (mask & kApp)
            m_app.OnCommand(id, logger("app"));
    }

    // No test hands this object to the main window; the route has to find the application by
    // itself.
    RouteApp m_app;
    RouteDoc m_firstDoc;
    RouteDoc m_secondDoc;
    std::unique_ptr<RouteMainFrame> m_main;
    RouteChildFrame* m_first = nullptr;
    Log m_log;
};

struct RouteCase {
    const char* name;
    // A mask of Target bits, 0 for no handler at all.
    unsigned handlers;
    const char* expected; // nullptr: nobody runs it
};

TEST_F(CommandRoutingTest, FirstTargetOnTheRouteRunsTheCommand) {
    const RouteCase cases[] = {
        {"everyone", kView | kDoc | kChild | kMain | kApp, "view"},
        {"all but the view", kDoc | kChild | kMain | kApp, "doc"},
        {"window, main window, application", kChild | kMain | kApp, "child"},
        {"main window and application", kMain | kApp, "main"},
        {"application only", kApp, "app"},
        {"view and application", kView | kApp, "view"},
        {"document and main window", kDoc | kMain, "doc"},
        {"nobody", 0, nullptr},
    };
    UINT id = 40000;
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Handlers of earlier cases stay registered, so each case takes a fresh id, 40001 to
        // 40008. With a shared id, "application only" would still find the view's handler from the
        // first case.
        ++id;
        Handle(id, c.handlers);
        m_log.clear();
        const bool ran = m_main->ExecuteCommand(id);
        // The query has to agree with the run. It comes before the log is checked, so a query that
        // ran the handler would show up as a second entry.
        EXPECT_EQ(m_main->QueryCommand(id).m_bEnabled, c.expected != nullptr);
        if (c.expected == nullptr) {
            EXPECT_FALSE(ran);
            EXPECT_TRUE(m_log.empty());
        } else {
            EXPECT_TRUE(ran);
            // The whole log is compared: in the first case five targets have a handler, yet
            // "view:40001" must be the only entry.
            EXPECT_EQ(m_log, Log{std::string(c.expected) + ":" + std::to_string(id)});
        }
    }
}

TEST_F(CommandRoutingTest, RouteFollowsTheActiveWindow) {
    RouteChildFrame* second = OpenWindow(m_secondDoc);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return m_main->MDIGetActive() == second; }));
    // Both windows get handlers for the same ids, so only the active window can decide which one
    // runs. 40100 tests view and window, 40101 the document alone.
    Handle(40100, kView | kChild);
    Handle(40100, kView | kChild, second);
    Handle(40101, kDoc);
    Handle(40101, kDoc, second);

    m_main->ExecuteCommand(40100);
    m_main->ExecuteCommand(40101);
    EXPECT_EQ(m_log, (Log{"view2:40100", "doc2:40101"}));

    m_log.clear();
    // Nothing is registered again; activating the first window must be enough to turn the route
    // back.
    m_first->MDIActivate();
    ASSERT_TRUE(gui_test::WaitFor([&] { return m_main->MDIGetActive() == m_first; }));
    m_main->ExecuteCommand(40100);
    m_main->ExecuteCommand(40101);
    EXPECT_EQ(m_log, (Log{"view:40100", "doc:40101"}));
}

TEST_F(CommandRoutingTest, WithoutDocumentWindowsTheRouteIsMainWindowThenApplication) {
    // The view and the window get handlers too, so the test shows that these no longer count once
    // the window has closed.
    Handle(40200, kView | kChild | kMain | kApp);
    Handle(40201, kView | kApp);
    m_first->CloseFrame();
    ASSERT_TRUE(gui_test::WaitFor([&] { return m_main->GetChildFrames().empty(); }));
    // The frame is gone, and Handle() would fall back to this pointer.
    m_first = nullptr;
    EXPECT_EQ(m_main->MDIGetActive(), nullptr);

    m_main->ExecuteCommand(40200);
    m_main->ExecuteCommand(40201);
    EXPECT_EQ(m_log, (Log{"main:40200", "app:40201"}));
}

TEST_F(CommandRoutingTest, UpdateHandlerStateReachesTheAction) {
    QAction* known = m_main->AddCommand(CommandInfo{40300, QStringLiteral("&Known"), {}, {}, {}, {}, false});
    QAction* unknown =
        m_main->AddCommand(CommandInfo{40301, QStringLiteral("&Unknown"), {}, {}, {}, {}, false});
    bool checked = true;
    // An empty handler makes the command known to the window; 40301 gets none anywhere.
    m_first->OnCommand(40300, [] {});
    // The flag is captured by reference, so the test can change the state later without a new
    // handler.
    m_first->OnUpdateCommand(40300, [&checked](CCmdUI* ui) { ui->SetCheck(checked ? 1 : 0); });

    // Refreshes the actions at once instead of waiting for idle time.
    m_main->UpdateAllCommands();
    EXPECT_TRUE(known->isEnabled());
    EXPECT_TRUE(known->isChecked());
    EXPECT_FALSE(unknown->isEnabled()) << "a command that no target knows is disabled";

    checked = false;
    m_main->UpdateAllCommands();
    EXPECT_FALSE(known->isChecked());
}

// The state of an action may be older than the update handler's view of things (it is refreshed at
// idle time); the route asks the handler again before it runs anything.
TEST_F(CommandRoutingTest, DisabledCommandNeverRunsWhateverTriggersIt) {
    bool enabled = false;
    // The main window has a handler as well: a command disabled at the document window must not
    // fall through to it.
    Handle(40400, kChild | kMain);
    m_first->OnUpdateCommand(40400, [&enabled](CCmdUI* ui) { ui->Enable(enabled); });
    QAction* action = m_main->AddCommand(CommandInfo{
        40400, QStringLiteral("&Guarded"), {QKeySequence(Qt::CTRL | Qt::Key_K)}, {}, {}, {}, false});

    EXPECT_FALSE(m_main->ExecuteCommand(40400));
    EXPECT_FALSE(m_main->QueryCommand(40400).m_bEnabled);

    action->setEnabled(true); // stale: the handler still disables the command
    action->trigger();

    // Qt matches a shortcut against the active window, so the key press needs this first.
    m_main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_main.get()));
    // A disabled action ignores its shortcut, and an idle refresh during the wait may have
    // disabled it again.
    action->setEnabled(true);
    QTest::keyClick(ViewOf(m_first), Qt::Key_K, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The message is evaluated only on failure, when the log has an entry, so front() is never
    // called on an empty log.
    EXPECT_TRUE(m_log.empty()) << m_log.front();

    // The same key reaches the command once the handler allows it, so the key path above was live.
    enabled = true;
    action->setEnabled(true);
    QTest::keyClick(ViewOf(m_first), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(gui_test::WaitFor([&] { return !m_log.empty(); }));
    EXPECT_EQ(m_log, Log{"child:40400"});
}

} // namespace
