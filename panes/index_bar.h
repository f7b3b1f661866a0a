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
    // The section tree of one text: headings nested by the level of their numbers.
    void FillSectionTree(const CRfcDocument& doc, DisplayMode mode);
};

// The pages of the original text.
class CPageIndexBar : public CIndexBar {
public:
    void FillIndex(const CRfcDocument& doc) override;
};

// The sections of the original text.
class CSectionIndexBar : public CIndexBar {
public:
    void FillIndex(const CRfcDocument& doc) override { FillSectionTree(doc, DisplayMode::Original); }
};

// The sections of the text without headers and footers.
class CSectionIndexBarNoHF : public CIndexBar {
public:
    void FillIndex(const CRfcDocument& doc) override { FillSectionTree(doc, DisplayMode::NoHeaderFooter); }
};
