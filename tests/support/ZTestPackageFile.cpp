/*
 * Assembles package files in memory from number fields and compressed blocks; saving the bytes is
 * left to the caller.
 */
#include "ZTestPackageFile.h"

namespace {
QByteArray field(qint64 value)
{
    // Sixteen lower-case hexadecimal digits, padded on the left: 300 gives "000000000000012c".
    return QByteArray::number(value, 16).rightJustified(16, '0');
}

QByteArray block(const QByteArray &bytes)
{
    // qCompress puts a 4-byte length before the zlib data, and the size field counts those bytes
    // too.
    const QByteArray compressed = qCompress(bytes);
    return field(compressed.size()) + compressed;
}
} // namespace

namespace ZTestPackageFile {

QByteArray container(const QList<QPair<QByteArray, QByteArray>> &entries)
{
    QByteArray bytes = field(0);
    for (const auto &entry : entries)
        bytes += block(entry.first) + block(entry.second);
    return bytes;
}

QByteArray withContent(const QByteArray &seed)
{
    // The hexadecimal form keeps the JSON valid whatever bytes the seed has: "a" becomes "61".
    return container({ { "icon.png", "icon " + seed },
                       { "index.json", "{\"name\":\"" + seed.toHex() + "\"}" },
                       { "Symbol/0F2C.png", "symbol picture " + seed },
                       { "Symbol/index.json", "{\"items\":[\"0F2C\"]}" } });
}

QByteArray withoutContent(const QByteArray &seed)
{
    return container({ { "icon.png", "icon " + seed },
                       { "index.json", "{\"name\":\"" + seed.toHex() + "\"}" } });
}

} // namespace ZTestPackageFile
