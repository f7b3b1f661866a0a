// What reaches the screen when the text in sight changes: a switch between a document's two texts is
// one paint of its final state (the new text at the top, its references in sight underlined, the
// status showing the new mode); a document's first paint shows its references already; each step of
// a held Page Down paints once, the lines it brings underlined in that paint.
#include "view_harness.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

#include <algorithm>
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

// Records the paints of every view's text, from windows made after it as well.
class PaintProbe : public QObject {
public:
    explicit PaintProbe(const view_test::ModePaneFrame* main) : m_main(main) {
        qApp->installEventFilter(this);
    }
    ~PaintProbe() override { qApp->removeEventFilter(this); }
    std::vector<PaintRecord> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* view = qobject_cast<QPlainTextEdit*>(watched->parent());
        auto* quillet = dynamic_cast<CQuilletView*>(view);
        if (quillet == nullptr || watched != quillet->viewport())
            return false;
        paints.push_back(
            {quillet->GetMode(),
             quillet->document()
                 ->findBlockByNumber(static_cast<int>(quillet->GetRichEditCtrl().GetFirstVisibleLine()))
                 .text(),
             quillet->document()->blockCount(), quillet->Highlights(HighlightLayer::References).size(),
             m_main->ModePane()});
        return false;
    }

private:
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
        PaintProbe probe(m_main.get());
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

// A text whose every body line holds a reference, so that any lines in sight have some.
QByteArray ReferencedRfc(int pages) {
    gui_test::RfcFixture rfc = gui_test::MakeRfc({pages, 40, 8, true});
    rfc.bytes.replace("words that a reader reads", "words of RFC 2119 that a reader reads");
    return rfc.bytes;
}

// Whether the view's underlines are those of the lines now in sight: some, and none beyond them (the
// view reads a line or two more on each side, for references that wrap into sight).
bool UnderlinesFollowTheSight(CQuilletView* view) {
    const QList<QTextEdit::ExtraSelection>& marks = view->Highlights(HighlightLayer::References);
    if (marks.isEmpty())
        return false;
    const int top = static_cast<int>(view->GetRichEditCtrl().GetFirstVisibleLine());
    const int rows = view->viewport()->height() / std::max(1, view->fontMetrics().lineSpacing());
    return std::all_of(marks.begin(), marks.end(), [&](const QTextEdit::ExtraSelection& mark) {
        const int block = mark.cursor.block().blockNumber();
        return block >= top - 2 && block <= top + rows + 4;
    });
}

TEST_F(ViewTest, FirstPaintOfADocumentShowsItsReferences) {
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    PaintProbe probe(m_main.get());
    CQuilletView* view = Open(ReferencedRfc(3));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(gui_test::WaitFor([&] { return !probe.paints.empty(); }));
    SettleEvents();

    const qsizetype underlines = view->Highlights(HighlightLayer::References).size();
    EXPECT_GT(underlines, 0);
    for (std::size_t i = 0; i < probe.paints.size(); ++i)
        EXPECT_EQ(probe.paints[i].underlines, underlines) << "paint " << i << " of " << probe.paints.size();
    QApplication::setCursorFlashTime(flashTime);
}

TEST_F(ViewTest, HeldPageDownPaintsEachStepOnceWithTheLinesItBrings) {
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    CQuilletView* view = Open(ReferencedRfc(12));
    ASSERT_NE(view, nullptr);
    view->setFocus();
    ASSERT_TRUE(gui_test::WaitFor([&] { return UnderlinesFollowTheSight(view); }));
    SettleEvents();

    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        PaintProbe probe(m_main.get());
        const long top = view->GetRichEditCtrl().GetFirstVisibleLine();
        QTest::keyClick(view, Qt::Key_PageDown);
        ASSERT_GT(view->GetRichEditCtrl().GetFirstVisibleLine(), top);
        EXPECT_TRUE(UnderlinesFollowTheSight(view))
            << "the step's paint would lack the new lines' underlines";
        ASSERT_TRUE(gui_test::WaitFor([&] { return !probe.paints.empty(); }));
        SettleEvents();
        ASSERT_EQ(probe.paints.size(), 1u) << "a step painted twice";
        EXPECT_EQ(probe.paints.front().underlines, view->Highlights(HighlightLayer::References).size());
    }

    // Keys that come faster than the loop handles them: the underlines are those of the place reached
    // as soon as the keys are handled.
    for (int key = 0; key < 10; ++key) {
        QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
        QCoreApplication::postEvent(view,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier));
    }
    const long before = view->GetRichEditCtrl().GetFirstVisibleLine();
    ASSERT_TRUE(gui_test::WaitFor([&] {
        return view->GetRichEditCtrl().GetFirstVisibleLine() > before && UnderlinesFollowTheSight(view);
    }));
    QApplication::setCursorFlashTime(flashTime);
}

} // namespace
