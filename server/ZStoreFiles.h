#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

// An open file the server streams out; closed when the last holder lets it go.
class ZStoreOpenFile
{
public:
    ZStoreOpenFile(int fd, qint64 size, qint64 modifiedNs = 0)
        : m_fd(fd), m_size(size), m_modifiedNs(modifiedNs)
    { }
    ~ZStoreOpenFile();
    ZStoreOpenFile(const ZStoreOpenFile &) = delete;
    ZStoreOpenFile &operator=(const ZStoreOpenFile &) = delete;
    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }
    // When the file was last changed, in nanoseconds since the epoch.
    qint64 modifiedNs() const { return m_modifiedNs; }
    // Reads up to length bytes at offset; the bytes read, -1 on an error.
    qint64 readAt(qint64 offset, char *data, qint64 length) const;

private:
    int m_fd;
    qint64 m_size;
    qint64 m_modifiedNs;
};

// Opens files the server hands out from inside its data folder; their bytes are sent from the
// file as the peer takes them, never read whole into memory. Every name below the data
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

    // Opens the regular file at dataDir/names[0]/names[1]/... for streaming it out; null when
    // a name is not plain, a component is missing or a symbolic link, a folder on the way is
    // no folder, the file is no regular file, or it is larger than kMaxFileSize.
    static std::shared_ptr<ZStoreOpenFile> open(const QString &dataDir, const QStringList &names);

    // The Content-Type for a served picture's name; application/octet-stream when unknown.
    static QByteArray contentType(const QString &name);
};
