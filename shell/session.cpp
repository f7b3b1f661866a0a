#include "session.h"

#include "main_frame.h"
#include "profile.h"
#include "quillet_doc.h"
#include "quillet_view.h"
#include "reading_settings.h"
#include "settings.h"

#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

const QString kSection = QString::fromLatin1(PROFILE_SESSION);
const QString kPositions = QStringLiteral("Positions");
const QString kGeometry = QStringLiteral("Geometry");
const QString kState = QStringLiteral("State");
const QString kReopen = QStringLiteral("ReopenDocuments");
const QString kOpenFiles = QStringLiteral("OpenFiles");
// The layout of the stored places; a value of another layout reads as none.
constexpr quint32 kPositionsFormat = 1;

void WriteIfChanged(const QString& entry, const QByteArray& bytes) {
    if (CProfile::GetProfileBinary(kSection, entry) != bytes)
        CProfile::WriteProfileBinary(kSection, entry, bytes);
}

// The caret goes to the start of the line as well, so that the keys go on reading from there
// instead of bringing back the top of the text.
bool ScrollTo(CQuilletView* view, uint32_t line) {
    view->Wake();
    CRichEditCtrl& ctrl = view->GetRichEditCtrl();
    const long target = std::min<long>(static_cast<long>(line), ctrl.GetLineCount() - 1);
    if (const long start = ctrl.LineIndex(target); start >= 0)
        ctrl.SetSel(start, start);
    ctrl.LineScroll(target - ctrl.GetFirstVisibleLine());
    return ctrl.GetFirstVisibleLine() == target;
}

} // namespace

QString CSession::Key(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QByteArray CSession::Serialize(const std::vector<Position>& positions) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kPositionsFormat << static_cast<quint32>(positions.size());
    for (const Position& p : positions)
        out << p.path << static_cast<qint32>(p.mode) << static_cast<quint32>(p.line);
    return bytes;
}

std::vector<CSession::Position> CSession::Deserialize(const QByteArray& bytes) {
    std::vector<Position> positions;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 format = 0;
    quint32 count = 0;
    in >> format >> count;
    if (in.status() != QDataStream::Ok || format != kPositionsFormat)
        return positions;
    // A damaged value must not make the program read, or keep, more than the cap.
    count = std::min<quint32>(count, MAX_POSITIONS);
    for (quint32 i = 0; i < count; ++i) {
        Position p;
        qint32 mode = 0;
        quint32 line = 0;
        in >> p.path >> mode >> line;
        if (in.status() != QDataStream::Ok)
            break;
        p.mode = mode;
        p.line = line;
        if (!p.path.isEmpty())
            positions.push_back(std::move(p));
    }
    return positions;
}

void CSession::Load() {
    m_positions = Deserialize(CProfile::GetProfileBinary(kSection, kPositions));
    m_bReopen = CProfile::GetProfileInt(kSection, kReopen, 0) != 0;
}

void CSession::Remember(const QString& path, int mode, uint32_t line) {
    const QString key = Key(path);
    const auto it = std::find_if(m_positions.begin(), m_positions.end(),
                                 [&key](const Position& p) { return p.path == key; });
    // A document left at its top in the mode it opens in needs no place of its own: it opens so anyway.
    const int opensIn =
        static_cast<int>(g_bShowOriginal ? DisplayMode::Original : DisplayMode::NoHeaderFooter);
    if (it == m_positions.end() && line == 0 && mode == opensIn)
        return;
    if (it != m_positions.end())
        m_positions.erase(it);
    m_positions.insert(m_positions.begin(), Position{key, mode, line});
    if (m_positions.size() > static_cast<std::size_t>(MAX_POSITIONS))
        m_positions.resize(MAX_POSITIONS);
}

std::optional<CSession::Position> CSession::Find(const QString& path) const {
    const QString key = Key(path);
    for (const Position& p : m_positions)
        if (p.path == key)
            return p;
    return std::nullopt;
}

void CSession::SavePositions() const {
    WriteIfChanged(kPositions, Serialize(m_positions));
}

void CSession::RememberView(const CQuilletView* view) {
    const CQuilletDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (doc == nullptr || doc->GetPathName().isEmpty())
        return;
    const long top = view->TopLine();
    Remember(doc->GetPathName(), static_cast<int>(view->GetMode()), static_cast<uint32_t>(std::max(0L, top)));
}

void CSession::RestoreView(CQuilletView* view) const {
    CQuilletDoc* doc = view != nullptr ? view->GetDocument() : nullptr;
    if (doc == nullptr)
        return;
    const std::optional<Position> position = Find(doc->GetPathName());
    // A mode of a damaged value is no place of this program's.
    if (!position || (position->mode != static_cast<int>(DisplayMode::Original) &&
                      position->mode != static_cast<int>(DisplayMode::NoHeaderFooter)))
        return;
    // The line counts in the mode the reader read in, which comes back first, as the mode switch
    // does it, so that the window's bars follow it too.
    if (const auto mode = static_cast<DisplayMode>(position->mode); mode != view->GetMode())
        doc->SetDisplayMode(mode);
    if (position->line == 0)
        return;
    if (ScrollTo(view, position->line))
        return;
    // A window that is still taking its size (maximised once its first update is done) scrolls no
    // further than its old height allows; the place is put back once it has its size.
    QPointer<CQuilletView> guard(view);
    const uint32_t line = position->line;
    QTimer::singleShot(0, view, [guard, line] {
        if (guard)
            ScrollTo(guard, line);
    });
}

bool CSession::RestoreWindow(CMainFrame* frame) const {
    const QByteArray geometry = CProfile::GetProfileBinary(kSection, kGeometry);
    if (geometry.isEmpty() || !frame->restoreGeometry(geometry))
        return false;
    frame->restoreState(CProfile::GetProfileBinary(kSection, kState));
    return true;
}

void CSession::NoteWindowShown(const CMainFrame* frame) {
    m_shownGeometry = frame->saveGeometry();
    m_shownNormal = frame->normalGeometry();
    m_bShownMaximized = frame->isMaximized();
    m_shownState = frame->saveState();
}

void CSession::SaveAtExit(CMainFrame* frame) {
    // Some platforms give a restored window back a few pixels off; a window the reader has not
    // moved is not written again for that.
    // A maximised window takes the whole screen only once the window system has shown it, after
    // the note was taken: the size it is restored to, and its state, say whether it changed.
    const bool bStored = !CProfile::GetProfileBinary(kSection, kGeometry).isEmpty();
    const QByteArray geometry = frame->saveGeometry();
    const bool bSameWindow = geometry == m_shownGeometry || (frame->isMaximized() && m_bShownMaximized &&
                                                             frame->normalGeometry() == m_shownNormal);
    if (!bStored || !bSameWindow)
        WriteIfChanged(kGeometry, geometry);
    if (const QByteArray state = frame->saveState(); !bStored || state != m_shownState)
        WriteIfChanged(kState, state);
    QStringList open;
    CMDIChildWnd* active = frame->MDIGetActive();
    std::vector<CMDIChildWnd*> frames = frame->GetChildFrames();
    // The active window's place and pane width win over other windows on the same document.
    std::stable_partition(frames.begin(), frames.end(), [active](CMDIChildWnd* f) { return f != active; });
    for (CMDIChildWnd* child : frames) {
        auto* view = dynamic_cast<CQuilletView*>(child->GetActiveView());
        RememberView(view);
        if (view != nullptr && view->GetDocument() != nullptr &&
            !open.contains(view->GetDocument()->GetPathName()))
            open << view->GetDocument()->GetPathName();
        if (child == active)
            if (const int width = child->GetDraggedPaneWidth(); width > 0)
                StorePaneWidth(width);
    }
    SavePositions();
    if (m_bReopen) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << open;
        WriteIfChanged(kOpenFiles, bytes);
    }
}

void CSession::SetReopenDocuments(bool bReopen) {
    m_bReopen = bReopen;
    if ((CProfile::GetProfileInt(kSection, kReopen, 0) != 0) != bReopen)
        CProfile::WriteProfileInt(kSection, kReopen, bReopen ? 1 : 0);
}

QStringList CSession::DocumentsToReopen() const {
    QStringList files;
    if (!m_bReopen)
        return files;
    QDataStream in(CProfile::GetProfileBinary(kSection, kOpenFiles));
    in.setVersion(QDataStream::Qt_6_0);
    in >> files;
    if (in.status() != QDataStream::Ok)
        return {};
    // Files gone since are left out without a word: the reader did not ask for them this time.
    QStringList existing;
    for (const QString& file : files)
        if (QFileInfo(file).isFile())
            existing << file;
    return existing;
}
