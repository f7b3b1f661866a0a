// The docking panes of a document window, each holding one index tree.
#pragma once

#include "control_bar.h"
#include "index_tree.h"
#include "rfc_document.h"

#include <QFont>

class CQuilletView;

class CIndexBar : public CSizingControlBarCF {
public:
    CIndexBar();
    ~CIndexBar() override;

    void OnCreate() override;
    // Replaces the tree with the bar's part of the document's index; the document is only read.
    virtual void FillIndex(const CRfcDocument& doc) = 0;
    void SetView(CQuilletView* pView) { m_wndTree.SetView(pView); }

    CIndexTree m_wndTree;
    QFont m_font;

protected:
    // The section tree: headings nested by the level of their numbers.
    // Labels decode as the document's texts do (bUtf8: as UTF-8, else as Windows-1252).
    void FillSectionTree(const std::vector<SectionHeading>& headings, bool bUtf8);
};

// The pages of the original text.
class CPageIndexBar : public CIndexBar {
public:
    void FillIndex(const CRfcDocument& doc) override;
};

// The sections of the original text.
class CSectionIndexBar : public CIndexBar {
public:
    void FillIndex(const CRfcDocument& doc) override {
        FillSectionTree(doc.Text(DisplayMode::Original).headings, doc.IsUtf8());
    }
};

// The sections of the text without headers and footers.
class CSectionIndexBarNoHF : public CIndexBar {
public:
    void FillIndex(const CRfcDocument& doc) override {
        FillSectionTree(doc.Text(DisplayMode::NoHeaderFooter).headings, doc.IsUtf8());
    }
};
