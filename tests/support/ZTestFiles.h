#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Whole-file reads and writes for tests that prepare or inspect library files.
namespace ZTestFiles {

// Writes bytes to path through a QSaveFile, so the file is complete or left as it was.
bool writeBytes(const QString &path, const QByteArray &bytes);
// The file's content, or empty when it cannot be read.
QByteArray readBytes(const QString &path);
// The file's JSON object, or an empty object when it cannot be read or parsed.
QJsonObject readObject(const QString &path);

} // namespace ZTestFiles
