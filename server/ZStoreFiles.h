#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads files the server hands out from inside its data folder. Every name below the data
// folder is checked and opened without following a symbolic link, one folder at a time, so a
// name or a link cannot lead outside the folder it was asked from.
class ZStoreFiles
{
public:
    // Largest file served, in bytes.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    // A plain file or folder name: not empty, not "." or "..", no "/", "\" or control
    // character (NUL included).
    static bool isPlainName(const QString &name);

    // Reads the regular file at dataDir/names[0]/names[1]/...; false when a name is not
    // plain, a component is missing or a symbolic link, a folder on the way is no folder,
    // the file is no regular file, or it is larger than kMaxFileSize.
    static bool read(const QString &dataDir, const QStringList &names, QByteArray *bytes);

    // The Content-Type for a served picture's name; application/octet-stream when unknown.
    static QByteArray contentType(const QString &name);
};
