#include "whole_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

QString SaveWholeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return QStringLiteral("cannot create the folder");
    QSaveFile file(path);
    // Unbuffered, each write meets the disk at once and fails there with its reason: a buffered
    // write that fails only while the file is committed leaves the reason unsaid, and a short write
    // is no error to the device, so the rest is written again until the system says why it cannot.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return reason;
        }
        done += n;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}
