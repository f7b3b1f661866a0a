#include "link_label.h"

#include "open_link.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

CLinkLabel::CLinkLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // The link may show an address or a name from outside: never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
    m_clrHover = palette().color(QPalette::Active, QPalette::Highlight);
    m_strLink = text;
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    SetUnderlined(m_bUnderlined);
    setToolTip(m_strLink);
    UpdateColor();
}

void CLinkLabel::SetLink(const QString& target) {
    m_strLink = target;
    if (text().isEmpty())
        setText(target);
    FitToText();
    setToolTip(target);
}

void CLinkLabel::SetLinkVisited(BOOL bVisited) {
    m_bLinkVisited = bVisited ? TRUE : FALSE;
    UpdateColor();
}

void CLinkLabel::SetUnderlined(BOOL bUnderlined) {
    m_bUnderlined = bUnderlined ? TRUE : FALSE;
    QFont linkFont = font();
    linkFont.setUnderline(m_bUnderlined != FALSE);
    setFont(linkFont);
    FitToText();
}

QColor CLinkLabel::GetTextColor() const {
    if (m_bHover)
        return m_clrHover;
    return m_bLinkVisited ? m_clrVisited : m_clrLink;
}

int CLinkLabel::OpenLink(const QString& target, int nShowCmd) {
    return ::OpenLink(target, nShowCmd);
}

void CLinkLabel::OnClicked() {
    const int result = OpenLink(m_strLink, SW_SHOW);
    if (result > 32) {
        SetLinkVisited(TRUE);
        return;
    }
    // A link that no longer opens is shown as one never opened.
    SetLinkVisited(FALSE);
    QApplication::beep();
    ShowOpenError(result);
}

void CLinkLabel::FitToText() {
    if (!m_bFitToText)
        return;
    // Only the text answers the pointer: the label is as large as its text and no larger.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    adjustSize();
}

void CLinkLabel::UpdateColor() {
    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::WindowText, GetTextColor());
    setPalette(pal);
    update();
}

void CLinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    m_bHover = TRUE;
    UpdateColor();
}

void CLinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    m_bHover = FALSE;
    UpdateColor();
}

void CLinkLabel::mousePressEvent(QMouseEvent* event) {
    m_bPressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void CLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that moves off the link before it is released opens nothing, as with a button.
    const bool click =
        m_bPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_bPressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        OnClicked();
}

void CLinkLabel::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Space || (enter && m_bTabbedTo)) {
        OnClicked();
        return;
    }
    // Left to the dialog, whose default button takes it.
    QLabel::keyPressEvent(event);
}

void CLinkLabel::focusInEvent(QFocusEvent* event) {
    m_bTabbedTo = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QLabel::focusInEvent(event);
}

void CLinkLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
