/*
 * Shows the search field, the hits and the state of the index in one dockable pane. Typing
 * restarts a timer, whose end calls RunSearch; that reads the field, queries the indexer's reader
 * and rebuilds the list. A list item carries its document, anchor, marked words and rich text as
 * item data, from which the delegate draws and OpenItem calls the callback. The summary label is
 * shared by search results, index state and indexing progress, so the updated signal puts back
 * whichever of the first two applies.
 */
#include "library_search_bar.h"

#include "library_indexer.h"
#include "rfc_library.h"
#include "search_snippet.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// This pair is handed to the search to mark matches in the snippets, and again to SnippetHtml and
// MarkedWords to find them. All three must get the same marks, or the bold type and the words to
// highlight are lost.
const QString kMarkOpen = QStringLiteral("\u00AB");
const QString kMarkClose = QStringLiteral("\u00BB");
constexpr std::size_t kResultLimit = 50;

// A result drawn from its rich text, which was made from escaped text alone.
class CHitDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in two layers: the style paints the item without text, which keeps the usual
    // background and selection, and the rich text goes on top.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // This must follow initStyleOption, which fills in the item's plain text; left there, the
        // style would draw it beneath the rich text.
        opt.text.clear();
        QStyle* style = opt.widget != nullptr ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QTextDocument doc;
        Layout(doc, index, opt.rect.width());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = opt.palette;
        // Text without a colour of its own follows the selection. The red of the obsoleted note is
        // set in its HTML and stays red on a selected row.
        context.palette.setColor(QPalette::Text, opt.palette.color((opt.state & QStyle::State_Selected)
                                                                       ? QPalette::HighlightedText
                                                                       : QPalette::Text));
        painter->save();
        // The document draws from its own origin, so the painter is moved to the row. The clip is
        // given in the moved coordinates, hence the rectangle shifted back to zero, and keeps long
        // text out of the next row.
        painter->translate(opt.rect.topLeft());
        painter->setClipRect(opt.rect.translated(-opt.rect.topLeft()));
        doc.documentLayout()->draw(painter, context);
        painter->restore();
    }

    // The height depends on where the text wraps, so the document is laid out here as well. The
    // width is the widget's less 24, or 300 without a widget. The cast drops the fraction of the
    // height and the 2 more than makes up for it: 53.6 becomes 55.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QTextDocument doc;
        const int width = option.widget != nullptr ? option.widget->width() - 24 : 300;
        Layout(doc, index, width);
        return {width, static_cast<int>(doc.size().height()) + 2};
    }

private:
    // Painting and measuring share this, so margin and text are the same for both. The width never
    // falls below 80, which keeps a very narrow pane from wrapping the text into a column of
    // single letters.
    static void Layout(QTextDocument& doc, const QModelIndex& index, int width) {
        doc.setDocumentMargin(4);
        doc.setHtml(index.data(CLibrarySearchBar::kHtmlRole).toString());
        doc.setTextWidth(std::max(width, 80));
    }
};

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The rich text of one hit; every part of it that the document or the index gave is escaped.
QString HitHtml(const LibrarySearchHit& hit) {
    // Both values go into one arg call, which replaces the places in a single pass. With two calls
    // in a row, a "%2" inside the first value would be taken for a place to fill.
    QString html =
        QStringLiteral("<b>%1</b> %2")
            .arg(CRfcLibrary::Label(Utf8(hit.document)).toHtmlEscaped(), Utf8(hit.title).toHtmlEscaped());
    if (!hit.heading.empty())
        html += QStringLiteral("<br><i>%1</i>").arg(Utf8(hit.heading).toHtmlEscaped());
    html += QStringLiteral("<br>") + SnippetHtml(Utf8(hit.snippet), kMarkOpen, kMarkClose);
    // The parts are escaped or built as markup before they enter this list, so the join below must
    // not escape them again.
    QStringList status;
    if (!hit.status.empty())
        status << Utf8(hit.status).toHtmlEscaped();
    if (!hit.obsoletedBy.empty()) {
        QStringList by;
        for (const std::string& name : hit.obsoletedBy)
            by << CRfcLibrary::Label(Utf8(name)).toHtmlEscaped();
        status << QStringLiteral("<span style=\"color:#b03030\">Obsoleted by %1</span>").arg(by.join(", "));
    }
    if (!status.isEmpty())
        html += QStringLiteral("<br><small>%1</small>").arg(status.join(QStringLiteral(" \u00B7 ")));
    return html;
}

// The hit as plain text, for the item's own text (accessibility, copying, tests).
QString HitText(const LibrarySearchHit& hit) {
    QString text = CRfcLibrary::Label(Utf8(hit.document)) + QStringLiteral(": ") + Utf8(hit.title);
    if (!hit.heading.empty())
        text += QStringLiteral(" \u2014 ") + Utf8(hit.heading);
    if (!hit.obsoletedBy.empty())
        text += QStringLiteral(" (obsoleted)");
    return text;
}

} // namespace

CLibrarySearchBar::CLibrarySearchBar(CLibraryIndexer* indexer, OpenFn open)
    : m_pIndexer(indexer), m_open(std::move(open)) {}

// The widgets and connections are made here and not in the constructor, so Activate, RunSearch and
// RefreshDetails must not be called before this has run.
void CLibrarySearchBar::OnCreate() {
    CSizingControlBarG::OnCreate();
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    m_pQuery = new QLineEdit(panel);
    m_pQuery->setObjectName(QStringLiteral("libraryQuery"));
    m_pQuery->setPlaceholderText(QStringLiteral("Words, \"a phrase\", prefix*"));
    m_pQuery->setClearButtonEnabled(true);
    m_pQuery->installEventFilter(this);
    layout->addWidget(m_pQuery);
    m_pHideObsoleted = new QCheckBox(QStringLiteral("Hide obsoleted"), panel);
    m_pHideObsoleted->setObjectName(QStringLiteral("libraryHideObsoleted"));
    layout->addWidget(m_pHideObsoleted);
    m_pResults = new QListWidget(panel);
    m_pResults->setObjectName(QStringLiteral("libraryResults"));
    // The view does not take ownership of a delegate; the list as its parent is what deletes it.
    m_pResults->setItemDelegate(new CHitDelegate(m_pResults));
    m_pResults->setWordWrap(true);
    m_pResults->setUniformItemSizes(false);
    m_pResults->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_pResults->installEventFilter(this);
    layout->addWidget(m_pResults, 1);
    auto* footer = new QHBoxLayout;
    m_pSummary = new QLabel(panel);
    m_pSummary->setObjectName(QStringLiteral("librarySummary"));
    m_pSummary->setTextFormat(Qt::PlainText);
    m_pSummary->setWordWrap(true);
    footer->addWidget(m_pSummary, 1);
    m_pDetailsButton = new QToolButton(panel);
    m_pDetailsButton->setObjectName(QStringLiteral("libraryDetailsButton"));
    m_pDetailsButton->setText(QStringLiteral("Details"));
    m_pDetailsButton->setCheckable(true);
    footer->addWidget(m_pDetailsButton);
    layout->addLayout(footer);
    m_pDetails = new QPlainTextEdit(panel);
    m_pDetails->setObjectName(QStringLiteral("libraryDetails"));
    m_pDetails->setReadOnly(true);
    m_pDetails->setVisible(false);
    m_pDetails->setMaximumHeight(140);
    layout->addWidget(m_pDetails);
    setWidget(panel);

    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    m_pTimer->setInterval(kTypingPauseMs);
    connect(m_pTimer, &QTimer::timeout, this, &CLibrarySearchBar::RunSearch);
    // Starting a running timer begins its interval again, so the search waits for a pause. Keys at
    // 0, 100 and 200 ms lead to one search at about 450 ms.
    connect(m_pQuery, &QLineEdit::textChanged, this, [this] { m_pTimer->start(); });
    connect(m_pQuery, &QLineEdit::returnPressed, this, [this] {
        // Enter in the field opens the best hit once the words typed are searched.
        if (m_pTimer->isActive())
            RunSearch();
        // The item is looked up after the search above, which deletes the old ones. A current row
        // goes before the first.
        if (m_pResults->count() > 0)
            OpenItem(m_pResults->currentItem() != nullptr ? m_pResults->currentItem() : m_pResults->item(0));
    });
    connect(m_pHideObsoleted, &QCheckBox::toggled, this, &CLibrarySearchBar::RunSearch);
    connect(m_pResults, &QListWidget::itemActivated, this, &CLibrarySearchBar::OpenItem);
    connect(m_pDetailsButton, &QToolButton::toggled, m_pDetails, &QWidget::setVisible);
    // A search already on show is run again, since the update may have changed its hits. With an
    // empty field RefreshDetails alone replaces the progress text in the summary.
    connect(m_pIndexer, &CLibraryIndexer::updated, this, [this] {
        RefreshDetails();
        if (!m_pQuery->text().trimmed().isEmpty())
            RunSearch();
    });
    connect(m_pIndexer, &CLibraryIndexer::progress, this, [this](qulonglong done, qulonglong total) {
        m_pSummary->setText(QStringLiteral("Indexing the library: %1 of %2 files...").arg(done).arg(total));
    });
    // Gives the summary and the details their first text, before a search or an update has
    // happened.
    RefreshDetails();
}

void CLibrarySearchBar::Activate() {
    show();
    raise();
    m_pQuery->setFocus(Qt::ShortcutFocusReason);
    m_pQuery->selectAll();
}

void CLibrarySearchBar::RunSearch() {
    // The check box, Enter and an index update also call this directly. Stopping the timer keeps a
    // pending one from running the same search a second time.
    m_pTimer->stop();
    LibrarySearchOptions options;
    options.limit = kResultLimit;
    options.hideObsoleted = m_pHideObsoleted->isChecked();
    options.markOpen = kMarkOpen.toStdString();
    options.markClose = kMarkClose.toStdString();
    const QString query = m_pQuery->text().trimmed();
    // An empty field gives no hits without asking the index, and the list below is then simply
    // cleared.
    m_hits = query.isEmpty() ? std::vector<LibrarySearchHit>()
                             : m_pIndexer->Reader().Search(query.toStdString(), options);
    // Clearing deletes the items, so an item pointer taken before a search must not be used after
    // it.
    m_pResults->clear();
    for (const LibrarySearchHit& hit : m_hits) {
        // Constructing the item with the list as parent appends it, so the rows keep the order of
        // m_hits.
        auto* item = new QListWidgetItem(HitText(hit), m_pResults);
        item->setData(kHtmlRole, HitHtml(hit));
        item->setData(kDocumentRole, Utf8(hit.document));
        item->setData(kAnchorRole, Utf8(hit.anchor));
        // The words are taken from the marks in the snippet, not from the query, so a search for a
        // prefix passes on the words as they stand in the text.
        item->setData(kWordsRole, MarkedWords(Utf8(hit.snippet), kMarkOpen, kMarkClose));
        item->setToolTip(Utf8(hit.path));
    }
    if (!query.isEmpty() && m_hits.empty())
        m_pSummary->setText(QStringLiteral("Nothing in the library matches."));
    else if (!query.isEmpty())
        m_pSummary->setText(m_hits.size() == 1
                                ? QStringLiteral("1 section found.")
                                : QStringLiteral("%1 sections found, best first.").arg(m_hits.size()));
    else
        RefreshDetails();
}

// Writes the details in full, but the summary only while the field is empty, so that a count of
// hits is not overwritten. With 120 documents and 2 skipped files the summary reads "120 documents
// in the library index; 2 files skipped."
void CLibrarySearchBar::RefreshDetails() {
    const CLibraryIndex& index = m_pIndexer->Reader();
    const std::vector<LibrarySkippedFile> skipped = index.Skipped();
    QString summary = QStringLiteral("%1 documents in the library index").arg(index.DocumentCount());
    if (!skipped.empty())
        summary += QStringLiteral("; %1 files skipped").arg(skipped.size());
    if (m_pIndexer->IsUpdating())
        summary += QStringLiteral("; updating...");
    if (m_pQuery->text().trimmed().isEmpty())
        m_pSummary->setText(summary + QLatin1Char('.'));
    QString details;
    // The indexer's messages come first, then the skipped files with their reasons, and the path
    // of the database ends the text.
    for (const QString& message : m_pIndexer->Messages())
        details += message + QLatin1Char('\n');
    if (!skipped.empty()) {
        details += QStringLiteral("Files skipped:\n");
        for (const LibrarySkippedFile& file : skipped)
            details += QStringLiteral("  %1: %2\n").arg(QString::fromStdString(file.path), Utf8(file.reason));
    }
    details += QStringLiteral("Index: %1").arg(m_pIndexer->DatabasePath());
    m_pDetails->setPlainText(details);
}

// The item is null when Enter is pressed in a list without a current row. An empty callback is
// checked for as well, because calling one would throw.
void CLibrarySearchBar::OpenItem(QListWidgetItem* item) {
    if (item == nullptr || !m_open)
        return;
    m_open(item->data(kDocumentRole).toString(), item->data(kAnchorRole).toString(),
           item->data(kWordsRole).toStringList());
}

// Returning true swallows a key, so the widget does not handle it too; other keys go on to the
// base class.
bool CLibrarySearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Without results Down is left to the field. A current row chosen earlier is kept when the
        // focus moves into the list.
        if (watched == m_pQuery && key->key() == Qt::Key_Down && m_pResults->count() > 0) {
            m_pResults->setFocus(Qt::TabFocusReason);
            if (m_pResults->currentRow() < 0)
                m_pResults->setCurrentRow(0);
            return true;
        }
        // A current row of -1 means that none is chosen, and Up then leads back to the field just
        // as it does from row 0.
        if (watched == m_pResults && key->key() == Qt::Key_Up && m_pResults->currentRow() <= 0) {
            m_pQuery->setFocus(Qt::TabFocusReason);
            return true;
        }
        // The key is used up here, so the list's own activation does not open the same hit again.
        if (watched == m_pResults && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            OpenItem(m_pResults->currentItem());
            return true;
        }
    }
    return CSizingControlBarG::eventFilter(watched, event);
}
