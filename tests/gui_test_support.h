// Shared by the GUI test programs: the one Qt environment of every test program
// (qt_test_environment.h), a settings folder of each test's own, RFC-shaped fixtures written into a temporary
// folder, and waiting on conditions instead of sleeping.
#pragma once

#include "profile.h"
#include "qt_test_environment.h"
#include "rfc_generator.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gui_test {

// A settings folder for one test; the profile points back at the fallback afterwards.
class ScopedSettings {
public:
    ScopedSettings() { CProfile::SetStorageRoot(m_dir.path()); }
    ~ScopedSettings() { CProfile::SetStorageRoot(FallbackSettingsRoot()); }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;
    bool IsValid() const { return m_dir.isValid(); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

template <class Condition> bool WaitFor(Condition condition, int timeoutMs = 5000) {
    return QTest::qWaitFor(condition, timeoutMs);
}

inline bool WaitExposed(QWidget* widget) {
    widget->show();
    return QTest::qWaitForWindowExposed(widget);
}

// Files of a test, in a folder that goes with it.
class FixtureDir {
public:
    bool IsValid() const { return m_dir.isValid(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) const {
        const QString path = Path(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write fixture " << path.toStdString();
        return path;
    }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// An RFC-shaped text with what the loader and the scanners must find in it. Pages are laid out as
// RFCs are: header and a blank line (from page 2 on), body lines with numbered headings among them,
// three blank lines, the footer "[Page k]", then a line holding only a form feed (not after the
// last page).
struct RfcShape {
    int pages = 3;
    int bodyLinesPerPage = 40;
    // A heading every this many body lines, levels 1, 2, 2, 1, 2, 2, ...
    int headingEvery = 8;
    // Text lines of the title block on page 1, before the first heading.
    bool titleBlock = true;
};

struct RfcHeading {
    uint32_t line = 0; // in the original text
    int level = 1;
    QByteArray text; // without the line end
    int parent = -1; // index of the heading it nests under, -1 at the root
};

struct RfcFixture {
    QByteArray bytes;
    std::vector<uint32_t> formFeedLines;
    std::vector<uint32_t> footerLines;
    std::vector<RfcHeading> headings;
    int lineFeeds = 0;

    // Where page k (1-based) starts in the original text: 0, then the line after each form feed.
    uint32_t PageStart(int k) const {
        return k == 1 ? 0 : formFeedLines[static_cast<std::size_t>(k - 2)] + 1;
    }
};

inline RfcFixture MakeRfc(const RfcShape& shape = {}) {
    rfc_gen::Shape s;
    s.pages = shape.pages;
    s.bodyLinesPerPage = shape.bodyLinesPerPage;
    s.headingEvery = shape.headingEvery;
    s.levels = {1, 2, 2};
    s.headingText = [](const rfc_gen::HeadingInfo& h) {
        return h.level == 1 ? h.number + ".  Section " + h.number : h.number + ".  Topic " + h.number;
    };
    s.bodyText = [](int page, int index) {
        return "   Body text of page " + std::to_string(page) + ", line " + std::to_string(index) +
               ": words that a reader reads and a tree never lists.";
    };
    if (shape.titleBlock)
        s.titleLines = {"Network Working Group                                          A. Writer",
                        "Request for Comments: 9999                                  Example Works",
                        "Category: Informational                                         May 2024",
                        "",
                        "                 A Generated Document for the Reader's Tests",
                        ""};
    const rfc_gen::Text text = rfc_gen::Generate(s);

    RfcFixture f;
    f.bytes = QByteArray::fromStdString(text.bytes);
    f.lineFeeds = static_cast<int>(text.lines.size());
    for (const std::size_t line : text.LinesOf(rfc_gen::Kind::FormFeed))
        f.formFeedLines.push_back(static_cast<uint32_t>(line));
    for (const std::size_t line : text.LinesOf(rfc_gen::Kind::Footer))
        f.footerLines.push_back(static_cast<uint32_t>(line));
    for (const rfc_gen::HeadingAt& h : text.headings)
        f.headings.push_back(
            RfcHeading{static_cast<uint32_t>(h.line), h.level, QByteArray::fromStdString(h.text), h.parent});
    return f;
}

// The lines of a file or a document text as the view shows them: line ends and form feeds left
// out, UTF-8 decoded.
inline QStringList ShownLines(const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    text.remove(u'\r').remove(u'\f');
    return text.split(u'\n');
}
inline QStringList ShownLines(const char* text) {
    return ShownLines(QByteArray(text));
}

// Closes any modal dialog or popup that opens while it lives, recording its title, so that a test
// that expects none fails instead of hanging.
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(QWidget*)> onPopup = nullptr) : m_onPopup(std::move(onPopup)) {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Poll(); });
        m_timer.start(20);
    }
    const QStringList& Seen() const { return m_seen; }

private:
    void Poll() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            m_seen << QStringLiteral("popup:") + popup->metaObject()->className();
            if (m_onPopup)
                m_onPopup(popup);
            popup->close();
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            m_seen << QStringLiteral("modal:") + modal->windowTitle();
            modal->close();
        }
    }

    QTimer m_timer;
    std::function<void(QWidget*)> m_onPopup;
    QStringList m_seen;
};

} // namespace gui_test

// The whole program, started the way its main() starts it, for the test programs that link it.
#if __has_include("quillet_app.h")
#include "child_frame.h"
#include "doc_template.h"
#include "main_frame.h"
#include "message_box.h"
#include "open_link.h"
#include "quillet_app.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "reading_settings.h"
#include "resource.h"
#include "settings.h"

#include <QMenu>
#include <QMenuBar>

namespace gui_test {

class AppTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_settings.IsValid());
        ASSERT_TRUE(m_files.IsValid());
        SetMessageBoxHook([this](const QString& text, QMessageBox::Icon) {
            m_messages << text;
            return int(QMessageBox::Ok);
        });
        // The tip of the day is a modal dialog at start-up: only the tests of the tip itself want it.
        CProfile::WriteProfileInt(QStringLiteral("Tip"), QStringLiteral("StartUp"), 1);
        // Nothing a test does may start a program of the machine's own.
        SetDesktopOpener([this](const QUrl& url) {
            m_openedLinks << url;
            return true;
        });
    }
    void TearDown() override {
        Quit();
        SetMessageBoxHook(nullptr);
        SetDesktopOpener(nullptr);
    }

    // The display flags as an earlier session left them in the profile.
    static void StoreFlags(int showOriginal, int maximise) {
        CProfile::WriteProfileInt(QString::fromLatin1(PROFILE_CONFIG),
                                  QString::fromLatin1(ENTRY_SHOW_ORIGINAL),
                                  static_cast<std::uint32_t>(showOriginal));
        CProfile::WriteProfileInt(QString::fromLatin1(PROFILE_CONFIG), QString::fromLatin1(ENTRY_MAXIMISE),
                                  static_cast<std::uint32_t>(maximise));
    }

    // No places of documents from an earlier start: a document opens in the mode the flags give it,
    // not in the one it was last read in.
    static void ForgetPlaces() {
        CProfile::WriteProfileBinary(QString::fromLatin1(PROFILE_SESSION), QStringLiteral("Positions"),
                                     QByteArray());
    }

    // Start-up with these arguments; false when start-up fails, as the program would then end.
    bool Start(const QStringList& arguments = {}) { return Start(CCommandLineInfo::Parse(arguments)); }
    bool Start(const CCommandLineInfo& cmdInfo) {
        m_app = std::make_unique<CQuilletApp>();
        if (!cmdInfo.m_strError.isEmpty() || !m_app->InitInstance(cmdInfo))
            return false;
        if (!QTest::qWaitForWindowExposed(Main()))
            return false;
        if (!Template()->GetDocuments().empty())
            WaitFor([&] { return Main()->MDIGetActive() != nullptr; });
        return true;
    }

    // The end of a run: the main window closes, the framework's exit work, the objects go.
    void Quit() {
        if (!m_app)
            return;
        if (Main() != nullptr)
            Main()->close();
        m_app->ExitInstance();
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool Activate() {
        Main()->activateWindow();
        return QTest::qWaitForWindowActive(Main());
    }

    CMainFrame* Main() const { return m_app ? m_app->MainFrame() : nullptr; }
    CMultiDocTemplate* Template() const { return m_app->GetDocTemplate(); }
    CChildFrame* ActiveFrame() const { return dynamic_cast<CChildFrame*>(Main()->MDIGetActive()); }
    std::vector<CChildFrame*> Frames() const {
        std::vector<CChildFrame*> frames;
        for (CMDIChildWnd* frame : Main()->GetChildFrames())
            if (auto* child = dynamic_cast<CChildFrame*>(frame);
                child != nullptr && !child->GetSubWindow()->isHidden())
                frames.push_back(child);
        return frames;
    }
    static CQuilletView* ViewOf(CChildFrame* frame) { return frame->GetQuilletView(); }

    CDocument* OpenFile(const QString& path) {
        CDocument* doc = m_app->OpenDocumentFile(path);
        WaitFor([&] { return doc == nullptr || Main()->MDIGetActive() != nullptr; });
        return doc;
    }
    // Writes a fixture and opens it; the window of the document, or null.
    CChildFrame* OpenFixture(const QString& name, const QByteArray& bytes) {
        CDocument* doc = OpenFile(m_files.Write(name, bytes));
        if (doc == nullptr || doc->GetViews().empty())
            return nullptr;
        return dynamic_cast<CChildFrame*>(doc->GetViews().back()->GetParentFrame());
    }

    // File Close on the active window. The window is deleted later, as the framework does, and with
    // it the document; that is done here before anything else can find the document.
    bool CloseActiveWindow() {
        const std::size_t before = Frames().size();
        if (!Main()->ExecuteCommand(ID_FILE_CLOSE))
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Frames().size() + 1 == before;
    }

    // A menu of the menu bar by its title, as the user sees the bar now.
    QMenu* MenuNamed(const QString& title) const {
        for (QAction* action : Main()->menuBar()->actions())
            if (action->menu() != nullptr && action->text() == title)
                return action->menu();
        return nullptr;
    }
    QStringList MenuTitles() const {
        QStringList titles;
        for (QAction* action : Main()->menuBar()->actions())
            titles << action->text();
        return titles;
    }
    // Opens a menu as far as its contents are concerned: every command state is brought up to date.
    QMenu* PrepareMenu(const QString& title) const {
        QMenu* menu = MenuNamed(title);
        if (menu != nullptr)
            Q_EMIT menu->aboutToShow();
        return menu;
    }

    bool Checked(UINT id) const { return Main()->GetAction(id)->isChecked(); }

    ScopedSettings m_settings;
    FixtureDir m_files;
    std::unique_ptr<CQuilletApp> m_app;
    QStringList m_messages;
    QList<QUrl> m_openedLinks;
};

} // namespace gui_test
#endif
