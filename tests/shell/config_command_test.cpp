// "Configuration..." from the Tools menu: the dialog opens over the main window with or without a
// document, and what OK stores shows in an open document at its next mode switch.
#include "config_dlg.h"

#include "gui_test_support.h"

#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {

using gui_test::AppTest;

class ConfigCommandTest : public AppTest {
protected:
    // Carries out the command; act runs on the dialog once it is up and must close it.
    void RunConfiguration(const std::function<void(CConfigDlg*)>& act) {
        CConfigDlg* seen = nullptr;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            auto* dlg = dynamic_cast<CConfigDlg*>(QApplication::activeModalWidget());
            if (dlg == nullptr || seen != nullptr)
                return;
            seen = dlg;
            EXPECT_EQ(dlg->parentWidget(), Main()) << "the dialog belongs to the main window";
            act(dlg);
            // One that act left open would hang the test instead of failing it.
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dlg->reject();
            }
        });
        timer.start(10);
        EXPECT_TRUE(Main()->ExecuteCommand(ID_CONFIGURATION));
        EXPECT_NE(seen, nullptr) << "the dialog never showed";
    }

    QStringList ToolsMenuTexts() {
        QStringList texts;
        if (QMenu* tools = PrepareMenu(QStringLiteral("&Tools")))
            for (QAction* action : tools->actions())
                if (action->isEnabled())
                    texts << action->text();
        return texts;
    }
};

TEST_F(ConfigCommandTest, OpensFromTheToolsMenuOfBothMenus) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ToolsMenuTexts().contains(QStringLiteral("Configuration...")));
    RunConfiguration([](CConfigDlg* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Configuration (Take effect when open next RFC)"));
        dlg->reject();
    });

    ASSERT_NE(OpenFixture(QStringLiteral("doc.txt"), gui_test::MakeRfc().bytes), nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->GetMenuId() == IDR_QUILLTYPE; }));
    EXPECT_TRUE(ToolsMenuTexts().contains(QStringLiteral("Configuration...")));
    RunConfiguration([](CConfigDlg* dlg) { dlg->reject(); });
}

TEST_F(ConfigCommandTest, NewColoursShowInAnOpenDocumentAtItsNextModeSwitch) {
    StoreFlags(1, 0);
    ASSERT_TRUE(Start());
    const gui_test::RfcFixture rfc = gui_test::MakeRfc();
    CChildFrame* frame = OpenFixture(QStringLiteral("rfc.txt"), rfc.bytes);
    ASSERT_NE(frame, nullptr);
    CQuilletView* view = ViewOf(frame);
    auto colourOfLine = [&](uint32_t line) {
        QTextCursor cursor(view->document()->findBlockByNumber(static_cast<int>(line)));
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat().foreground().color();
    };
    const uint32_t heading = rfc.headings[2].line;
    const QColor before = colourOfLine(heading);

    RunConfiguration([](CConfigDlg* dlg) {
        qobject_cast<QLineEdit*>(dlg->GetDlgItem(IDC_SECTION_RED))->setText(QStringLiteral("200"));
        qobject_cast<QLineEdit*>(dlg->GetDlgItem(IDC_SECTION_GREEN))->setText(QStringLiteral("0"));
        qobject_cast<QLineEdit*>(dlg->GetDlgItem(IDC_SECTION_BLUE))->setText(QStringLiteral("0"));
        dlg->accept();
    });
    EXPECT_EQ(g_cfSection.crTextColor, RGB(200, 0, 0));
    EXPECT_EQ(CProfile::GetProfileInt(QStringLiteral("Config"), QStringLiteral("FontSection_color"), 0),
              RGB(200, 0, 0));
    EXPECT_EQ(colourOfLine(heading), before) << "the open text keeps its formats until it is laid out";

    // Twice: to the other text and back, so that the heading is at the same line again.
    ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
    ASSERT_TRUE(Main()->ExecuteCommand(ID_RESERVE_HEADER_FOOTER));
    ASSERT_EQ(view->GetMode(), DisplayMode::Original);
    EXPECT_EQ(colourOfLine(heading), QColor(200, 0, 0));
}

} // namespace
