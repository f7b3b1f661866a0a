// The docking panes of a document window, each holding one index tree.
#pragma once

#include "control_bar.h"
#include "index_tree.h"
#include "rfc_document.h"

#include <QFont>

#include <cstdint>
#include <vector>

class CQuilletView;

class CIndexBar : public CSizingControlBarCF {
public:
    CIndexBar();
    ~CIndexBar() override;

    void OnCreate() override;
    // Gives the tree the bar's part of the document's index, its headings in the reading; the
    // document is only read. A bar out of sight keeps the document and fills its tree once it is made.
    void FillIndex(const CRfcDocument& doc, ContentsReading reading = ContentsReading::Sections);
    void SetView(CQuilletView* pView);
    // The lines of the rows to flag (sections with errata), kept for a tree that is made later.
    void SetFlaggedLines(std::vector<uint32_t> lines);

    // The tree, made on first use: a bar that is never shown costs no tree. Once made, it holds the
    // document's index, and the frame marks the rows of the lines in sight.
    CIndexTree& Tree();
    bool HasTree() const { return m_pTree != nullptr; }

    // A bar that comes into sight brings its tree.
    void setVisible(bool bVisible) override;

    QFont m_font;

protected:
    virtual void FillTree(CIndexTree& tree, const CRfcDocument& doc) = 0;
    // The section tree of one text in the bar's reading: headings nested by their numbers.
    void FillSectionTree(CIndexTree& tree, const CRfcDocument& doc, DisplayMode mode) const;

private:
    CIndexTree* m_pTree = nullptr; // a child of the bar
    CQuilletView* m_pView = nullptr;
    const CRfcDocument* m_pDoc = nullptr;
    ContentsReading m_reading = ContentsReading::Sections;
    std::vector<uint32_t> m_flagged;
};

// The pages of the original text.
class CPageIndexBar : public CIndexBar {
protected:
    void FillTree(CIndexTree& tree, const CRfcDocument& doc) override;
};

// The sections of the original text.
class CSectionIndexBar : public CIndexBar {
protected:
    void FillTree(CIndexTree& tree, const CRfcDocument& doc) override {
        FillSectionTree(tree, doc, DisplayMode::Original);
    }
};

// The sections of the text without headers and footers.
class CSectionIndexBarNoHF : public CIndexBar {
protected:
    void FillTree(CIndexTree& tree, const CRfcDocument& doc) override {
        FillSectionTree(tree, doc, DisplayMode::NoHeaderFooter);
    }
};
