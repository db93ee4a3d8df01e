/*
 * Reads or writes a whole file in one call and reports failure through the result alone.
 */
#include "ZTestFiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace ZTestFiles {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // commit() puts the finished file in place of path; a short write skips it.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QJsonObject readObject(const QString &path)
{
    return QJsonDocument::fromJson(readBytes(path)).object();
}

} // namespace ZTestFiles
