// Text from outside shown as text: a message box and a tooltip show markup in a file name or a
// heading as the characters it is made of.
#include "gui_test_support.h"

#include "message_box.h"
#include "plain_text.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace {

// Passes strings that look like HTML through the message box and the tooltip helper and checks
// that a reader sees the same characters. The box is modal, so a timer started beforehand reads
// its label and closes it; a tip that Qt may take for rich text is rendered and read back.
const QString kMarkup = QStringLiteral("<h1>HUGE</h1><img src=x>.txt");

TEST(PlainTextTest, AMessageBoxShowsMarkupAsText) {
    const QString text = QStringLiteral("Cannot open \"%1\".\nNo such file or directory").arg(kMarkup);
    // Starts as AutoText, so the check for PlainText fails if the timer finds no label.
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer peek;
    QObject::connect(&peek, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                format = label->textFormat();
                shown = label->text();
            }
            box->done(QMessageBox::Ok);
        }
    });
    peek.start(10);
    SetMessageBoxHook(nullptr);
    AfxMessageBox(text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

TEST(PlainTextTest, ATooltipReadsAsTheTextItWasGiven) {
    const QString cases[] = {
        kMarkup,
        QStringLiteral("3.  The <b>bold</b> &amp; the  spaced"),
        QStringLiteral("<qt>4. Tagged</qt>"),
        QStringLiteral("5.  Plain heading"),
    };
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        const QString tip = PlainToolTip(text);
        if (!Qt::mightBeRichText(tip)) {
            EXPECT_EQ(tip, text);
            continue;
        }
        QTextDocument doc;
        doc.setHtml(tip);
        // HTML folds runs of spaces, so the double spaces of the second case come back only if the
        // tip protects them.
        EXPECT_EQ(doc.toPlainText(), text);
    }
}

} // namespace
