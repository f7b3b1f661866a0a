// The text of a document is laid out once: a view widened after its text is in (as the views of a
// start with files to open are, when the window comes to its size) must not lay every line out
// again, since the text document then keeps a layout object per line for as long as the text lives.
// Documents named at start-up, reopened from the last session or handed over by a later start are
// all laid out at one width.
#include "gui_test_support.h"

#include <QPointer>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace {

using gui_test::AppTest;

// Notes, for each document view whose width changes while it holds a text, the width its text was
// laid out at before; a view whose text is now laid out at another width had all of its lines laid
// out again.
class WidthChangeCounter : public QObject {
public:
    WidthChangeCounter() { QCoreApplication::instance()->installEventFilter(this); }
    ~WidthChangeCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int Count() const {
        int count = 0;
        for (const Seen& seen : m_seen)
            if (seen.view != nullptr && LaidOutWidth(seen.view) != seen.width)
                ++count;
        return count;
    }
    QString Where() const {
        QStringList where;
        for (const Seen& seen : m_seen)
            if (seen.view != nullptr)
                where << QStringLiteral("laid out at %1, now at %2")
                             .arg(seen.width)
                             .arg(LaidOutWidth(seen.view));
        return where.join(QStringLiteral("; "));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Resize || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* view = dynamic_cast<CQuilletView*>(widget);
        if (view == nullptr)
            if (auto* parent = dynamic_cast<CQuilletView*>(widget->parentWidget());
                parent != nullptr && parent->viewport() == widget)
                view = parent;
        if (view == nullptr || view->document()->blockCount() <= 1)
            return false;
        const auto* resize = static_cast<QResizeEvent*>(event);
        const bool known =
            std::any_of(m_seen.begin(), m_seen.end(), [&](const Seen& s) { return s.view == view; });
        if (resize->oldSize().width() != resize->size().width() && !known)
            m_seen.push_back({view, LaidOutWidth(view)});
        return false;
    }

private:
    struct Seen {
        QPointer<CQuilletView> view;
        qreal width = 0;
    };
    // The width the first line was laid out at: the view's own whenever all lines were laid out
    // again for a new width.
    static qreal LaidOutWidth(const CQuilletView* view) {
        const QTextLayout* layout = view->document()->firstBlock().layout();
        return layout != nullptr && layout->lineCount() > 0 ? layout->lineAt(0).width() : -1;
    }
    std::vector<Seen> m_seen;
};

class StartLayoutTest : public AppTest {
protected:
    QString WriteRfc(const QString& name) {
        gui_test::RfcShape shape;
        shape.pages = 30;
        return m_files.Write(name, gui_test::MakeRfc(shape).bytes);
    }
    void ExpectEveryViewShown(std::size_t documents) {
        ASSERT_EQ(Frames().size(), documents);
        for (CChildFrame* frame : Frames()) {
            CQuilletView* view = ViewOf(frame);
            ASSERT_NE(view, nullptr);
            EXPECT_GT(view->document()->blockCount(), 1000);
            EXPECT_TRUE(gui_test::WaitFor([&] { return view->isVisible(); }));
        }
    }
};

TEST_F(StartLayoutTest, DocumentsNamedAtStartUpAreLaidOutAtTheirShownWidthOnly) {
    struct Case {
        const char* name;
        int files;
    };
    for (const Case& c : {Case{"one file", 1}, Case{"three files", 3}}) {
        SCOPED_TRACE(c.name);
        QStringList arguments;
        for (int i = 0; i < c.files; ++i)
            arguments << WriteRfc(
                QStringLiteral("%1/rfc%2.txt").arg(QString::fromUtf8(c.name)).arg(9000 + i));
        WidthChangeCounter counter;
        ASSERT_TRUE(Start(arguments));
        ExpectEveryViewShown(static_cast<std::size_t>(c.files));
        EXPECT_EQ(counter.Count(), 0) << counter.Where().toStdString();
        Quit();
    }
}

TEST_F(StartLayoutTest, DocumentsReopenedFromTheLastSessionAreLaidOutOnce) {
    const QString a = WriteRfc(QStringLiteral("rfc9001.txt"));
    const QString b = WriteRfc(QStringLiteral("rfc9002.txt"));
    ASSERT_TRUE(Start({a, b}));
    ASSERT_TRUE(Main()->ExecuteCommand(ID_REOPEN_DOCUMENTS));
    Quit();

    WidthChangeCounter counter;
    ASSERT_TRUE(Start());
    ExpectEveryViewShown(2);
    EXPECT_EQ(counter.Count(), 0) << counter.Where().toStdString();
}

TEST_F(StartLayoutTest, DocumentHandedOverToARunningWindowIsLaidOutOnce) {
    ASSERT_TRUE(Start());
    WidthChangeCounter counter;
    m_app->OpenHandedOver({WriteRfc(QStringLiteral("rfc9003.txt")).toLocal8Bit()}, {});
    ASSERT_TRUE(gui_test::WaitFor([&] { return Main()->MDIGetActive() != nullptr; }));
    ExpectEveryViewShown(1);
    EXPECT_EQ(counter.Count(), 0) << counter.Where().toStdString();
}

} // namespace
