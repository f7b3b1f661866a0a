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

    // Shows the entry's notices; hidden when it has none, or for no entry, and no errata line.
    void SetEntry(const RfcIndexEntry* entry);
    // The line of the document's errata ("3 verified errata, 2 reported") with a link that lists them;
    // empty takes it away. list is called when the link is followed.
    void SetErrata(const QString& summary, std::function<void()> list);
    QLabel* GetErrataLabel() const { return m_pErrata; }

    QLabel* GetObsoletedLabel() const { return m_pObsoleted; }
    QLabel* GetUpdatedLabel() const { return m_pUpdated; }

    static constexpr const char* OBJECT_NAME = "rfcNoticeBar";

private:
    QLabel* m_pObsoleted;
    QLabel* m_pUpdated;
    QLabel* m_pErrata;
    std::function<void()> m_listErrata;
    void UpdateVisibility();
};
