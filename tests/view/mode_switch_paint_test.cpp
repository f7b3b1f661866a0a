// A switch between a document's two texts reaches the screen as one paint of its final state: the new
// text at the top, its references in sight underlined, the status showing the new mode.
#include "view_harness.h"

#include <QPointer>

#include <vector>

namespace {

using view_test::ViewTest;

// What the viewport showed at each of its paints.
struct PaintRecord {
    DisplayMode mode;
    QString firstLine;
    int lines;
    qsizetype underlines;
    QString modePane;
};

class PaintProbe : public QObject {
public:
    PaintProbe(CQuilletView* view, const view_test::ModePaneFrame* main) : m_view(view), m_main(main) {
        view->viewport()->installEventFilter(this);
    }
    std::vector<PaintRecord> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == m_view->viewport())
            paints.push_back(
                {m_view->GetMode(),
                 m_view->document()
                     ->findBlockByNumber(static_cast<int>(m_view->GetRichEditCtrl().GetFirstVisibleLine()))
                     .text(),
                 m_view->document()->blockCount(), m_view->Highlights(HighlightLayer::References).size(),
                 m_main->ModePane()});
        return false;
    }

private:
    QPointer<CQuilletView> m_view;
    const view_test::ModePaneFrame* m_main;
};

// Lets every piece of work that is waiting run: a zero timer started now fires after the zero timers
// started before it, and a pass of the loop then handles the updates they asked for.
void SettleEvents() {
    for (int round = 0; round < 2; ++round) {
        bool fired = false;
        QTimer::singleShot(0, [&fired] { fired = true; });
        ASSERT_TRUE(gui_test::WaitFor([&] { return fired; }));
    }
}

TEST_F(ViewTest, ModeSwitchPaintsOnceInTheFinalState) {
    // A blinking caret would paint on its own.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    gui_test::RfcFixture rfc = gui_test::MakeRfc({3, 40, 8, true});
    rfc.bytes.replace("words that a reader reads", "words of RFC 2119 that a reader reads");
    CQuilletView* view = Open(rfc.bytes);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return !view->Highlights(HighlightLayer::References).isEmpty(); }));
    SettleEvents();

    const DisplayMode modes[] = {DisplayMode::NoHeaderFooter, DisplayMode::Original};
    for (const DisplayMode mode : modes) {
        SCOPED_TRACE(mode == DisplayMode::Original ? "to the original" : "to no header and footer");
        PaintProbe probe(view, m_main.get());
        view->GetDocument()->SetDisplayMode(mode);
        ASSERT_TRUE(gui_test::WaitFor([&] { return !probe.paints.empty(); }));
        SettleEvents();

        const RfcText text = view->GetDocument()->Text(mode);
        const QString top =
            gui_test::ShownLines(QByteArray(text.text, static_cast<qsizetype>(text.length))).at(0);
        const qsizetype underlines = view->Highlights(HighlightLayer::References).size();
        EXPECT_GT(underlines, 0);
        ASSERT_EQ(probe.paints.size(), 1u) << "the switch painted an intermediate frame";
        const PaintRecord& first = probe.paints.front();
        EXPECT_EQ(first.mode, mode);
        EXPECT_EQ(first.firstLine, top);
        EXPECT_EQ(first.lines, view->document()->blockCount());
        EXPECT_EQ(first.underlines, underlines);
        EXPECT_EQ(first.modePane, mode == DisplayMode::Original ? QStringLiteral("Original")
                                                                : QStringLiteral("No Header and Footer"));
    }
    QApplication::setCursorFlashTime(flashTime);
}

} // namespace
