#pragma once

#include <QByteArray>
#include <QList>

// Zip archives written byte by byte for tests, so that an entry can carry any name, a symbolic
// link's mode or a false size, as a hostile or unusual archive would.
namespace ZTestZip {

struct Entry
{
    QByteArray name;
    QByteArray content;
    bool symbolicLink = false;
    // Written as the uncompressed size when set.
    quint32 declaredSize = 0;
};

// The CRC-32 of bytes, as zip and PNG keep it.
quint32 crc32(const QByteArray &bytes);
// An archive made on Unix of the entries, stored as they are or, with deflate, deflated as a
// publisher's compressor writes them.
QByteArray archive(const QList<Entry> &entries, bool deflate = false);

} // namespace ZTestZip
