// The floor that bench/cold_start.sh times Scrivolo against: the least a Qt reader of a text file
// does at start, a main window with menus, a toolbar and a status bar around a read-only
// QPlainTextEdit that shows the file in the face and size Scrivolo starts with. It uses nothing of
// Scrivolo's own, so that what a cold start costs beyond it is what Scrivolo adds.
//
//   scrivolo-bench-floor-app [--size WIDTHxHEIGHT] [FILE]
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    QSize size(1200, 850);
    if (arguments.size() >= 2 && arguments.front() == QStringLiteral("--size")) {
        const QStringList parts = arguments.at(1).split(u'x');
        if (parts.size() == 2)
            size = QSize(parts[0].toInt(), parts[1].toInt());
        arguments = arguments.mid(2);
    }

    QMainWindow window;
    auto* edit = new QPlainTextEdit(&window);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    edit->setFont(font);
    window.setCentralWidget(edit);

    // As many menus and buttons as a reader has, each command with its icon.
    QStyle* style = QApplication::style();
    QToolBar* toolBar = window.addToolBar(QStringLiteral("Standard"));
    struct Command {
        const char* menu;
        const char* text;
        QStyle::StandardPixmap icon;
    };
    const Command commands[] = {
        {"&File", "&Open...", QStyle::SP_DialogOpenButton},
        {"&File", "&Print...", QStyle::SP_FileIcon},
        {"&File", "E&xit", QStyle::SP_DialogCloseButton},
        {"&Edit", "&Copy", QStyle::SP_FileLinkIcon},
        {"&Edit", "&Find...", QStyle::SP_FileDialogContentsView},
        {"&View", "&Back", QStyle::SP_ArrowBack},
        {"&View", "&Forward", QStyle::SP_ArrowForward},
        {"&Help", "&About", QStyle::SP_MessageBoxInformation},
    };
    QMenu* menu = nullptr;
    QString menuName;
    for (const Command& command : commands) {
        if (menuName != QString::fromUtf8(command.menu)) {
            menuName = QString::fromUtf8(command.menu);
            menu = window.menuBar()->addMenu(menuName);
        }
        QAction* action = menu->addAction(style->standardIcon(command.icon), QString::fromUtf8(command.text));
        toolBar->addAction(action);
    }
    window.statusBar()->showMessage(QStringLiteral("Ready"));

    if (!arguments.isEmpty()) {
        QFile file(arguments.front());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "scrivolo-bench-floor-app: cannot open %s\n", qPrintable(arguments.front()));
            return 1;
        }
        edit->setPlainText(QString::fromUtf8(file.readAll()));
        window.setWindowTitle(arguments.front());
    }
    window.resize(size);
    window.show();
    return QApplication::exec();
}
