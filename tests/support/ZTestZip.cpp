#include "ZTestZip.h"

namespace {
void put16(QByteArray *out, quint32 value)
{
    out->append(char(value & 0xff));
    out->append(char((value >> 8) & 0xff));
}

void put32(QByteArray *out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}
} // namespace

namespace ZTestZip {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray archive(const QList<Entry> &entries, bool deflate)
{
    QByteArray archive;
    QByteArray central;
    for (const Entry &entry : entries) {
        const quint32 offset = quint32(archive.size());
        QByteArray data = entry.content;
        if (deflate) {
            // qCompress writes the size, then a zlib stream: its two-byte header, the deflated
            // data and a four-byte checksum.
            const QByteArray zlib = qCompress(entry.content, 9);
            data = zlib.mid(6, zlib.size() - 10);
        }
        const quint32 size = quint32(entry.content.size());
        // Version needed, flags, method, time and date, then the sizes and the name's length.
        QByteArray fields;
        for (quint32 value : { 20u, 0u, deflate ? 8u : 0u, 0u, 0x21u })
            put16(&fields, value);
        put32(&fields, crc32(entry.content));
        put32(&fields, quint32(data.size()));
        put32(&fields, entry.declaredSize ? entry.declaredSize : size);
        put16(&fields, quint32(entry.name.size()));

        put32(&archive, 0x04034b50);
        archive += fields;
        put16(&archive, 0);
        archive += entry.name + data;

        put32(&central, 0x02014b50);
        // Made on Unix, so the upper half of the external attributes is the file mode.
        put16(&central, (3u << 8) | 20u);
        central += fields;
        for (quint32 value : { 0u, 0u, 0u, 0u })
            put16(&central, value);
        put32(&central, (entry.symbolicLink ? 0120777u : 0100644u) << 16);
        put32(&central, offset);
        central += entry.name;
    }
    const quint32 centralOffset = quint32(archive.size());
    archive += central;
    put32(&archive, 0x06054b50);
    put16(&archive, 0);
    put16(&archive, 0);
    put16(&archive, quint32(entries.size()));
    put16(&archive, quint32(entries.size()));
    put32(&archive, quint32(central.size()));
    put32(&archive, centralOffset);
    put16(&archive, 0);
    return archive;
}

} // namespace ZTestZip
