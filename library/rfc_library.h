// Where RFCs and drafts are kept on this machine: the user's library, created when first needed, and
// the folders that the settings add; and where the ones missing are downloaded from.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class CRfcLibrary {
public:
    // "RFC9110" for "9110", "rfc9110", "RFC 9110", "rfc9110.txt"; a draft's name as it stands
    // ("draft-ietf-quic-http-34", ".txt" dropped). Empty for anything else, so that what a name
    // makes (a file name, an address) holds nothing but letters, digits and hyphens.
    static QString Normalise(const QString& text);
    static bool IsDraft(const QString& name) { return name.startsWith(QLatin1String("draft-")); }
    // "RFC 9110", or the draft's name: how messages name the document.
    static QString Label(const QString& name);
    // The RFC's number, 0 for a draft.
    static unsigned Number(const QString& name);

    // The user's own library: the application data folder and "rfc/".
    static QString UserFolder();
    // Puts the user's library elsewhere (tests); an empty folder restores the usual one.
    static void SetUserFolder(const QString& folder);
    // The user's library first, then the folders of the settings.
    static QStringList Folders();
    // The file of the document in the first folder that holds it: rfcN.txt, then rfcN.txt.gz (the
    // same for a draft). Empty when none does.
    static QString Find(const QString& name);
    // The file a download of the document is saved as: in the user's library, named after the
    // number or the draft's name alone.
    static QString DownloadPath(const QString& name);
    // Where the document is downloaded from, by the base addresses of the settings.
    static QUrl DownloadUrl(const QString& name);
};
