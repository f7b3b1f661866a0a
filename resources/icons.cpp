#include "icons.h"

#include <QFile>

QIcon LoadResourceIcon(const char* name) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        const QString path = QStringLiteral(":/icons/png/%1-%2.png").arg(QLatin1String(name)).arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}
