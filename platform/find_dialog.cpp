/*
 * Lets the user enter search and replacement text with options, and keeps the window off the text
 * found. The constructor builds both the Find and the Replace layout at once, and SetReplaceMode
 * then shows or hides the parts that differ, so field contents survive a change of mode. Button
 * presses leave as signals, while the getters and GetState read the widgets directly. PlaceClearOf
 * is plain geometry without widgets; MoveClearOf feeds it the window's frame and the screen's free
 * area.
 */
#include "find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// Room left between the selection and the dialog's frame, so that the match does not touch its edge.
constexpr int kClearance = 8;

// x held so that a frame of width w lies inside available where it can, its left edge in sight where not.
int HeldInside(int x, int width, const QRect& available) {
    // QRect::right() is left + width - 1, hence the + 1. With available spanning 0 to 999, x 900
    // and width 300 give 700; width 1200 gives min(900, -200) = -200, which the outer max lifts to
    // 0.
    return std::max(available.left(), std::min(x, available.right() + 1 - width));
}

} // namespace

QPoint PlaceClearOf(const QRect& frame, const QRect& avoid, const QRect& available) {
    // Only a real overlap moves the frame; one that merely comes nearer than kClearance stays put.
    if (avoid.isEmpty() || !frame.intersects(avoid))
        return frame.topLeft();
    const int x = HeldInside(frame.left(), frame.width(), available);
    // For avoid with top 300 and height 20, bottom() is 319, so below is 328; a frame 200 high
    // gets above = 300 - 8 - 200 = 92.
    const int below = avoid.bottom() + 1 + kClearance;
    const int above = avoid.top() - kClearance - frame.height();
    const bool fitsBelow = below + frame.height() <= available.bottom() + 1;
    const bool fitsAbove = above >= available.top();
    // With below 328, above 92 and the frame's top at 200, the moves are 128 and 108, so above
    // wins; a tie goes below.
    if (fitsBelow && fitsAbove)
        return {x, std::abs(below - frame.top()) <= std::abs(above - frame.top()) ? below : above};
    if (fitsBelow)
        return {x, below};
    if (fitsAbove)
        return {x, above};
    const int roomBelow = available.bottom() - avoid.bottom();
    const int roomAbove = avoid.top() - available.top();
    const int y = roomBelow >= roomAbove ? available.bottom() + 1 - frame.height() : available.top();
    // A frame taller than the available area would start above it, so its top is held in sight.
    // Part of avoid may stay covered in this last case.
    return {x, std::max(available.top(), y)};
}

CFindReplaceDialog::CFindReplaceDialog(QWidget* parent) : QDialog(parent) {
    setModal(false);

    m_lblFind = new QLabel(QStringLiteral("Fi&nd what:"), this);
    m_editFind = new QLineEdit(this);
    m_lblFind->setBuddy(m_editFind);
    m_lblReplace = new QLabel(QStringLiteral("Re&place with:"), this);
    m_editReplace = new QLineEdit(this);
    m_lblReplace->setBuddy(m_editReplace);

    m_chkWholeWord = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_chkMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);

    m_grpDirection = new QGroupBox(QStringLiteral("Direction"), this);
    // Sharing the group box as parent makes the two radio buttons exclusive.
    m_radUp = new QRadioButton(QStringLiteral("&Up"), m_grpDirection);
    m_radDown = new QRadioButton(QStringLiteral("&Down"), m_grpDirection);
    m_radDown->setChecked(true);
    auto* directionLayout = new QHBoxLayout(m_grpDirection);
    directionLayout->addWidget(m_radUp);
    directionLayout->addWidget(m_radDown);

    m_btnFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    m_btnFindNext->setDefault(true);
    m_btnReplace = new QPushButton(QStringLiteral("&Replace"), this);
    m_btnReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* fields = new QGridLayout;
    fields->addWidget(m_lblFind, 0, 0);
    fields->addWidget(m_editFind, 0, 1);
    fields->addWidget(m_lblReplace, 1, 0);
    fields->addWidget(m_editReplace, 1, 1);

    auto* checks = new QVBoxLayout;
    checks->addWidget(m_chkWholeWord);
    checks->addWidget(m_chkMatchCase);
    checks->addStretch();
    auto* options = new QHBoxLayout;
    options->addLayout(checks);
    options->addWidget(m_grpDirection);

    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(options);
    left->addStretch();

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_btnFindNext);
    buttons->addWidget(m_btnReplace);
    buttons->addWidget(m_btnReplaceAll);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch();

    auto* root = new QHBoxLayout(this);
    root->addLayout(left, 1);
    root->addLayout(buttons);

    // textChanged also fires for setText, so text set by ShowDialog or SetState updates the
    // buttons too.
    connect(m_editFind, &QLineEdit::textChanged, this, &CFindReplaceDialog::UpdateButtons);
    connect(m_btnFindNext, &QPushButton::clicked, this, &CFindReplaceDialog::findNext);
    connect(m_btnReplace, &QPushButton::clicked, this, &CFindReplaceDialog::replaceCurrent);
    connect(m_btnReplaceAll, &QPushButton::clicked, this, &CFindReplaceDialog::replaceAll);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    SetReplaceMode(false);
    // The field starts empty and has sent no textChanged yet, so the buttons are disabled here by
    // hand.
    UpdateButtons();
}

void CFindReplaceDialog::ShowDialog(bool bReplace, const QString& strFind) {
    // A selection over several lines cannot be typed into a one-line field, so it does not replace the
    // remembered text.
    if (!strFind.isEmpty() && !strFind.contains(QLatin1Char('\n')) &&
        !strFind.contains(QChar::ParagraphSeparator))
        m_editFind->setText(strFind);
    // The mode is set before show, so the window appears at its final size.
    SetReplaceMode(bReplace);
    show();
    raise();
    activateWindow();
    m_editFind->setFocus(Qt::OtherFocusReason);
    // With the text selected, typing replaces the remembered search at once.
    m_editFind->selectAll();
}

QString CFindReplaceDialog::GetFindString() const {
    return m_editFind->text();
}

QString CFindReplaceDialog::GetReplaceString() const {
    return m_editReplace->text();
}

bool CFindReplaceDialog::MatchCase() const {
    return m_chkMatchCase->isChecked();
}

bool CFindReplaceDialog::MatchWholeWord() const {
    return m_chkWholeWord->isChecked();
}

bool CFindReplaceDialog::SearchDown() const {
    return m_bReplace || m_radDown->isChecked();
}

FindState CFindReplaceDialog::GetState() const {
    FindState state;
    state.strFind = GetFindString();
    state.strReplace = GetReplaceString();
    state.bMatchCase = MatchCase();
    state.bWholeWord = MatchWholeWord();
    // In Replace mode this is true whatever radio button is checked, since SearchDown looks at the
    // mode first.
    state.bForward = SearchDown();
    return state;
}

// The mode is not part of the state and stays as it is.
void CFindReplaceDialog::SetState(const FindState& state) {
    m_editFind->setText(state.strFind);
    m_editReplace->setText(state.strReplace);
    m_chkMatchCase->setChecked(state.bMatchCase);
    m_chkWholeWord->setChecked(state.bWholeWord);
    (state.bForward ? m_radDown : m_radUp)->setChecked(true);
}

void CFindReplaceDialog::SetReplaceMode(bool bReplace) {
    m_bReplace = bReplace;
    setWindowTitle(bReplace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    m_lblReplace->setVisible(bReplace);
    m_editReplace->setVisible(bReplace);
    m_btnReplace->setVisible(bReplace);
    m_btnReplaceAll->setVisible(bReplace);
    m_grpDirection->setVisible(!bReplace);
    // Hidden widgets take no room in the layouts, so the window is fitted again to what is left.
    adjustSize();
}

void CFindReplaceDialog::UpdateButtons() {
    // Spaces count as text to find; only an empty field disables the buttons.
    const bool bHasText = !m_editFind->text().isEmpty();
    m_btnFindNext->setEnabled(bHasText);
    m_btnReplace->setEnabled(bHasText);
    m_btnReplaceAll->setEnabled(bHasText);
}

void CFindReplaceDialog::MoveClearOf(const QRect& selection) {
    if (!isVisible() || selection.isEmpty())
        return;
    // screenAt gives null when the centre lies on no screen, and the dialog's own screen then
    // serves.
    const QScreen* screen = QGuiApplication::screenAt(selection.center());
    if (screen == nullptr)
        screen = this->screen();
    if (screen == nullptr)
        return;
    // A window's position is that of its frame, title bar included, which is what covers the text.
    const QRect frame = frameGeometry();
    const QPoint place = PlaceClearOf(frame, selection, screen->availableGeometry());
    // move() places the frame's corner too, so the result needs no correction for the title bar.
    if (place != frame.topLeft())
        move(place);
}
