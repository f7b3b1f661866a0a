// Saving a file of the library in one step: the new file appears complete or not at all, and a write
// that fails says why in the system's words ("No space left on device"), never "Unknown error".
#pragma once

#include <QByteArray>
#include <QString>

// Replaces path by bytes, creating its folder; empty on success, else the reason.
QString SaveWholeFile(const QString& path, const QByteArray& bytes);
