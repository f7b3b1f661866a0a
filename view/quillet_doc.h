// The program's document: one open RFC file, read once into its two texts and their index, shown
// by its views.
#pragma once

#include "document.h"
#include "rfc_document.h"

class CQuilletDoc : public CDocument, public CRfcDocument {
public:
    CQuilletDoc();
    ~CQuilletDoc() override;

    void Serialize(CArchive& ar) override;
    // The load with the wait cursor; throws CFileException when the file cannot be read.
    void LoadRfc(CFile* pFile);
    // Every view of the document switches to the text of the mode, and every window's index
    // bars follow it.
    void SetDisplayMode(DisplayMode mode);
    BOOL SaveModified() override { return TRUE; }
    // The RFC's number by the file's name ("rfc9110.txt", "rfc9110.txt.gz") or, failing that, by
    // its first page ("Request for Comments: 9110"); 0 when neither tells.
    unsigned GetRfcNumber() const;

private:
    unsigned FindRfcNumber() const;
    mutable int m_nRfcNumber = -1; // not looked for yet
};
