// The erratum panel: a docking bar of the main window that shows errata whole, each with its original
// and corrected texts, its notes, status, type, submitter, verifier and dates, and a link to its page
// on the RFC Editor's site. Every text of the list is shown as text: the page is built of escaped
// words, so nothing a submitter wrote can become markup or a link.
#pragma once

#include "errata_list.h"

#include <QDockWidget>
#include <QString>

#include <vector>

class QTextBrowser;

class CErrataBar : public QDockWidget {
public:
    explicit CErrataBar(QWidget* parent = nullptr);

    // Shows the errata (of one RFC) under a title naming it ("RFC 8446"), and brings the bar into sight.
    void ShowErrata(const QString& title, const std::vector<const Erratum*>& errata);
    QTextBrowser* Browser() const { return m_pBrowser; }
    // The page of the erratum on the RFC Editor's site.
    static QString ErratumUrl(uint64_t id);
    // The page's HTML for the errata; every field escaped.
    static QString ErrataHtml(const QString& title, const std::vector<const Erratum*>& errata);

    static constexpr const char* OBJECT_NAME = "errataBar";

private:
    QTextBrowser* m_pBrowser;
};
