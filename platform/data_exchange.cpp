/*
 * Moves values between dialog members and controls, in the direction given by m_bSaveAndValidate.
 * The DDX functions get their control from PrepareCtrl, which also remembers it so that Fail can
 * put the focus there. m_bFailed is shared by the whole exchange: once it is set, PrepareCtrl
 * returns null and later DDX calls leave their values alone. A DDV check belongs right after the
 * DDX_Text call whose value it checks, because Fail focuses the control prepared last.
 */
#include "data_exchange.h"

#include "dialog.h"
#include "message_box.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <limits>

namespace {

const QString kParseInt = QStringLiteral("Please enter an integer.");
const QString kRangeInt = QStringLiteral("Please enter an integer between %1 and %2.");
// The text of an edit is read into a buffer of this many characters and its terminating zero.
constexpr int kEditTextChars = 31;

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// A signed decimal integer with blanks and tabs around it. A number too large for an int is still
// a number: it is clamped, so that the range check names the bounds instead of calling it text.
bool ParseInt(const QString& text, int& value) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    const qsizetype digitsStart = i;
    long long magnitude = 0;
    while (i < n && text[i] >= u'0' && text[i] <= u'9') {
        // Growth stops once the magnitude passes the int maximum, so long long cannot overflow
        // however many digits follow: 99999999999 stays at 9999999999 and is later clamped to
        // 2147483647. The remaining digits are still consumed, or the end check would reject the
        // number.
        if (magnitude <= std::numeric_limits<int>::max())
            magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    // Blank text or a lone sign has no digits and is not a number.
    if (i == digitsStart)
        return false;
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i != n)
        return false;
    // The wider type holds 2147483648, so "-2147483648" is negated without overflow and accepted
    // exactly.
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    else if (signedValue < std::numeric_limits<int>::min())
        value = std::numeric_limits<int>::min();
    else
        value = static_cast<int>(signedValue);
    return true;
}

} // namespace

CDataExchange::CDataExchange(CDialog* pDlg, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlg) {}

QWidget* CDataExchange::PrepareCtrl(int nIDC) {
    if (m_bFailed)
        return nullptr;
    m_pLastControl = m_pDlgWnd->GetDlgItem(nIDC);
    Q_ASSERT(m_pLastControl != nullptr);
    return m_pLastControl;
}

void CDataExchange::Fail(const QString& message) {
    m_bFailed = true;
    AfxMessageBox(message, QMessageBox::Warning);
    if (m_pLastControl == nullptr)
        return;
    m_pLastControl->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(m_pLastControl))
        edit->selectAll();
}

void DDX_Check(CDataExchange* pDX, int nIDC, BOOL& value) {
    auto* box = qobject_cast<QAbstractButton*>(pDX->PrepareCtrl(nIDC));
    if (box == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        value = box->isChecked() ? TRUE : FALSE;
    else
        box->setChecked(value != 0);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    auto* edit = qobject_cast<QLineEdit*>(pDX->PrepareCtrl(nIDC));
    if (edit == nullptr)
        return;
    if (!pDX->m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    // Parsed into a local first, so the member keeps its old value when the text is rejected.
    int parsed = 0;
    if (!ParseInt(edit->text().left(kEditTextChars), parsed)) {
        pDX->Fail(kParseInt);
        return;
    }
    value = parsed;
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    if (value < minVal || value > maxVal)
        pDX->Fail(kRangeInt.arg(minVal).arg(maxVal));
}

int ComboSelectString(QComboBox* pCombo, const QString& text) {
    // The first match in list order wins: with "Arial Black" ahead of "Arial", the text "arial"
    // yields 0.
    for (int i = 0; i < pCombo->count(); ++i)
        if (pCombo->itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

// When no entry matches on loading, index -1 clears the selection.
void DDX_CBString(CDataExchange* pDX, int nIDC, QString& value) {
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(nIDC));
    if (combo == nullptr)
        return;
    if (pDX->m_bSaveAndValidate)
        value = combo->currentIndex() >= 0 ? combo->currentText() : QString();
    else
        combo->setCurrentIndex(ComboSelectString(combo, value));
}
