/*
 * Builds container bytes from the inside out: blocks are compressed, rawEntry() puts a length
 * field before each, and plain() prefixes the finished entries.
 */
#include "ZContainerTestEntries.h"

#include "document/storage/ZContainer.h"

#include <QtEndian>

namespace zcontainer_test {

QByteArray block(const QByteArray &data)
{
    return qCompress(data, -1);
}

QByteArray blockDeclaring(quint32 declared, const QByteArray &data)
{
    QByteArray result = qCompress(data, -1);
    // Overwrites the four-byte big-endian size that qCompress puts first, leaving the compressed
    // data intact.
    qToBigEndian(declared, result.data());
    return result;
}

QByteArray rawEntry(const QByteArray &pathBlock, const QByteArray &contentBlock)
{
    return zss::hexField(pathBlock.size()) + pathBlock + zss::hexField(contentBlock.size()) +
        contentBlock;
}

QByteArray entry(const QString &path, const QByteArray &content)
{
    return rawEntry(block(path.toUtf8()), block(content));
}

QByteArray plain(const QByteArray &entries)
{
    return zss::hexField(0) + entries;
}

} // namespace zcontainer_test
