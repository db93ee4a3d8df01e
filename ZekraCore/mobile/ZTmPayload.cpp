/*
 * Turns pictures, colour lists, painter paths and package lists into message payloads and back.
 * The functions that use a QDataStream call prepare() first, so both ends share one layout.
 * Decoders read into locals, test length prefixes before Qt allocates for them, and write their
 * outputs, which may be null, only after the whole payload has passed. decodePath leaves the
 * parsing to the document's path reader instead.
 */
#include "mobile/ZTmPayload.h"

#include "document/storage/ZBase64Stream.h"
#include "mobile/ZTmConnector.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

namespace ZTmPayload {

namespace {

    constexpr QDataStream::Version kVersion = QDataStream::Qt_5_5;
    // The length QDataStream writes for a null QString or QByteArray.
    constexpr quint32 kNullLength = 0xffffffffu;

    // Must run before the first read or write on a stream: the version fixes how Qt lays out types
    // such as QColor and QPainterPath, so changing it on one end alone makes payloads unreadable
    // on the other.
    void prepare(QDataStream &stream)
    {
        stream.setVersion(kVersion);
        stream.setByteOrder(QDataStream::BigEndian);
    }

    qint64 remaining(const QDataStream &stream)
    {
        const QIODevice *device = stream.device();
        return device->size() - device->pos();
    }

    // Checks that the 32-bit length in front of the next QString or QByteArray fits in the
    // bytes that follow it, before Qt's reader allocates for it.
    bool nextLengthFits(const QByteArray &data, const QDataStream &stream)
    {
        // The length is peeked from the raw bytes, not read from the stream, so the position stays
        // in front of it and the following >> reads it again.
        const qint64 pos = stream.device()->pos();
        if (data.size() - pos < 4)
            return false;
        const auto *at = reinterpret_cast<const uchar *>(data.constData() + pos);
        const quint32 length = (quint32(at[0]) << 24) | (quint32(at[1]) << 16) |
            (quint32(at[2]) << 8) | quint32(at[3]);
        // With 14 bytes in total and the length at position 0, a length of 10 fits exactly (14 - 0
        // - 4) and 11 is refused. The null marker is tested first because as a plain number it
        // would fail the size test.
        return length == kNullLength || qint64(length) <= data.size() - pos - 4;
    }

    // A payload is taken only when it was read whole and nothing is left over.
    bool readWhole(const QDataStream &stream)
    {
        return stream.status() == QDataStream::Ok && stream.device()->atEnd();
    }

} // namespace

bool fitsLink(qint64 messageSize)
{
    return messageSize >= 0 && messageSize <= ZTmConnector::kMaxMessage;
}

qint64 messageSize(const char *command, qint64 payloadSize)
{
    // The 1 is the colon: a 2-character command with a 10-byte payload makes 13 bytes. A null
    // command counts as an empty name.
    return qint64(command ? std::strlen(command) : 0) + 1 + payloadSize;
}

QString safeExtension(const QString &extension)
{
    // The result is one of four fixed strings, so text from the peer never becomes part of a file
    // name.
    const QString lower = extension.toLower();
    if (lower == QLatin1String(".png") || lower == QLatin1String(".jpg") ||
        lower == QLatin1String(".bmp") || lower == QLatin1String(".gif"))
        return lower;
    return QStringLiteral(".jpg");
}

QByteArray encodePicture(const QString &extension, const QByteArray &bytes)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    prepare(stream);
    stream << extension << bytes;
    return data;
}

bool decodePicture(const QByteArray &data, QString *extension, QByteArray *bytes)
{
    QDataStream stream(data);
    prepare(stream);
    QString ext;
    QByteArray content;
    if (!nextLengthFits(data, stream))
        return false;
    stream >> ext;
    // This check has to wait until ext is read, since the second length starts where the first
    // string ends.
    if (stream.status() != QDataStream::Ok || !nextLengthFits(data, stream))
        return false;
    stream >> content;
    if (!readWhole(stream))
        return false;
    if (extension)
        *extension = safeExtension(ext);
    if (bytes)
        *bytes = content;
    return true;
}

QByteArray encodeColors(const QList<QColor> &colors)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    prepare(stream);
    // A short list is filled up with transparent and a long one is cut: 3 colours are written as
    // those 3 and 5 transparent ones.
    for (int i = 0; i < kColorCount; ++i)
        stream << (i < colors.size() ? colors.at(i) : QColor(Qt::transparent));
    return data;
}

bool decodeColors(const QByteArray &data, QList<QColor> *colors)
{
    QDataStream stream(data);
    prepare(stream);
    QList<QColor> read;
    for (int i = 0; i < kColorCount; ++i) {
        QColor color;
        stream >> color;
        if (stream.status() != QDataStream::Ok)
            return false;
        read.append(color);
    }
    if (!readWhole(stream))
        return false;
    if (colors)
        *colors = read;
    return true;
}

QByteArray encodePath(const QPainterPath &path)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    prepare(stream);
    stream << path;
    return data;
}

bool decodePath(const QByteArray &data, QPainterPath *path)
{
    // The path reader checks the structure and bounds the element count before Qt reads it.
    const QPainterPath read = zss::painterPathFromBase64(QString::fromLatin1(data.toBase64()));
    if (read.elementCount() == 0)
        return false;
    if (path)
        *path = read;
    return true;
}

QByteArray encodePackages(const QList<QByteArray> &packages)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    prepare(stream);
    // The cast fixes the count at 4 bytes whatever type size() has. Packages of 10 and 20 bytes
    // give 4 + (4 + 10) + (4 + 20) = 42 bytes.
    stream << qint32(packages.size());
    for (const QByteArray &package : packages)
        stream << package;
    return data;
}

bool decodePackages(const QByteArray &data, QList<QByteArray> *packages)
{
    QDataStream stream(data);
    prepare(stream);
    qint32 count = 0;
    stream >> count;
    // Every package takes at least its 4-byte length.
    if (stream.status() != QDataStream::Ok || count < 0 || count > remaining(stream) / 4)
        return false;
    QList<QByteArray> read;
    // The count test above bounds this reservation: with 40 bytes left after the count, 10
    // packages pass and 11 are refused.
    read.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        if (!nextLengthFits(data, stream))
            return false;
        QByteArray package;
        stream >> package;
        if (stream.status() != QDataStream::Ok)
            return false;
        read.append(package);
    }
    if (!readWhole(stream))
        return false;
    if (packages)
        *packages = read;
    return true;
}

} // namespace ZTmPayload
