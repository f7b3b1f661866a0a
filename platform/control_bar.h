// Resizable docking bars: a caption with the bar's title and a close button that hides the bar;
// they float and re-dock, and start 200 pixels wide.
#pragma once

#include "afx_ids.h"

#include <QDockWidget>

class QMainWindow;

inline constexpr unsigned SCBS_EDGEMASK = 0x0F;
inline constexpr unsigned SCBS_SIZECHILD = 0x20;

inline constexpr unsigned CBRS_ALIGN_LEFT = 0x1000;

class CSizingControlBar : public QDockWidget {
public:
    CSizingControlBar();
    ~CSizingControlBar() override;

    // Creates the bar inside the frame with its title and id.
    void Create(const QString& title, QMainWindow* pParent, UINT nID);
    // The kit's creation step; a derived bar calls it first from its own handler.
    virtual void OnCreate();

    unsigned GetSCBStyle() const { return m_dwSCBStyle; }
    // The low four bits are the kit's own edge flags.
    void SetSCBStyle(unsigned dwStyle) {
        m_dwSCBStyle = (dwStyle & ~SCBS_EDGEMASK) | (m_dwSCBStyle & SCBS_EDGEMASK);
    }
    void EnableDocking(unsigned dwDockStyle);

    // Shown exactly when the bar's window is not hidden, docked or floating.
    bool IsWindowVisible() const { return !isHidden(); }
    void ShowWindow(bool bShow) { setVisible(bShow); }

    // The bar's single child fills it when the child-sizing flag is set.
    void SetChild(QWidget* child);

    static constexpr int kDefaultWidth = 200;

private:
    unsigned m_dwSCBStyle = 0;
    UINT m_nID = 0;
};

// Adds the gripper caption showing the title, with a close button.
class CSizingControlBarG : public CSizingControlBar {
public:
    void OnCreate() override;
};

// Caption in "Tahoma", or "Arial" where it is missing.
class CSizingControlBarCF : public CSizingControlBarG {
public:
    void OnCreate() override;
};

// Docks the bars at the frame's left edge, each in a column of its own, 200 pixels wide.
void DockControlBarsLeft(QMainWindow* frame, const std::vector<CSizingControlBar*>& bars);
