// Opens fixture files into CQuilletView windows without index bars inside a plain MDI main window,
// through the document template's open path, with the display settings of the test.
#pragma once

#include "gui_test_support.h"

#include "doc_template.h"
#include "frame.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "resource.h"
#include "settings.h"
#include "win_app.h"

#include <QMdiSubWindow>
#include <QTextBlock>

#include <set>
#include <string>

namespace view_test {

// Colours of the three formats, so that a line's format can be told from its characters.
inline const QColor kDefaultColour(0, 0, 0);
inline const QColor kSectionColour(0, 0, 50);
inline const QColor kHeaderFooterColour(150, 150, 150);

// A main window whose idle update keeps a mode pane, as the program's status bar does, so that a
// test can tell when the status shows a view's mode.
class ModePaneFrame : public CMDIFrameWnd {
public:
    void OnIdle() override {
        CMDIFrameWnd::OnIdle();
        ++m_nIdleUpdates;
        auto* view = dynamic_cast<CQuilletView*>(GetActiveView());
        m_strModePane = view == nullptr                            ? QString()
                        : view->GetMode() == DisplayMode::Original ? QStringLiteral("Original")
                                                                   : QStringLiteral("No Header and Footer");
    }
    const QString& ModePane() const { return m_strModePane; }
    int IdleUpdates() const { return m_nIdleUpdates; }

private:
    QString m_strModePane;
    int m_nIdleUpdates = 0;
};

class ViewTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_settings.IsValid());
        ASSERT_TRUE(m_files.IsValid());
        const CDefaultSet& defaults = GetDefaultSet();
        g_cfDefault = defaults.cfDefault;
        g_cfSection = defaults.cfSection;
        g_cfHeaderFooter = defaults.cfHeaderFooter;
        g_bShowOriginal = 1;
        g_bMaximise = 0;

        m_template = std::make_unique<CMultiDocTemplate>(
            [] { return new CQuilletDoc; }, [] { return new CMDIChildWnd; },
            [](CDocument* doc, CFrameWnd* frame, QWidget* parent) -> CView* {
                auto* view = new CQuilletView(parent);
                view->Attach(doc, frame);
                return view;
            });
        m_main = std::make_unique<ModePaneFrame>();
        m_app.m_pMainWnd = m_main.get();
        for (UINT id : {ID_HISTORY_BACK, ID_HISTORY_FORWARD}) {
            CommandInfo info;
            info.id = id;
            info.text = id == ID_HISTORY_BACK ? QStringLiteral("Back") : QStringLiteral("Forward");
            m_main->AddCommand(info);
        }
        m_main->resize(1000, 760);
        ASSERT_TRUE(gui_test::WaitExposed(m_main.get()));
    }
    void TearDown() override {
        // The windows go first; each document goes with its last window.
        m_main.reset();
        m_app.m_pMainWnd = nullptr;
        m_template.reset();
    }

    CQuilletView* Open(const QByteArray& bytes, const QString& name = QStringLiteral("rfc9999.txt")) {
        const QString path = m_files.Write(name, bytes);
        CDocument* doc = m_template->OpenDocumentFile(path, m_main.get());
        if (doc == nullptr)
            return nullptr;
        auto* view = dynamic_cast<CQuilletView*>(doc->GetViews().back());
        gui_test::WaitFor([&] { return m_main->MDIGetActive() != nullptr; });
        return view;
    }

    static CMDIChildWnd* FrameOf(CQuilletView* view) {
        return dynamic_cast<CMDIChildWnd*>(view->GetParentFrame());
    }

    // A jump as the index trees make it: the line to the top, then recorded.
    static void Jump(CQuilletView* view, long line) {
        CRichEditCtrl& ctrl = view->GetRichEditCtrl();
        ctrl.LineScroll(line - ctrl.GetFirstVisibleLine());
        view->PushPosition(static_cast<uint32_t>(line));
    }

    static std::vector<uint32_t> History(CQuilletView* view) { return view->History().m_arHistory; }

    bool Enabled(UINT id) { return m_main->QueryCommand(id).m_bEnabled; }

    // One letter per control line: D ordinary text, S section heading, H header and footer, - an
    // empty line (no characters to carry a format), ? a line in more than one format, x any other.
    static std::string LineStyles(CQuilletView* view) {
        std::string styles;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            std::set<char> kinds;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                kinds.insert(Classify(it.fragment().charFormat()));
            styles += kinds.empty() ? '-' : kinds.size() > 1 ? '?' : *kinds.begin();
        }
        return styles;
    }

    static char Classify(const QTextCharFormat& format) {
        const bool bold = format.fontWeight() >= QFont::Bold;
        const QColor colour = format.foreground().color();
        if (colour == kSectionColour && bold)
            return 'S';
        if (colour == kHeaderFooterColour && !bold)
            return 'H';
        if (colour == kDefaultColour && !bold)
            return 'D';
        return 'x';
    }

    CWinApp m_app;
    gui_test::ScopedSettings m_settings;
    gui_test::FixtureDir m_files;
    std::unique_ptr<CMultiDocTemplate> m_template;
    std::unique_ptr<ModePaneFrame> m_main;
};

// Lines "Line 0" ... numbered from 0, without a line end after the last.
inline QByteArray PlainLines(int count, bool trailingLineEnd = false) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += "Line " + QByteArray::number(i);
        if (i + 1 < count || trailingLineEnd)
            bytes += '\n';
    }
    return bytes;
}

} // namespace view_test
