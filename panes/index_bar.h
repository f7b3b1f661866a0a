// The docking panes of a document window, each holding one index tree.
#pragma once

#include "control_bar.h"
#include "index_tree.h"
#include "rfc_text.h"

#include <QFont>

class CQuilletView;

class CIndexBar : public CSizingControlBarCF {
public:
    CIndexBar();
    ~CIndexBar() override;

    int OnCreate() override;
    // Replaces the tree with the index of a NUL-terminated text and appends its lines to pArray.
    virtual BOOL FillIndex(const char* szText, CDWordArray* pArray) = 0;
    void SetView(CQuilletView* pView) { m_wndTree.SetView(pView); }

    CIndexTree m_wndTree;
    QFont m_font;

protected:
    // The section tree: headings nested by the level of their numbers.
    BOOL FillSectionTree(const char* szText, CDWordArray* pArray);
};

class CPageIndexBar : public CIndexBar {
public:
    BOOL FillIndex(const char* szText, CDWordArray* pArray) override;
};

class CSectionIndexBar : public CIndexBar {
public:
    BOOL FillIndex(const char* szText, CDWordArray* pArray) override {
        return FillSectionTree(szText, pArray);
    }
};

class CSectionIndexBarNoHF : public CIndexBar {
public:
    BOOL FillIndex(const char* szText, CDWordArray* pArray) override {
        return FillSectionTree(szText, pArray);
    }
};
