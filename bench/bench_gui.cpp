// Benchmarks of the window side: opening a document into its view, the Qt floor of the same
// bytes in a bare plain text edit, a mode switch, a jump to a line, Find of a frequent word, Page
// Down held, the reader's steps on a very long line, and the memory a document adds.
#include "bench_inputs.h"

#include "child_frame.h"
#include "doc_template.h"
#include "index_model.h"
#include "index_tree.h"
#include "main_frame.h"
#include "pdf_compactor.h"
#include "profile.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "reading_settings.h"
#include "rfc_errata.h"
#include "rfc_generator.h"
#include "settings.h"
#include "text_decode.h"
#include "text_search.h"
#include "win_app.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPageSize>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>

#include <fstream>
#include <malloc.h>
#include <random>
#include <unistd.h>

namespace {

// One main frame and template for the whole run, as in the program.
struct GuiFixture {
    GuiFixture() {
        // Benchmarks never touch the user's own settings.
        CProfile::SetStorageRoot(settingsDir.path());
        LoadSettings();
        frame = std::make_unique<CMainFrame>();
        frame->OnCreate();
        frame->resize(1200, 850);
        frame->show();
        // Views out of sight rest only in the benchmark that measures it: a rest in the middle of
        // another would be timed with it.
        frame->SetRestDelay(-1);
        docTemplate = std::make_unique<CMultiDocTemplate>(
            [] { return new CQuilletDoc; }, [] { return new CChildFrame; },
            [](CDocument* doc, CFrameWnd* f, QWidget* parent) -> CView* {
                auto* view = new CQuilletView(parent);
                view->Attach(doc, f);
                return view;
            });
    }
    QTemporaryDir settingsDir;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CMultiDocTemplate> docTemplate;
};

GuiFixture* g_pGui = nullptr;
QApplication* g_pApp = nullptr;

GuiFixture& Gui() {
    if (g_pGui == nullptr)
        g_pGui = new GuiFixture;
    return *g_pGui;
}

void Paint(QWidget* widget) {
    QApplication::processEvents();
    const QPixmap pixmap = widget->grab();
    benchmark::DoNotOptimize(pixmap.cacheKey());
}

void CloseAll() {
    for (CMDIChildWnd* child : Gui().frame->GetChildFrames())
        delete child->GetSubWindow();
    QApplication::processEvents();
}

CQuilletView* Open(const std::string& path) {
    CDocument* doc = Gui().docTemplate->OpenDocumentFile(QString::fromStdString(path), Gui().frame.get());
    return doc != nullptr ? dynamic_cast<CQuilletView*>(doc->GetFirstView()) : nullptr;
}

void BM_OpenAndShow(benchmark::State& state, std::string path) {
    for (auto _ : state) {
        CQuilletView* view = Open(path);
        if (view == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        Paint(view->viewport());
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
}

// The open as above with an errata list of 50 errata of the RFC in use: the errata are placed in both
// texts and marked before the first paint, as when the program opens an RFC with its list present.
void BM_OpenAndShowWithErrata(benchmark::State& state, std::string input) {
    // Named as an RFC, so that its errata are the list's.
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("rfc9999.txt"));
    QFile::copy(QString::fromStdString(input), named);
    const std::string path = named.toStdString();
    CRfcErrata errata(nullptr);
    {
        CQuilletView* view = Open(path);
        CQuilletDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
        if (doc == nullptr) {
            state.SkipWithError("cannot open the file");
            return;
        }
        // Quotes of lines spread over the text, and a few that are nowhere.
        auto list = std::make_shared<ErrataList>();
        const RfcText text = doc->Text(DisplayMode::Original);
        const std::string all(text.text, text.length);
        const unsigned number = doc->GetRfcNumber();
        for (int i = 0; i < 50; ++i) {
            Erratum e;
            e.id = static_cast<uint64_t>(i + 1);
            e.rfc = number;
            e.docId = "RFC" + std::to_string(number);
            e.status = "Verified";
            e.type = i % 2 == 0 ? "Technical" : "Editorial";
            std::size_t at = all.find('\n', all.size() / 50 * static_cast<std::size_t>(i));
            const std::size_t end = at == std::string::npos ? std::string::npos : all.find('\n', at + 1);
            e.origText = i % 10 == 9 || end == std::string::npos
                             ? std::string("words that are nowhere at all")
                             : all.substr(at + 1, end - at - 1);
            list->errata.push_back(std::move(e));
        }
        errata.UseList(list);
        CloseAll();
    }
    std::size_t marks = 0;
    for (auto _ : state) {
        CQuilletView* view = Open(path);
        if (view == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        errata.Apply(view->GetDocument());
        Paint(view->viewport());
        marks = view->Errata().Marks().size();
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
    state.counters["marks"] = static_cast<double>(marks);
}

// The open as above with the references in sight underlined on the screen: the first paint shows
// them, and should any follow it once the events are handled, the view is painted again with them.
void BM_OpenShowAndMarkReferences(benchmark::State& state, std::string path) {
    std::size_t marks = 0;
    for (auto _ : state) {
        CQuilletView* view = Open(path);
        if (view == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        Paint(view->viewport());
        const QList<QTextEdit::ExtraSelection> painted = view->Highlights(HighlightLayer::References);
        QApplication::processEvents();
        if (view->Highlights(HighlightLayer::References).size() != painted.size())
            Paint(view->viewport());
        marks = static_cast<std::size_t>(view->Highlights(HighlightLayer::References).size());
        state.PauseTiming();
        CloseAll();
        state.ResumeTiming();
    }
    state.counters["marks"] = static_cast<double>(marks);
}

// A bare plain text edit as the floors have it: unwrapped, the window's size, shown, holding the
// file's bytes as the view reads them.
void ShowFloorEdit(QPlainTextEdit& edit, const std::string& path, bool readOnly) {
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setReadOnly(readOnly);
    edit.resize(900, 700);
    edit.show();
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    edit.setPlainText(QString::fromUtf8(file.read(1'999'999)));
}

void BM_QtFloor(benchmark::State& state, std::string path) {
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.resize(900, 700);
    edit.show();
    for (auto _ : state) {
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.read(1'999'999);
        edit.setPlainText(QString::fromUtf8(bytes));
        Paint(edit.viewport());
        state.PauseTiming();
        edit.clear();
        state.ResumeTiming();
    }
}

// The floor above reuses one text document, whose memory the process already holds after the
// first run; a new window needs a new one. Here each run makes a bare plain text edit of the same
// size in a shown window, as opening a document into a window of its own must at least do.
void BM_QtFloorNewEdit(benchmark::State& state, std::string path) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    for (auto _ : state) {
        auto* edit = new QPlainTextEdit(&window);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->resize(900, 700);
        edit->show();
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.read(1'999'999);
        edit->setPlainText(QString::fromUtf8(bytes));
        Paint(edit->viewport());
        state.PauseTiming();
        delete edit;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// The view's printing into a PDF file in the mode the document opens in, as --print-to-pdf does,
// on A4 paper, the engine's file compacted and written out; the document is opened once, outside
// the timing. Bytes per second are the RFC's.
void BM_PrintToPdf(benchmark::State& state, std::string path) {
    CQuilletView* view = Open(path);
    if (view == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    QTemporaryDir out;
    const QString draft = out.filePath(QStringLiteral("draft.pdf"));
    const QString pdf = out.filePath(QStringLiteral("bench.pdf"));
    qint64 engineBytes = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(draft);
        printer.setPageSize(QPageSize(QPageSize::A4));
        if (!view->OnPrint(printer)) {
            state.SkipWithError("printing failed");
            break;
        }
        QFile engine(draft);
        engine.open(QIODevice::ReadOnly);
        const QByteArray printed = engine.readAll();
        engineBytes = printed.size();
        QFile file(pdf);
        file.open(QIODevice::WriteOnly);
        file.write(CompactPdfText(printed));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            QFileInfo(QString::fromStdString(path)).size());
    state.counters["pdf_KiB"] = static_cast<double>(QFileInfo(pdf).size()) / 1024.0;
    state.counters["engine_KiB"] = static_cast<double>(engineBytes) / 1024.0;
    CloseAll();
}

void BM_ModeSwitch(benchmark::State& state, std::string path) {
    CQuilletView* view = Open(path);
    if (view == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    for (auto _ : state) {
        view->GetDocument()->SetDisplayMode(
            view->GetMode() == DisplayMode::Original ? DisplayMode::NoHeaderFooter : DisplayMode::Original);
        Paint(view->viewport());
    }
    CloseAll();
}

QString CopyOf(const std::string& path, const QTemporaryDir& dir, int i);

// Bringing a resting window to the front: its text laid out again at its place, the references in
// sight marked, painted. The window behind it is another document, so that each step wakes one.
void BM_WakeRestingWindow(benchmark::State& state, std::string path) {
    static QTemporaryDir dir;
    CQuilletView* resting = Open(CopyOf(path, dir, 0).toStdString());
    CQuilletView* front = Open(path);
    if (resting == nullptr || front == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    auto* restingFrame = dynamic_cast<CMDIChildWnd*>(resting->GetParentFrame());
    auto* frontFrame = dynamic_cast<CMDIChildWnd*>(front->GetParentFrame());
    resting->GoToLine(static_cast<uint32_t>(resting->GetRichEditCtrl().GetLineCount() / 2),
                      LineJump::FromIndex);
    for (auto _ : state) {
        state.PauseTiming();
        frontFrame->MDIActivate();
        Paint(front->viewport());
        resting->Rest();
        state.ResumeTiming();
        restingFrame->MDIActivate();
        Paint(resting->viewport());
    }
    CloseAll();
}

// The jump of an index tree: the line to the top of the view and into the history; with paint,
// also the view drawn at its new place.
void GoToLine(benchmark::State& state, const std::string& path, bool paint) {
    CQuilletView* view = Open(path);
    auto* frame = view != nullptr ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr;
    if (frame == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    CIndexTree& tree = frame->m_wndSectionIndexBar.Tree();
    std::mt19937 random(42);
    const long lines = view->GetRichEditCtrl().GetLineCount();
    std::uniform_int_distribution<long> pick(0, lines - 1);
    for (auto _ : state) {
        tree.GoToLine(static_cast<uint32_t>(pick(random)));
        if (paint)
            Paint(view->viewport());
        else
            benchmark::DoNotOptimize(view->GetRichEditCtrl().GetFirstVisibleLine());
    }
    CloseAll();
}

void BM_GoToLine(benchmark::State& state, std::string path) {
    GoToLine(state, path, false);
}
void BM_GoToLineAndPaint(benchmark::State& state, std::string path) {
    GoToLine(state, path, true);
}

// Counts the paints of a widget and notes when the last one ended, on one clock.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, const QElapsedTimer& clock) : m_widget(widget), m_clock(clock) {
        widget->installEventFilter(this);
    }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }
    int paints = 0;
    qint64 lastPaintNs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_widget || event->type() != QEvent::Paint || m_bInside)
            return false;
        // The paint is handed on from here, so that its end is on the clock too.
        ++paints;
        m_bInside = true;
        QCoreApplication::sendEvent(watched, event);
        m_bInside = false;
        lastPaintNs = m_clock.nsecsElapsed();
        return true;
    }

private:
    bool m_bInside = false;
    QWidget* m_widget;
    const QElapsedTimer& m_clock;
};

// Find of a word that every screen holds, from a place anywhere in the text: the match selected, the
// matches in sight marked, the view painted. The count of all matches that the status bar shows is
// not waited for (it follows the paint); each search is a new one, so that the count is due again.
// `count_ms`: how long the count of the whole text then took to show, the loop running meanwhile.
void BM_FindFrequentWord(benchmark::State& state, std::string path) {
    CQuilletView* view = Open(path);
    if (view == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    Paint(view->viewport());
    // Find says its count in the status bar of the application's main window.
    CWinApp app;
    app.m_pMainWnd = Gui().frame.get();
    QStatusBar* status = Gui().frame->statusBar();
    const int length = static_cast<int>(view->document()->characterCount());
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, length - 1);
    FindState find;
    find.strFind = QStringLiteral("the");
    double countNs = 0;
    for (auto _ : state) {
        view->FindNext(find);
        const QPixmap pixmap = view->viewport()->grab();
        benchmark::DoNotOptimize(pixmap.cacheKey());
        state.PauseTiming();
        QElapsedTimer counting;
        counting.start();
        while (!status->currentMessage().contains(QStringLiteral("Match ")) && counting.elapsed() < 10'000)
            QApplication::processEvents();
        if (counting.elapsed() >= 10'000) {
            state.SkipWithError("the count never came");
            break;
        }
        countNs += static_cast<double>(counting.nsecsElapsed());
        // Somewhere else, and a search the view has not counted.
        view->ShowFindHighlights({QStringLiteral("RFC")}, false, false);
        view->GetRichEditCtrl().SetSel(pick(random), pick(random) * 0);
        status->clearMessage();
        Paint(view->viewport());
        state.ResumeTiming();
    }
    state.counters["count_ms"] =
        countNs / 1e6 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    CloseAll();
}

// The floor: a bare plain text edit's own find of the same word, painted.
void BM_QtFloorFind(benchmark::State& state, std::string path) {
    QPlainTextEdit edit;
    ShowFloorEdit(edit, path, true);
    Paint(edit.viewport());
    const int length = edit.document()->characterCount();
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, length - 1);
    for (auto _ : state) {
        edit.find(QStringLiteral("the"));
        const QPixmap pixmap = edit.viewport()->grab();
        benchmark::DoNotOptimize(pixmap.cacheKey());
        state.PauseTiming();
        QTextCursor cursor(edit.document());
        cursor.setPosition(pick(random));
        edit.setTextCursor(cursor);
        Paint(edit.viewport());
        state.ResumeTiming();
    }
}

// Page Down held at 100 Hz: 100 key presses and releases posted 10 ms apart, handled by the event
// loop as they come, from the top of the text. The time is that from the last key to the end of the
// last paint (`lag_ms`, also the benchmark's time), `frames` the paints of the viewport meanwhile.
void PageDownHeld(benchmark::State& state, QPlainTextEdit& edit, QWidget* target) {
    constexpr int kKeys = 100;
    constexpr qint64 kSpacingNs = 10'000'000;
    // Once the last key is handled, what it set going has this long to reach the screen.
    constexpr qint64 kSettleNs = 300'000'000;
    double frames = 0;
    for (auto _ : state) {
        edit.verticalScrollBar()->setValue(0);
        QTextCursor top(edit.document());
        edit.setTextCursor(top);
        Paint(edit.viewport());
        QElapsedTimer clock;
        PaintWatch watch(edit.viewport(), clock);
        clock.start();
        qint64 lastKeyNs = 0;
        for (int sent = 0; sent < kKeys;) {
            if (clock.nsecsElapsed() >= sent * kSpacingNs) {
                QCoreApplication::postEvent(
                    target, new QKeyEvent(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier));
                QCoreApplication::postEvent(
                    target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier));
                ++sent;
                lastKeyNs = clock.nsecsElapsed();
            }
            QApplication::processEvents(QEventLoop::AllEvents);
        }
        const qint64 settleUntil = clock.nsecsElapsed() + kSettleNs;
        while (clock.nsecsElapsed() < settleUntil)
            QApplication::processEvents(QEventLoop::AllEvents);
        const double lag = static_cast<double>(std::max<qint64>(0, watch.lastPaintNs - lastKeyNs)) / 1e9;
        state.SetIterationTime(lag);
        frames += watch.paints;
    }
    state.counters["frames"] = frames / static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

void BM_PageDownHeld(benchmark::State& state, std::string path) {
    CQuilletView* view = Open(path);
    if (view == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame());
    if (frame != nullptr)
        frame->m_wndPageIndexBar.ShowWindow(true);
    view->setFocus();
    Paint(view->viewport());
    PageDownHeld(state, *view, view);
    CloseAll();
}

// The floor: the same keys to a bare read-only plain text edit holding the same bytes.
void BM_QtFloorPageDownHeld(benchmark::State& state, std::string path) {
    QPlainTextEdit edit;
    ShowFloorEdit(edit, path, true);
    edit.setFocus();
    PageDownHeld(state, edit, &edit);
}

// A scroll to anywhere in the text, the references of the new lines found and underlined, painted.
void BM_ScrollAndMarkReferences(benchmark::State& state, std::string path) {
    CQuilletView* view = Open(path);
    if (view == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    QScrollBar* bar = view->verticalScrollBar();
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, bar->maximum());
    for (auto _ : state) {
        bar->setValue(pick(random));
        Paint(view->viewport());
    }
    CloseAll();
}

// One scroll step of the reader, three lines down, with the index following it: the section and
// page trees mark their row and the status bar's section is looked up, as after a turn of the wheel.
void BM_ScrollFollow(benchmark::State& state, std::string path) {
    CQuilletView* view = Open(path);
    auto* frame = view != nullptr ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr;
    if (frame == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    frame->m_wndPageIndexBar.ShowWindow(true);
    QScrollBar* bar = view->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 3 > bar->maximum() ? 0 : bar->value() + 3);
        benchmark::DoNotOptimize(view->GetSectionAtTopText().size());
    }
    CloseAll();
}

// The floor: the same steps in a bare plain text edit holding the same bytes.
void BM_QtFloorScroll(benchmark::State& state, std::string path) {
    QPlainTextEdit edit;
    ShowFloorEdit(edit, path, false);
    QScrollBar* bar = edit.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 3 > bar->maximum() ? 0 : bar->value() + 3);
        benchmark::DoNotOptimize(bar->value());
    }
}

// The reader's steps on a very long line, each painted: "scroll" moves the scroll bar three lines on
// with the long line kept in sight (on a text of one line: a screen's width to the right), "caret"
// moves the caret one character on and runs the idle update of the commands and the status bar,
// "find" goes to the next match of Find, "menu" opens the context menu's state (the reference under
// the pointer and the commands brought up to date) without showing it, "zoom" steps the zoom in and
// out. The caret starts in the middle of the long line, which starts in sight.
enum class LongLineAction { Scroll, Caret, Find, Menu, Zoom };

const struct {
    const char* name;
    LongLineAction action;
} kLongLineActions[] = {{"scroll", LongLineAction::Scroll},
                        {"caret", LongLineAction::Caret},
                        {"find", LongLineAction::Find},
                        {"menu", LongLineAction::Menu},
                        {"zoom", LongLineAction::Zoom}};

// The longest line of the edit's text, and the caret placed in its middle with the line in sight.
QTextBlock PlaceOnLongestLine(QPlainTextEdit& edit) {
    QTextBlock longest = edit.document()->begin();
    for (QTextBlock block = longest; block.isValid(); block = block.next())
        if (block.length() > longest.length())
            longest = block;
    QTextCursor cursor(longest);
    cursor.setPosition(longest.position() + longest.length() / 2);
    edit.setTextCursor(cursor);
    edit.verticalScrollBar()->setValue(std::max(0, longest.blockNumber() - 10));
    edit.ensureCursorVisible();
    return longest;
}

// The scroll step shared by the view and its floor.
void ScrollStep(QPlainTextEdit& edit, const QTextBlock& longest, int step) {
    QScrollBar* vertical = edit.verticalScrollBar();
    if (vertical->maximum() > 0) {
        const int first = std::max(0, longest.blockNumber() - 30);
        vertical->setValue(first + (step * 3) % 30);
    } else {
        QScrollBar* horizontal = edit.horizontalScrollBar();
        const int next = horizontal->value() + edit.viewport()->width();
        horizontal->setValue(next > horizontal->maximum() ? 0 : next);
    }
}

void SendKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

const QString kLongLineWord = QStringLiteral("Section");

void BM_LongLineActions(benchmark::State& state, std::string path, LongLineAction action) {
    CQuilletView* view = Open(path);
    if (view == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    Paint(view->viewport());
    const QTextBlock longest = PlaceOnLongestLine(*view);
    Paint(view->viewport());
    FindState find;
    find.strFind = kLongLineWord;
    int step = 0;
    for (auto _ : state) {
        ++step;
        switch (action) {
        case LongLineAction::Scroll:
            ScrollStep(*view, longest, step);
            break;
        case LongLineAction::Caret:
            SendKey(view, Qt::Key_Right);
            Gui().frame->OnIdle();
            break;
        case LongLineAction::Find:
            view->FindNext(find);
            break;
        case LongLineAction::Menu: {
            const QPoint at = view->cursorRect().center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
            view->References().ContextMenuOpens(&event);
            delete view->GetContextMenu();
            view->References().ContextMenuClosed();
            break;
        }
        case LongLineAction::Zoom:
            CQuilletView::SetZoomOfAllViews(ZoomStep(g_nZoom, step % 2 == 1 ? 1 : -1));
            break;
        }
        Paint(view->viewport());
    }
    CQuilletView::SetZoomOfAllViews(ZOOM_NORMAL);
    state.counters["focus"] = view->hasFocus() ? 1 : 0;
    state.counters["marks"] = static_cast<double>(view->Highlights(HighlightLayer::References).size() +
                                                  view->Highlights(HighlightLayer::FindMatches).size());
    CloseAll();
}

// The floor: the same steps in a bare plain text edit holding the same bytes, read-only with a caret
// as the view is; the caret's step without an idle update, the menu's the edit's own standard menu,
// Find the edit's own search.
void BM_QtFloorLongLine(benchmark::State& state, std::string path, LongLineAction action) {
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setReadOnly(true);
    edit.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit.resize(900, 700);
    edit.show();
    // With the focus, as the view of the active window has it: only then is the caret drawn.
    edit.activateWindow();
    edit.setFocus();
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::ReadOnly);
    edit.setPlainText(QString::fromUtf8(file.read(1'999'999)));
    Paint(edit.viewport());
    const QTextBlock longest = PlaceOnLongestLine(edit);
    Paint(edit.viewport());
    const QFont font = edit.font();
    int step = 0;
    for (auto _ : state) {
        ++step;
        switch (action) {
        case LongLineAction::Scroll:
            ScrollStep(edit, longest, step);
            break;
        case LongLineAction::Caret:
            SendKey(&edit, Qt::Key_Right);
            break;
        case LongLineAction::Find:
            if (!edit.find(kLongLineWord)) {
                edit.moveCursor(QTextCursor::Start);
                edit.find(kLongLineWord);
            }
            break;
        case LongLineAction::Menu:
            delete edit.createStandardContextMenu();
            break;
        case LongLineAction::Zoom: {
            QFont zoomed = font;
            zoomed.setPointSizeF(font.pointSizeF() * (step % 2 == 1 ? 1.1 : 1.0));
            edit.setFont(zoomed);
            break;
        }
        }
        Paint(edit.viewport());
    }
    state.counters["focus"] = edit.hasFocus() ? 1 : 0;
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Hands the heap's free pages back to the system before a measurement starts: what earlier work
// (a benchmark before, a repetition, a warm-up) freed would otherwise be handed out again without
// a page more and hide part of what the measured step holds.
void ReturnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// The memory counters of one measurement, per item added: "added_MiB", the resident memory as the
// process holds it right after (what a reader's system sees), and "live_MiB", the same once the
// heap's free pages are handed back (what the items themselves keep).
void CountAdded(benchmark::State& state, long before, int items) {
    const long after = ResidentKiB();
    ReturnFreedMemory();
    const long live = ResidentKiB();
    state.counters["added_MiB"] = static_cast<double>(after - before) / 1024.0 / items;
    state.counters["live_MiB"] = static_cast<double>(live - before) / 1024.0 / items;
}

// A copy of the file under a name of its own: a path already open would only bring its window back.
QString CopyOf(const std::string& path, const QTemporaryDir& dir, int i) {
    const QString copy = dir.filePath(QStringLiteral("copy%1.txt").arg(i));
    QFile::remove(copy);
    QFile::copy(QString::fromStdString(path), copy);
    return copy;
}

// Resident memory that one more open document adds: a first document of the same bytes is open
// and painted, so that what the first view of a run costs once (fonts, glyphs, the style) is paid;
// three more copies open, each a document of its own, and the counters are their average.
void BM_DocumentMemory(benchmark::State& state, std::string path) {
    CQuilletView* first = Open(path);
    if (first == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    Paint(first->viewport());
    QTemporaryDir dir;
    constexpr int kCopies = 3;
    for (auto _ : state) {
        ReturnFreedMemory();
        const long before = ResidentKiB();
        for (int i = 0; i < kCopies; ++i)
            if (CQuilletView* view = Open(CopyOf(path, dir, i).toStdString()))
                Paint(view->viewport());
        CountAdded(state, before, kCopies);
        state.PauseTiming();
        CloseAll();
        first = Open(path);
        state.ResumeTiming();
    }
    CloseAll();
}

// Resident memory that opening one document adds, its window painted whole with the tree in sight:
// the texts, the index and the trees, on inputs whose index is as large as a file can make it. A
// first document of the same bytes is open and painted before, as in BM_DocumentMemory.
void BM_OpenMemory(benchmark::State& state, std::string path) {
    if (Open(path) == nullptr) {
        state.SkipWithError("cannot open the file");
        return;
    }
    Paint(Gui().frame.get());
    QTemporaryDir dir;
    for (auto _ : state) {
        ReturnFreedMemory();
        const long before = ResidentKiB();
        if (Open(CopyOf(path, dir, 0).toStdString()) == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        Paint(Gui().frame.get());
        CountAdded(state, before, 1);
        state.PauseTiming();
        CloseAll();
        Open(path);
        Paint(Gui().frame.get());
        state.ResumeTiming();
    }
    CloseAll();
}

// What an index tree itself costs: the document is loaded first, then one tree of each kind is
// filled from it and laid out; the counter is the resident memory the trees add per entry. A small
// tree is painted before, so that what the first tree of a run costs once (the style, the fonts and
// their glyphs, the icon) is paid and not spread over the entries.
void BM_IndexTreeMemory(benchmark::State& state, std::string path) {
    std::ifstream in(path, std::ios::binary);
    CMemFile file(std::vector<char>(std::istreambuf_iterator<char>(in), {}));
    CRfcDocument doc;
    doc.LoadRfc(&file);
    const std::string small = "1.  Introduction\n\n   Text.\n\n2.  Body\n\n2.1.  Part\n\n   Text.\n";
    CMemFile smallFile(std::vector<char>(small.begin(), small.end()));
    CRfcDocument smallDoc;
    smallDoc.LoadRfc(&smallFile);
    CIndexTree first;
    first.Create(nullptr, 3);
    first.Model().FillSections(smallDoc, DisplayMode::Original);
    first.resize(200, 600);
    first.show();
    Paint(&first);
    double bytesPerEntry = 0;
    double addedMiB = 0;
    for (auto _ : state) {
        ReturnFreedMemory();
        const long before = ResidentKiB();
        CIndexTree pages;
        CIndexTree sections;
        pages.Create(nullptr, 1);
        sections.Create(nullptr, 2);
        pages.Model().FillPages(doc);
        sections.Model().FillSections(doc, DisplayMode::Original);
        for (CIndexTree* tree : {&pages, &sections}) {
            tree->resize(200, 600);
            tree->show();
            Paint(tree);
        }
        const long added = ResidentKiB() - before;
        const auto entries = static_cast<double>(pages.model()->rowCount() + doc.SectionHeadings().size());
        addedMiB = static_cast<double>(added) / 1024.0;
        bytesPerEntry = static_cast<double>(added) * 1024.0 / std::max(entries, 1.0);
    }
    state.counters["added_MiB"] = addedMiB;
    state.counters["bytes_per_entry"] = bytesPerEntry;
}

// The floor of the two above: bare plain text edits holding the same bytes, as the tabs of one
// window, each shown in the place of the one before, as documents show in the main frame. A first
// edit with the same bytes is painted before, so that the floor, too, pays once for what the first
// text edit of a run costs and for its window's backing store; three more edits follow, and the
// counters are their average.
void BM_QtFloorMemory(benchmark::State& state, std::string path) {
    QWidget window;
    window.resize(900, 700);
    std::vector<std::unique_ptr<QPlainTextEdit>> edits;
    const auto addEdit = [&] {
        QFile file(QString::fromStdString(path));
        file.open(QIODevice::ReadOnly);
        auto edit = std::make_unique<QPlainTextEdit>(&window);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setGeometry(0, 0, 900, 700);
        if (!edits.empty())
            edits.back()->hide();
        edit->show();
        edit->setPlainText(QString::fromUtf8(file.read(1'999'999)));
        Paint(edit->viewport());
        edits.push_back(std::move(edit));
    };
    window.show();
    addEdit();
    constexpr int kEdits = 3;
    for (auto _ : state) {
        ReturnFreedMemory();
        const long before = ResidentKiB();
        for (int i = 0; i < kEdits; ++i)
            addEdit();
        CountAdded(state, before, kEdits);
        state.PauseTiming();
        edits.resize(1);
        edits.back()->show();
        state.ResumeTiming();
    }
}

// Twenty texts of the sizes of most RFCs (0.3 to 0.6 MB), each in a file of its own, written once.
const std::vector<std::string>& ManyDocumentPaths() {
    static QTemporaryDir dir;
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> list;
        constexpr int kDocuments = 20;
        for (int i = 0; i < kDocuments; ++i) {
            const std::size_t bytes = 300'000 + static_cast<std::size_t>(i) * 300'000 / (kDocuments - 1);
            const std::string text = rfc_gen::SizedText(bytes);
            const std::string path = dir.filePath(QStringLiteral("rfc%1.txt").arg(9000 + i)).toStdString();
            std::ofstream(path, std::ios::binary)
                .write(text.data(), static_cast<std::streamsize>(text.size()));
            list.push_back(path);
        }
        return list;
    }();
    return paths;
}

// Memory per further document with twenty RFC-sized documents open in one main frame, each opened
// and painted with its window in front, as a reader opens them one after another. A first document
// is open and painted before, so that what the first window of a run costs once is paid.
// range(0) 1: the windows behind the one in front rest, as they do once out of sight for the rest
// delay; 0: every view stays awake.
void BM_ManyDocumentsMemory(benchmark::State& state) {
    const std::vector<std::string>& paths = ManyDocumentPaths();
    const bool resting = state.range(0) != 0;
    const auto restingViews = [] {
        int n = 0;
        for (CMDIChildWnd* child : Gui().frame->GetChildFrames())
            n += child->GetActiveView() != nullptr && child->GetActiveView()->IsResting() ? 1 : 0;
        return n;
    };
    for (auto _ : state) {
        state.PauseTiming();
        CloseAll();
        if (Open(paths.back()) == nullptr) {
            state.SkipWithError("cannot open the file");
            break;
        }
        Paint(Gui().frame.get());
        state.ResumeTiming();
        ReturnFreedMemory();
        const long before = ResidentKiB();
        for (std::size_t i = 0; i + 1 < paths.size(); ++i) {
            if (Open(paths[i]) == nullptr) {
                state.SkipWithError("cannot open the file");
                return;
            }
            Paint(Gui().frame.get());
        }
        if (resting) {
            Gui().frame->SetRestDelay(0);
            const int behind = static_cast<int>(paths.size()) - 1;
            for (int pass = 0; pass < 1000 && restingViews() < behind; ++pass)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            Gui().frame->SetRestDelay(-1);
            state.counters["resting"] = restingViews();
        }
        CountAdded(state, before, static_cast<int>(paths.size()) - 1);
    }
    CloseAll();
}

// The floor of the above: bare plain text edits in one window holding the same texts, each shown in
// the place of the one before, a first one painted before the count.
void BM_QtFloorManyMemory(benchmark::State& state) {
    const std::vector<std::string>& paths = ManyDocumentPaths();
    for (auto _ : state) {
        QWidget window;
        window.resize(1200, 850);
        window.show();
        std::vector<std::unique_ptr<QPlainTextEdit>> edits;
        const auto addEdit = [&](const std::string& path) {
            QFile file(QString::fromStdString(path));
            file.open(QIODevice::ReadOnly);
            auto edit = std::make_unique<QPlainTextEdit>(&window);
            edit->setLineWrapMode(QPlainTextEdit::NoWrap);
            edit->setReadOnly(true);
            edit->setGeometry(0, 0, 1200, 850);
            if (!edits.empty())
                edits.back()->hide();
            edit->show();
            edit->setPlainText(QString::fromUtf8(file.read(1'999'999)));
            Paint(&window);
            edits.push_back(std::move(edit));
        };
        addEdit(paths.back());
        ReturnFreedMemory();
        const long before = ResidentKiB();
        for (std::size_t i = 0; i + 1 < paths.size(); ++i)
            addEdit(paths[i]);
        CountAdded(state, before, static_cast<int>(paths.size()) - 1);
    }
}

// Opening range(0) small documents one after another, each brought to the front as the program does
// it, and closing them all again: the figure per document stays flat when both grow linearly.
void BM_OpenAndCloseMany(benchmark::State& state) {
    static QTemporaryDir dir;
    const int n = static_cast<int>(state.range(0));
    std::vector<QString> paths;
    for (int i = 0; i < n; ++i) {
        const QString path = dir.filePath(QStringLiteral("rfc%1.txt").arg(i + 1));
        if (!QFileInfo::exists(path)) {
            QFile file(path);
            const QByteArray text = QByteArray("1.  Introduction\n\n   Document ") + QByteArray::number(i) +
                                    "\n\n2.  Body\n\n   A line of text.\n";
            if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
                state.SkipWithError("cannot write the documents");
                return;
            }
        }
        paths.push_back(path);
    }
    CloseAll();
    for (auto _ : state) {
        for (const QString& path : paths)
            if (Gui().docTemplate->OpenDocumentFile(path, Gui().frame.get()) == nullptr) {
                state.SkipWithError("cannot open a document");
                return;
            }
        QApplication::processEvents();
        // Closed as the user closes them, the active one first, each close activating the next.
        while (CMDIChildWnd* active = Gui().frame->MDIGetActive()) {
            active->CloseFrame();
            QApplication::processEvents();
        }
        CloseAll();
    }
    // Seconds of each document's open and close.
    state.counters["per_document"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

void RegisterGuiBenchmarks() {
    // The window classes need an application; without a display they run offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "scrivolo-bench";
    static char* argv[] = {name, nullptr};
    g_pApp = new QApplication(argc, argv);
    // The documents open from files, as in the program.
    static QTemporaryDir dir;
    struct Entry {
        const char* name;
        void (*fn)(benchmark::State&, std::string);
    };
    // Memory first: what earlier benchmarks freed would otherwise be handed out again and hide part
    // of a document's cost. For exact figures run each memory benchmark alone (--benchmark_filter).
    const Entry entries[] = {{"BM_DocumentMemory", BM_DocumentMemory},
                             {"BM_QtFloorMemory", BM_QtFloorMemory},
                             {"BM_OpenAndShow", BM_OpenAndShow},
                             {"BM_OpenShowAndMarkReferences", BM_OpenShowAndMarkReferences},
                             {"BM_OpenAndShowWithErrata", BM_OpenAndShowWithErrata},
                             {"BM_QtFloor", BM_QtFloor},
                             {"BM_QtFloorNewEdit", BM_QtFloorNewEdit},
                             {"BM_PrintToPdf", BM_PrintToPdf},
                             {"BM_ModeSwitch", BM_ModeSwitch},
                             {"BM_WakeRestingWindow", BM_WakeRestingWindow},
                             {"BM_GoToLine", BM_GoToLine},
                             {"BM_GoToLineAndPaint", BM_GoToLineAndPaint},
                             {"BM_ScrollAndMarkReferences", BM_ScrollAndMarkReferences},
                             {"BM_ScrollFollow", BM_ScrollFollow},
                             {"BM_QtFloorScroll", BM_QtFloorScroll},
                             {"BM_FindFrequentWord", BM_FindFrequentWord},
                             {"BM_QtFloorFind", BM_QtFloorFind},
                             {"BM_PageDownHeld", BM_PageDownHeld},
                             {"BM_QtFloorPageDownHeld", BM_QtFloorPageDownHeld}};
    // Many RFC-sized documents in one main frame, beside as many bare edits in one window.
    benchmark::RegisterBenchmark("BM_ManyDocumentsMemory", BM_ManyDocumentsMemory)
        ->ArgName("resting")
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_QtFloorManyMemory", BM_QtFloorManyMemory)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    // Many small documents: the cost of each stays the same however many are open.
    benchmark::RegisterBenchmark("BM_OpenAndCloseMany", BM_OpenAndCloseMany)
        ->Arg(100)
        ->Arg(500)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    for (const BenchInput& input : BenchInputs()) {
        const std::string path = dir.filePath(QString::fromStdString(input.name + ".txt")).toStdString();
        std::ofstream(path, std::ios::binary)
            .write(input.bytes.data(), static_cast<std::streamsize>(input.bytes.size()));
        for (const Entry& e : entries) {
            auto* bench =
                benchmark::RegisterBenchmark((std::string(e.name) + "/" + input.name).c_str(), e.fn, path);
            bench->Unit(benchmark::kMillisecond);
            if (std::string(e.name).find("Memory") != std::string::npos)
                bench->Iterations(1);
            // A held key takes a second and more of real time: a few runs, timed by the lag alone.
            if (std::string(e.name).find("PageDownHeld") != std::string::npos)
                bench->UseManualTime()->Iterations(5);
            if (std::string(e.name).rfind("BM_GoToLine", 0) == 0 ||
                std::string(e.name).find("Scroll") != std::string::npos)
                bench->Unit(benchmark::kMicrosecond);
        }
    }
    // The inputs that once hung the window or the printing, beside the figures above.
    const struct {
        const char* input;
        const char* name;
        void (*fn)(benchmark::State&, std::string);
    } pathological[] = {{"formfeeds", "BM_IndexTreeMemory", BM_IndexTreeMemory},
                        {"headings", "BM_IndexTreeMemory", BM_IndexTreeMemory},
                        {"formfeeds", "BM_OpenMemory", BM_OpenMemory},
                        {"formfeeds", "BM_QtFloorMemory", BM_QtFloorMemory},
                        {"headings", "BM_OpenMemory", BM_OpenMemory},
                        {"headings", "BM_QtFloorMemory", BM_QtFloorMemory},
                        {"formfeeds", "BM_OpenAndShow", BM_OpenAndShow},
                        {"formfeeds", "BM_QtFloor", BM_QtFloor},
                        {"headings", "BM_OpenAndShow", BM_OpenAndShow},
                        {"headings", "BM_QtFloor", BM_QtFloor},
                        {"blanklines", "BM_PrintToPdf", BM_PrintToPdf},
                        {"longline", "BM_OpenAndShow", BM_OpenAndShow},
                        {"longline", "BM_QtFloor", BM_QtFloor},
                        {"longline", "BM_ModeSwitch", BM_ModeSwitch},
                        {"longline-middle", "BM_OpenAndShow", BM_OpenAndShow},
                        {"longline-middle", "BM_QtFloor", BM_QtFloor},
                        {"longline-middle", "BM_ModeSwitch", BM_ModeSwitch}};
    for (const auto& p : pathological) {
        const BenchInput& input = PathologicalInput(p.input);
        const std::string path = dir.filePath(QString::fromStdString(input.name + ".txt")).toStdString();
        std::ofstream(path, std::ios::binary)
            .write(input.bytes.data(), static_cast<std::streamsize>(input.bytes.size()));
        auto* bench =
            benchmark::RegisterBenchmark((std::string(p.name) + "/" + input.name).c_str(), p.fn, path);
        bench->Unit(benchmark::kMillisecond);
        if (std::string(p.name).find("Memory") != std::string::npos)
            bench->Iterations(1);
    }
    // Small RFCs, where what each new window costs whatever its text is most of an open: 0.1 MB,
    // and the 4.7 kB of the smallest RFCs in use.
    for (const auto& [name, bytes] : {std::pair<const char*, std::size_t>{"small-100k", 100'000},
                                      std::pair<const char*, std::size_t>{"small-4k7", 4'700}}) {
        const std::string text = rfc_gen::SizedText(bytes);
        const std::string path = dir.filePath(QString::fromUtf8(name) + QStringLiteral(".txt")).toStdString();
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        for (const Entry& e :
             {Entry{"BM_OpenAndShow", BM_OpenAndShow}, Entry{"BM_QtFloorNewEdit", BM_QtFloorNewEdit}})
            benchmark::RegisterBenchmark((std::string(e.name) + "/" + name).c_str(), e.fn, path)
                ->Unit(benchmark::kMillisecond);
    }
    // Each step on a very long line beside the same step in a bare plain text edit.
    for (const char* name : {"longline", "longline-middle"}) {
        const BenchInput& input = PathologicalInput(name);
        const std::string path = dir.filePath(QString::fromStdString(input.name + ".txt")).toStdString();
        for (const auto& a : kLongLineActions) {
            const std::string suffix = std::string("/") + a.name + "/" + input.name;
            benchmark::RegisterBenchmark(("BM_LongLineActions" + suffix).c_str(), BM_LongLineActions, path,
                                         a.action)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_QtFloorLongLine" + suffix).c_str(), BM_QtFloorLongLine, path,
                                         a.action)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Called by main before it returns: an exit handler would run after Qt's own statics (accessibility,
// the platform plugin) are gone, and a window closed then reaches into them.
void ShutdownGuiBenchmarks() {
    delete g_pGui;
    g_pGui = nullptr;
    delete g_pApp;
    g_pApp = nullptr;
}
