/*
 * Copies the library's folders and download addresses between the profile and a plain object. Load
 * builds a new object on each call and nothing is kept in between, so a changed object has no
 * effect until Store has written it. The flag for rejected errata is separate and is read and
 * written directly.
 */
#include "library_settings.h"

#include "profile.h"

#include <QDir>

namespace {

QString Section() {
    return QString::fromLatin1(PROFILE_LIBRARY);
}

} // namespace

CLibrarySettings CLibrarySettings::Load() {
    CLibrarySettings s;
    const QString folders =
        CProfile::GetProfileString(Section(), QString::fromLatin1(ENTRY_LIBRARY_FOLDERS), QString());
    // Empty parts are dropped, so a missing entry gives an empty list rather than one empty folder
    // name.
    s.folders = folders.split(QDir::listSeparator(), Qt::SkipEmptyParts);
    s.rfcBaseUrl = CProfile::GetProfileString(Section(), QString::fromLatin1(ENTRY_RFC_BASE_URL),
                                              QString::fromLatin1(DEFAULT_RFC_BASE_URL));
    s.draftBaseUrl = CProfile::GetProfileString(Section(), QString::fromLatin1(ENTRY_DRAFT_BASE_URL),
                                                QString::fromLatin1(DEFAULT_DRAFT_BASE_URL));
    s.errataUrl = CProfile::GetProfileString(Section(), QString::fromLatin1(ENTRY_ERRATA_URL),
                                             QString::fromLatin1(DEFAULT_ERRATA_URL));
    return s;
}

void CLibrarySettings::Store() const {
    CProfile::WriteProfileString(Section(), QString::fromLatin1(ENTRY_LIBRARY_FOLDERS),
                                 folders.join(QDir::listSeparator()));
    CProfile::WriteProfileString(Section(), QString::fromLatin1(ENTRY_RFC_BASE_URL), rfcBaseUrl);
    CProfile::WriteProfileString(Section(), QString::fromLatin1(ENTRY_DRAFT_BASE_URL), draftBaseUrl);
    // An empty address is not written. The default is written just over an existing entry, where
    // it has to replace the old address; otherwise the entry stays absent and Load supplies the
    // default.
    if (!errataUrl.isEmpty() && (errataUrl != QLatin1String(DEFAULT_ERRATA_URL) ||
                                 CProfile::HasEntry(Section(), QString::fromLatin1(ENTRY_ERRATA_URL))))
        CProfile::WriteProfileString(Section(), QString::fromLatin1(ENTRY_ERRATA_URL), errataUrl);
}

bool CLibrarySettings::ShowRejectedErrata() {
    return CProfile::GetProfileInt(Section(), QString::fromLatin1(ENTRY_SHOW_REJECTED_ERRATA), 0) != 0;
}

void CLibrarySettings::StoreShowRejectedErrata(bool bShow) {
    CProfile::WriteProfileInt(Section(), QString::fromLatin1(ENTRY_SHOW_REJECTED_ERRATA), bShow ? 1 : 0);
}
