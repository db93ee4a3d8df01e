#pragma once

// Containers for the thumbnail tests, built byte by byte: well-formed ones with previews of a
// chosen image, and hostile ones that the thumbnail reader must refuse.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>

namespace zthumb_test {

inline QByteArray field(quint64 value)
{
    return QByteArray::number(value, 16).rightJustified(16, '0');
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A w x h picture: left half opaque red, right half blue at alpha 96.
inline QImage halfTransparent(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           x < size.width() / 2 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 96));
    }
    return image;
}

inline QByteArray png(const QImage &image)
{
    return encoded(image, "PNG");
}

// A container of version 1 as the document writer lays it out: version, directory offset and
// size, an entry list (here opaque bytes), the directory, then the previews' bytes.
inline QByteArray container(const QList<QPair<QByteArray, QByteArray>> &previews,
                            const QByteArray &entries = QByteArray(40, 'e'))
{
    const quint64 directoryOffset = 48 + quint64(entries.size());
    quint64 directorySize = 0;
    for (const auto &preview : previews)
        directorySize += 48 + quint64(preview.first.size());
    QByteArray directory;
    QByteArray data;
    quint64 offset = directoryOffset + directorySize;
    for (const auto &preview : previews) {
        directory += field(quint64(preview.first.size())) + preview.first + field(offset) +
            field(quint64(preview.second.size()));
        data += preview.second;
        offset += quint64(preview.second.size());
    }
    return field(1) + field(directoryOffset) + field(directorySize) + entries + directory + data;
}

inline QByteArray containerOf(const QByteArray &image)
{
    return container({ { QByteArrayLiteral("0"), image } });
}

// A container whose first record is written as given: name length, data offset, data size.
inline QByteArray containerWithRecord(quint64 nameLength, quint64 dataOffset, quint64 dataSize,
                                      const QByteArray &tail = QByteArray(100, 'x'))
{
    return field(1) + field(48) + field(49) + field(nameLength) + QByteArray("0") +
        field(dataOffset) + field(dataSize) + tail;
}

inline quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A real PNG whose header (with a correct checksum) claims width x height pixels.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = png(halfTransparent(QSize(4, 4)));
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ..., checksum at 29.
    const auto put = [&bytes](int at, quint32 value) {
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = char((value >> (24 - 8 * k)) & 0xff);
    };
    put(16, width);
    put(20, height);
    put(29, crc32(bytes.mid(12, 17)));
    return bytes;
}

// A 1 x 1 GIF image (Qt writes no GIF).
inline QByteArray gif()
{
    return QByteArray::fromHex("4749463839610100010080000000ffffff00000021f90401000000002c0000"
                               "0000010001000002024401003b");
}

struct HostileFile
{
    const char *name;
    QByteArray bytes;
};

// Files the reader refuses. Each is refused for what its name says; the other fields are kept
// valid so that nothing else refuses it first.
inline QList<HostileFile> hostileFiles()
{
    const QByteArray good = png(halfTransparent(QSize(20, 10)));
    const QByteArray body = containerOf(good);
    QByteArray versionZero = body;
    versionZero.replace(0, 16, field(0));
    return {
        { "empty", QByteArray() },
        { "ten bytes", QByteArrayLiteral("0000000000") },
        { "header cut short", field(1) + field(48) },
        { "version 0", versionZero },
        { "version 2", field(2) + body.mid(16) },
        { "version minus one", QByteArrayLiteral("-000000000000001") + body.mid(16) },
        { "directory offset past the end", field(1) + field(100000) + field(49) + body.mid(48) },
        { "directory offset of all ones",
          field(1) + QByteArrayLiteral("ffffffffffffffff") + field(49) + body.mid(48) },
        { "directory size past the end", field(1) + field(48) + field(100000) + body.mid(48) },
        { "directory size of all ones",
          field(1) + field(48) + QByteArrayLiteral("ffffffffffffffff") + body.mid(48) },
        { "name length 2^62", containerWithRecord(quint64(1) << 62, 150, 10) },
        { "name length of all ones",
          field(1) + field(48) + field(49) + QByteArrayLiteral("ffffffffffffffff") +
              QByteArray(200, 'x') },
        { "name past the end", containerWithRecord(180, 150, 10) },
        { "data offset past the end", containerWithRecord(1, 1000, 10) },
        { "data offset of all ones",
          field(1) + field(48) + field(49) + field(1) + QByteArray("0") +
              QByteArrayLiteral("ffffffffffffffff") + field(10) + QByteArray(100, 'x') },
        { "data size past the end", containerWithRecord(1, 120, 200) },
        { "data size 2^40", containerWithRecord(1, 120, quint64(1) << 40) },
        { "data size of all ones",
          field(1) + field(48) + field(49) + field(1) + QByteArray("0") + field(120) +
              QByteArrayLiteral("ffffffffffffffff") + QByteArray(100, 'x') },
        { "empty preview", containerWithRecord(1, 120, 0) },
        { "PNG claiming 100000 x 100000", containerOf(pngClaiming(100000, 100000)) },
        { "PNG claiming 4097 x 1", containerOf(pngClaiming(4097, 1)) },
        { "PNG claiming 4096 x 4097", containerOf(pngClaiming(4096, 4097)) },
        { "truncated PNG", containerOf(good.left(good.size() - 30)) },
        { "PNG signature then junk", containerOf(good.left(8) + QByteArray(200, char(0x55))) },
        { "BMP", containerOf(encoded(halfTransparent(QSize(8, 8)), "BMP")) },
        { "GIF", containerOf(gif()) },
        { "SVG",
          containerOf("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                      "<rect width=\"8\" height=\"8\" fill=\"red\"/></svg>") },
        { "text", containerOf("just some words, not an image") },
    };
}

// Bytes of a container whose first preview claims 65 MiB of data at offset 48 + 49; the file
// is that long (made sparse with QFile::resize), so only the cap can refuse it.
inline QByteArray oversizedHeader(qint64 *fileSize)
{
    const qint64 dataSize = qint64(65) * 1024 * 1024;
    const QByteArray head = containerWithRecord(1, 97, quint64(dataSize), QByteArray());
    *fileSize = 97 + dataSize;
    return head;
}

} // namespace zthumb_test
