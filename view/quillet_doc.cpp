#include "quillet_doc.h"

#include "gzip_file.h"
#include "quillet_view.h"
#include "reference_finder.h"
#include "settings.h"
#include "wait_cursor.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>

namespace {

// The open file of an archive, read through the core's file interface.
class CArchiveFile : public CFile {
public:
    explicit CArchiveFile(QIODevice* device) : m_pDevice(device) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        std::size_t total = 0;
        auto* out = static_cast<char*>(buffer);
        while (total < count) {
            const qint64 got = m_pDevice->read(out + total, static_cast<qint64>(count - total));
            if (got < 0)
                throw CFileException(m_pDevice->errorString().toStdString());
            if (got == 0 && (m_pDevice->atEnd() || !m_pDevice->waitForReadyRead(-1)))
                break;
            total += static_cast<std::size_t>(got);
        }
        return total;
    }

private:
    QIODevice* m_pDevice;
};

} // namespace

CQuilletDoc::CQuilletDoc() = default;
CQuilletDoc::~CQuilletDoc() = default;

void CQuilletDoc::Serialize(CArchive& ar) {
    // Some systems ship their RFCs compressed (rfc1234.txt.gz): such a file is read as the text it holds.
    if (ar.GetPath().endsWith(QLatin1String(".gz"), Qt::CaseInsensitive) && CGzipFile::IsGzip(ar.GetFile())) {
        CGzipFile file(ar.GetFile());
        LoadRfc(&file);
        return;
    }
    // A file of the kernel's (/proc, /sys) is read as scrivolo-text reads it, deadline and all.
    if (const auto* device = qobject_cast<QFileDevice*>(ar.GetFile());
        device != nullptr && device->handle() >= 0 && IsKernelFile(device->handle())) {
        CMemFile file(ReadWithDeadline(device->handle(), RFC_READ_LIMIT + 1, KERNEL_FILE_DEADLINE));
        LoadRfc(&file);
        return;
    }
    CArchiveFile file(ar.GetFile());
    LoadRfc(&file);
}

void CQuilletDoc::LoadRfc(CFile* pFile) {
    CWaitCursor wait;
    m_rfc.LoadRfc(pFile);
    ResetResolvers();
    // With the full contents on, both texts' are read with the load, while the wait cursor shows.
    if (GetContentsReading() == ContentsReading::Full && m_rfc.IsLoaded())
        for (DisplayMode mode : {DisplayMode::Original, DisplayMode::NoHeaderFooter})
            m_rfc.FullContents(mode);
    // Nothing reads the work buffer once both texts exist; an open document keeps only its texts.
    m_rfc.ReleaseRawBuffer();
}

ContentsReading CQuilletDoc::GetContentsReading() const {
    return g_bFullContents ? ContentsReading::Full : ContentsReading::Sections;
}

unsigned CQuilletDoc::GetRfcNumber() const {
    if (m_nRfcNumber < 0 && IsLoaded())
        m_nRfcNumber = static_cast<int>(FindRfcNumber());
    return m_nRfcNumber > 0 ? static_cast<unsigned>(m_nRfcNumber) : 0;
}

unsigned CQuilletDoc::FindRfcNumber() const {
    const QByteArray name = QFile::encodeName(QFileInfo(GetPathName()).fileName());
    return OwnRfcNumber(std::string_view(name.constData(), static_cast<std::size_t>(name.size())),
                        std::string_view(m_rfc.OriginalBuffer().data(), OriginalLength()));
}

const CReferenceResolver& CQuilletDoc::ReferenceResolver(DisplayMode mode) const {
    std::unique_ptr<CReferenceResolver>& resolver = m_pResolvers[mode == DisplayMode::Original ? 0 : 1];
    if (!resolver) {
        const RfcText text = Text(mode);
        resolver =
            std::make_unique<CReferenceResolver>(std::string_view(text.text, text.length), text.headings);
    }
    return *resolver;
}

void CQuilletDoc::ResetResolvers() {
    for (auto& resolver : m_pResolvers)
        resolver.reset();
}

void CQuilletDoc::SetDisplayMode(DisplayMode mode) {
    // A document filled another way than by a load has texts of its own by now.
    ResetResolvers();
    // A copy: a view's update must not be disturbed by a view that goes away meanwhile.
    const std::vector<CView*> views = GetViews();
    for (CView* view : views)
        if (auto* quilletView = dynamic_cast<CQuilletView*>(view))
            quilletView->ShowText(mode);
}
