// The program's document: one open RFC file, read once into its two texts and their index, shown
// by its views.
#pragma once

#include "document.h"
#include "reference_resolver.h"
#include "rfc_document.h"

#include <memory>

class CQuilletDoc : public CDocument {
public:
    CQuilletDoc();
    ~CQuilletDoc() override;

    // The texts and index of the file; the queries below read them too.
    const CRfcDocument& Rfc() const { return m_rfc; }
    // For filling the document another way than by a load (CRfcDocumentBuilder); the views follow
    // at the next SetDisplayMode.
    CRfcDocument& Rfc() { return m_rfc; }

    bool IsLoaded() const { return m_rfc.IsLoaded(); }
    RfcText Text(DisplayMode mode) const { return m_rfc.Text(mode); }
    bool IsUtf8() const { return m_rfc.IsUtf8(); }
    std::size_t ShownBytes(DisplayMode mode) const { return m_rfc.ShownBytes(mode); }
    bool IsCut(DisplayMode mode) const { return m_rfc.IsCut(mode); }
    std::vector<PageEntry> Pages() const { return m_rfc.Pages(); }
    const CPageIndex& PageIndex() const { return m_rfc.PageIndex(); }
    bool LastBreakEndsText() const { return m_rfc.LastBreakEndsText(); }
    std::size_t OriginalLength() const { return m_rfc.OriginalLength(); }
    std::size_t NoHFLength() const { return m_rfc.NoHFLength(); }

    // The reading of the headings that the index, the status bar and the section lookup follow: the
    // full contents while the reader has them on, else the section scan's.
    ContentsReading GetContentsReading() const;
    // The headings shown for a mode's text in that reading; the full contents are read on first use
    // and kept by the document for every window on it.
    CShownHeadings ShownHeadings(DisplayMode mode) const {
        return m_rfc.ShownHeadings(mode, GetContentsReading());
    }

    void Serialize(CArchive& ar) override;
    // The load with the wait cursor; throws CFileException when the file cannot be read.
    void LoadRfc(CFile* pFile);
    // Every view of the document switches to the text of the mode, and every window's index
    // bars follow it.
    void SetDisplayMode(DisplayMode mode);
    // The RFC's number by the file's name ("rfc9110.txt", "rfc9110.txt.gz") or, failing that, by
    // its first page ("Request for Comments: 9110"); 0 when neither tells.
    unsigned GetRfcNumber() const;
    // Where the references of the text of a mode land: each part of that whole text that it needs
    // read once, when first asked for, so that the lines in sight are resolved at every scroll for a
    // few lookups. It reads the document's own texts and headings as they stand: a load or a mode
    // switch, after which the texts may differ, makes it anew.
    const CReferenceResolver& ReferenceResolver(DisplayMode mode) const;

private:
    unsigned FindRfcNumber() const;
    void ResetResolvers();
    CRfcDocument m_rfc;
    mutable int m_nRfcNumber = -1;                               // not looked for yet
    mutable std::unique_ptr<CReferenceResolver> m_pResolvers[2]; // by mode, made when first asked for
};
