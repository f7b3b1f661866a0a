// The settings of the RFC library: the folders searched besides the user's own library, and the
// addresses that RFCs and drafts are downloaded from. They live in the profile section "Library".
#pragma once

#include <QString>
#include <QStringList>

inline constexpr char PROFILE_LIBRARY[] = "Library";
// Folders separated as in a search path: ':' on Linux, ';' on Windows.
inline constexpr char ENTRY_LIBRARY_FOLDERS[] = "Folders";
inline constexpr char ENTRY_RFC_BASE_URL[] = "RfcBaseUrl";
inline constexpr char ENTRY_DRAFT_BASE_URL[] = "DraftBaseUrl";
inline constexpr char DEFAULT_RFC_BASE_URL[] = "https://www.rfc-editor.org/rfc/";
inline constexpr char DEFAULT_DRAFT_BASE_URL[] = "https://www.ietf.org/archive/id/";
// The whole address of the errata list, not a folder.
inline constexpr char ENTRY_ERRATA_URL[] = "ErrataUrl";
inline constexpr char DEFAULT_ERRATA_URL[] = "https://www.rfc-editor.org/errata.json";
// Rejected errata are marked in the text too; off unless stored as nonzero.
inline constexpr char ENTRY_SHOW_REJECTED_ERRATA[] = "ShowRejectedErrata";

struct CLibrarySettings {
    QStringList folders;
    QString rfcBaseUrl;
    QString draftBaseUrl;
    QString errataUrl;

    // Read each time it is needed, so that a change applies to the next lookup.
    static CLibrarySettings Load();
    // Writes the three entries, and the errata list's address when it is not the default.
    void Store() const;

    static bool ShowRejectedErrata();
    static void StoreShowRejectedErrata(bool bShow);
};
