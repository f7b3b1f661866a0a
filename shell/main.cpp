// Scrivolo: a reader for plain-text RFC documents.
#include "quillet_app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    CQuilletApp theApp;
    if (!theApp.InitInstance())
        return 1;
    const int result = QApplication::exec();
    theApp.ExitInstance();
    return result;
}
