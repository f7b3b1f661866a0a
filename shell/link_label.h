// A label that is a hyperlink: coloured text that takes the highlight colour under the pointer and
// another colour once opened, the pointing-hand cursor, a tooltip with the target, and a click (or
// Space when it has the focus, Enter when the keyboard brought the focus to it) that opens the target, with a
// beep and a message box when that fails.
#pragma once

#include "afx_ids.h"

#include <QColor>
#include <QLabel>
#include <QString>

class CLinkLabel : public QLabel {
public:
    // text is shown and, while no link is set, also the target.
    explicit CLinkLabel(const QString& text = QString(), QWidget* parent = nullptr);

    void SetLink(const QString& target);
    void SetLinkVisited(BOOL bVisited);
    void SetUnderlined(BOOL bUnderlined);
    QString GetLink() const { return m_strLink; }
    BOOL IsLinkVisited() const { return m_bLinkVisited; }
    // The colour the text is painted in now.
    QColor GetTextColor() const;

    // Opens the target in the program the desktop associates with it; above 32 on success.
    static int OpenLink(const QString& target, int nShowCmd);
    void OnClicked();

    QColor m_clrLink{0, 0, 238};
    QColor m_clrVisited{85, 26, 139};
    QColor m_clrHover;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FitToText();
    void UpdateColor();

    BOOL m_bHover = FALSE;
    BOOL m_bLinkVisited = FALSE;
    BOOL m_bUnderlined = TRUE;
    BOOL m_bFitToText = TRUE;
    bool m_bPressed = false;
    // Whether the user moved the focus here with Tab: only then is Enter meant for the link and not
    // for the default button of the dialog.
    bool m_bTabbedTo = false;
    QString m_strLink;
};
