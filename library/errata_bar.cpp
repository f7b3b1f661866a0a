/*
 * Builds one HTML page out of a list of errata and shows it in a text browser inside a docking
 * bar. Each text of an erratum goes through Field, which decodes UTF-8 and evens out line ends,
 * and is then escaped by Row or Block. The browser opens no link by itself: a click reaches a
 * handler that passes https addresses on to OpenLink.
 */
#include "errata_bar.h"

#include "open_link.h"

#include <QTextBrowser>
#include <QUrl>

namespace {

// The list keeps the RFC Editor's CR LF line ends; the panel shows plain lines.
QString Field(const std::string& text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The pairs go first: were lone CRs replaced before them, each CR LF would become two line
    // ends.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\r', u'\n');
    return s;
}

QString Row(const QString& label, const std::string& value) {
    if (value.empty())
        return QString();
    // Both values go in by one arg call, so a "%1" or "%2" inside a text is not taken for a place
    // to fill.
    return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>")
        .arg(label.toHtmlEscaped(), Field(value).toHtmlEscaped());
}

// Unlike Row, an empty text still shows here, as "(none)".
QString Block(const QString& label, const std::string& value) {
    const QString text = Field(value).trimmed();
    return QStringLiteral("<p><b>%1</b></p><pre>%2</pre>")
        .arg(label.toHtmlEscaped(), text.isEmpty() ? QStringLiteral("(none)") : text.toHtmlEscaped());
}

} // namespace

CErrataBar::CErrataBar(QWidget* parent) : QDockWidget(QStringLiteral("Errata"), parent) {
    setObjectName(QLatin1String(OBJECT_NAME));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    m_pBrowser = new QTextBrowser(this);
    m_pBrowser->setObjectName(QStringLiteral("errataText"));
    // Without this the browser would try to load a clicked address as its own page, in place of
    // the errata.
    m_pBrowser->setOpenLinks(false);
    // Only the links the panel itself makes are there to follow: the erratum's page.
    connect(m_pBrowser, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (url.scheme() == QLatin1String("https"))
            OpenLink(url.toString(), SW_SHOWNORMAL);
    });
    setWidget(m_pBrowser);
}

QString CErrataBar::ErratumUrl(uint64_t id) {
    return QStringLiteral("https://www.rfc-editor.org/errata/eid%1").arg(id);
}

QString CErrataBar::ErrataHtml(const QString& title, const std::vector<const Erratum*>& errata) {
    QString html = QStringLiteral("<h3>%1</h3>").arg(title.toHtmlEscaped());
    for (const Erratum* e : errata) {
        html += QStringLiteral("<hr/><h4>Erratum %1</h4><table cellspacing=\"2\">").arg(e->id);
        html += Row(QStringLiteral("Status"), e->status);
        html += Row(QStringLiteral("Type"), e->type);
        html += Row(QStringLiteral("Section"), e->section);
        html += Row(QStringLiteral("Reported by"), e->submitterName);
        html += Row(QStringLiteral("Reported"), e->submitDate);
        html += Row(QStringLiteral("Verified by"), e->verifierName);
        html += Row(QStringLiteral("Updated"), e->updateDate);
        html += QStringLiteral("</table>");
        html += Block(QStringLiteral("Original text"), e->origText);
        html += Block(QStringLiteral("Corrected text"), e->correctText);
        // Tested after trimming, as Block does, so notes of blanks alone leave no "(none)" under a
        // heading.
        if (!Field(e->notes).trimmed().isEmpty())
            html += Block(QStringLiteral("Notes"), e->notes);
        // The reader gives id 0 when it finds no usable number, and then there is no page to link
        // to.
        if (e->id != 0)
            html += QStringLiteral("<p><a href=\"%1\">%1</a></p>").arg(ErratumUrl(e->id));
    }
    return html;
}

void CErrataBar::ShowErrata(const QString& title, const std::vector<const Erratum*>& errata) {
    setWindowTitle(QStringLiteral("Errata of %1").arg(title));
    m_pBrowser->setHtml(ErrataHtml(title, errata));
    show();
    raise();
}
