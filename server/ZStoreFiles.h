#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// An open file the server streams out; closed when the last holder lets it go.
class ZStoreOpenFile
{
public:
    ZStoreOpenFile(int fd, qint64 size) : m_fd(fd), m_size(size) { }
    ~ZStoreOpenFile();
    ZStoreOpenFile(const ZStoreOpenFile &) = delete;
    ZStoreOpenFile &operator=(const ZStoreOpenFile &) = delete;
    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }
    // Reads up to length bytes at offset; the bytes read, -1 on an error.
    qint64 readAt(qint64 offset, char *data, qint64 length) const;

private:
    int m_fd;
    qint64 m_size;
};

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
    // Opens that file under the same checks, for streaming it out; null when read() would
    // fail.
    static std::shared_ptr<ZStoreOpenFile> open(const QString &dataDir, const QStringList &names);

    // The Content-Type for a served picture's name; application/octet-stream when unknown.
    static QByteArray contentType(const QString &name);
};
