// The open path of the document template when something fails half-way: the window cannot be
// made after its view exists, or the file cannot be read. The document goes exactly once and no
// window is left behind.
#include "gui_test_support.h"

#include "doc_template.h"
#include "document.h"
#include "frame.h"
#include "message_box.h"

#include <QMdiArea>
#include <QPlainTextEdit>

#include <stdexcept>

namespace {

int g_nDocsDestroyed = 0;

class CountedDoc : public CDocument {
public:
    explicit CountedDoc(bool bFailRead) : m_bFailRead(bFailRead) {}
    ~CountedDoc() override { ++g_nDocsDestroyed; }
    void Serialize(CArchive&) override {
        if (m_bFailRead)
            throw std::runtime_error("unreadable");
    }

private:
    bool m_bFailRead;
};

class PlainView : public QPlainTextEdit, public CView {
public:
    explicit PlainView(QWidget* parent) : QPlainTextEdit(parent) {}
    QWidget* GetWidget() override { return this; }
};

// A window whose creation fails after the view has been made, as a frame fails when one of its
// panes cannot be created.
class FailingFrame : public CMDIChildWnd {
public:
    int OnCreate() override {
        if (CMDIChildWnd::OnCreate() == -1)
            return -1;
        return -1;
    }
};

class DocTemplateTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.IsValid());
        g_nDocsDestroyed = 0;
        SetMessageBoxHook([this](const QString& text, QMessageBox::Icon) {
            m_messages << text;
            return int(QMessageBox::Ok);
        });
        m_main = std::make_unique<CMDIFrameWnd>();
    }
    void TearDown() override {
        m_main.reset();
        SetMessageBoxHook(nullptr);
    }

    static CView* MakeView(CDocument* doc, CFrameWnd* frame, QWidget* parent) {
        auto* view = new PlainView(parent);
        view->Attach(doc, frame);
        return view;
    }

    gui_test::FixtureDir m_files;
    std::unique_ptr<CMDIFrameWnd> m_main;
    QStringList m_messages;
};

TEST_F(DocTemplateTest, FailuresAfterTheViewExistsDeleteTheDocumentOnceAndLeaveNoWindow) {
    const QString path = m_files.Write(QStringLiteral("rfc.txt"), "1.  Introduction\n");
    struct Case {
        const char* name;
        bool bFrameFails;
        bool bReadFails;
    };
    const Case cases[] = {
        {"the window cannot be made", true, false},
        {"the file cannot be read", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_nDocsDestroyed = 0;
        m_messages.clear();
        CMultiDocTemplate docTemplate(
            [&] { return new CountedDoc(c.bReadFails); },
            [&]() -> CMDIChildWnd* { return c.bFrameFails ? new FailingFrame : new CMDIChildWnd; }, MakeView);

        EXPECT_EQ(docTemplate.OpenDocumentFile(path, m_main.get()), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(g_nDocsDestroyed, 1);
        EXPECT_TRUE(docTemplate.GetDocuments().empty());
        EXPECT_TRUE(m_main->GetMDIClient()->subWindowList().isEmpty());
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages.front().contains(path)) << m_messages.front().toStdString();
    }
}

} // namespace
