// The bar above an RFC's text that says what the RFC index knows against it: "Obsoleted by RFC 9110,
// RFC 9112", "Updated by ...", each RFC a link that opens it.
#pragma once

#include <QToolBar>

#include <functional>

class QLabel;
struct RfcIndexEntry;

class CRfcNoticeBar : public QToolBar {
public:
    // open is called with the name of a linked RFC ("RFC9110").
    CRfcNoticeBar(std::function<void(const QString&)> open, QWidget* parent = nullptr);

    // Shows the entry's notices; hidden when it has none, or for no entry.
    void SetEntry(const RfcIndexEntry* entry);

    QLabel* GetObsoletedLabel() const { return m_pObsoleted; }
    QLabel* GetUpdatedLabel() const { return m_pUpdated; }

    static constexpr const char* OBJECT_NAME = "rfcNoticeBar";

private:
    QLabel* m_pObsoleted;
    QLabel* m_pUpdated;
};
