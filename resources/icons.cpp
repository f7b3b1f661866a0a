#include "icons.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

QIcon LoadResourceIcon(const char* name) {
    // Each window's tree asks for the same icon: it is looked up once and then shared. The table
    // lives as long as the process, so no icon outlives the application's pixmap support.
    static auto* const loaded = new QHash<QByteArray, QIcon>;
    const QByteArray key(name);
    if (const auto it = loaded->constFind(key); it != loaded->constEnd())
        return *it;
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        const QString path = QStringLiteral(":/icons/png/%1-%2.png").arg(QLatin1String(name)).arg(size);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    loaded->insert(key, icon);
    return icon;
}
