// Files dropped on the main window open, wherever they land: the empty window, or the text of a
// document already open; a drop of anything but files opens nothing.
#include "gui_test_support.h"

#include "recent_file_list.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

using gui_test::AppTest;

class DropTest : public AppTest {
protected:
    // Drags mime over target and drops it there, as the window system would; whether the drop was
    // taken.
    static bool DragAndDrop(QWidget* target, const QMimeData& mime) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    static QMimeData* Files(const QStringList& paths) {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        mime->setUrls(urls);
        return mime;
    }
    QStringList OpenPaths() const {
        QStringList paths;
        for (const auto& doc : Template()->GetDocuments())
            paths << QFileInfo(doc->GetPathName()).fileName();
        paths.sort();
        return paths;
    }
};

TEST_F(DropTest, FilesDroppedOnTheWindowOrOnTheTextOpen) {
    const QByteArray text = gui_test::MakeRfc({}).bytes;
    const QString a = m_files.Write(QStringLiteral("a.txt"), text);
    const QString b = m_files.Write(QStringLiteral("b.txt"), text);
    const QString c = m_files.Write(QStringLiteral("c.txt"), text);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(Template()->GetDocuments().empty());

    std::unique_ptr<QMimeData> two(Files({a, b}));
    EXPECT_TRUE(DragAndDrop(Main(), *two));
    ASSERT_TRUE(gui_test::WaitFor([&] { return Template()->GetDocuments().size() == 2; }));
    EXPECT_EQ(OpenPaths(), (QStringList{"a.txt", "b.txt"}));

    // On the text of an open document, which takes no drop of its own.
    CQuilletView* view = ViewOf(ActiveFrame());
    std::unique_ptr<QMimeData> third(Files({c}));
    EXPECT_TRUE(DragAndDrop(view->viewport(), *third));
    ASSERT_TRUE(gui_test::WaitFor([&] { return Template()->GetDocuments().size() == 3; }));
    EXPECT_EQ(OpenPaths(), (QStringList{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(m_app->RecentFileList()->GetSize(), 3);

    // Text, or a file that is not there: nothing opens without a word.
    QMimeData words;
    words.setText(QStringLiteral("c.txt"));
    EXPECT_FALSE(DragAndDrop(Main(), words));
    std::unique_ptr<QMimeData> missing(Files({m_files.Path(QStringLiteral("missing.txt"))}));
    EXPECT_TRUE(DragAndDrop(Main(), *missing));
    ASSERT_TRUE(gui_test::WaitFor([&] { return !m_messages.isEmpty(); }));
    EXPECT_EQ(Template()->GetDocuments().size(), 3u);
    EXPECT_TRUE(m_messages.first().contains(QStringLiteral("missing.txt")))
        << m_messages.first().toStdString();
}

} // namespace
