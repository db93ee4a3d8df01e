/*
 * Finds one embedded image in a file and decodes it. readPreview() gets the bytes from
 * readPreviewData() and passes them to decodeImage(). The bytes are reached by walking from the
 * header to the directory, to its first record and on to the data, with each place checked against
 * the device size before the seek. readField() depends on the position left by the previous seek
 * or read, so the order of the reads matters. A failure gives an empty result and leaves its
 * reason in m_error.
 */
#include "ZThumbnailReader.h"

#include <QBuffer>
#include <QIODevice>
#include <QImageReader>

namespace {

const QByteArray kPngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");
const QByteArray kJpegSignature = QByteArrayLiteral("\xff\xd8\xff");

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Works through the field from left to right with pos. "+0x1F" followed by a zero byte skips three
// characters, then value goes from 1 to (1 << 4) | 15 = 31. A malformed field cannot be told from
// a real 0 by the caller.
quint64 ZThumbnailReader::parseField(const QByteArray &field)
{
    if (field.size() < kFieldSize)
        return kReadFailed;
    const char *text = field.constData();
    int pos = 0;
    while (pos < kFieldSize && isSpace(text[pos]))
        ++pos;
    if (pos < kFieldSize && text[pos] == '+')
        ++pos;
    // "0x" counts as a prefix only when a digit follows it, as for strtoull; otherwise the
    // "0" is the number and the "x" ends it (and makes the field invalid below).
    if (pos + 2 < kFieldSize && text[pos] == '0' &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X') && hexDigit(text[pos + 2]) >= 0)
        pos += 2;
    quint64 value = 0;
    int digits = 0;
    while (pos < kFieldSize && hexDigit(text[pos]) >= 0) {
        // At most 16 digits fit in the field, so the value cannot overflow 64 bits.
        value = (value << 4) | quint64(hexDigit(text[pos]));
        ++digits;
        ++pos;
    }
    if (digits == 0 || (pos < kFieldSize && text[pos] != '\0'))
        return 0;
    return value;
}

ZThumbnailReader::ZThumbnailReader(QIODevice *device) : m_device(device) { }

bool ZThumbnailReader::fail(const QString &error)
{
    m_error = error;
    return false;
}

// Moves the device on by one field, so consecutive calls read neighbouring fields without a seek.
quint64 ZThumbnailReader::readField()
{
    return parseField(m_device->read(kFieldSize));
}

QByteArray ZThumbnailReader::readPreviewData()
{
    m_error.clear();
    if (!m_device || !m_device->isOpen() || !m_device->isReadable()) {
        fail(QStringLiteral("the file is not open for reading"));
        return {};
    }
    if (m_device->isSequential()) {
        fail(QStringLiteral("the file cannot be read at random"));
        return {};
    }
    const qint64 size = m_device->size();
    // True when length bytes from offset lie inside the file; written so nothing overflows.
    const auto inside = [size](quint64 offset, quint64 length) {
        // With size 100, offset 90 and length 16, the last test compares 16 with the 10 bytes left
        // and fails. The subtraction cannot wrap, because offset <= size is tested before it.
        return size >= 0 && offset <= quint64(size) && length <= quint64(size) - offset;
    };

    if (!inside(0, kFieldSize) || !m_device->seek(0)) {
        fail(QStringLiteral("the file is too short to be a document"));
        return {};
    }
    // A failed read gives kReadFailed and a malformed field gives 0, so both are refused here too.
    if (readField() != 1) {
        fail(QStringLiteral("the file is not a document with previews"));
        return {};
    }
    // The two fields behind the first one take bytes 16 to 47; they are read from where the first
    // read stopped.
    if (!inside(kFieldSize, 2 * kFieldSize)) {
        fail(QStringLiteral("the file's header is cut short"));
        return {};
    }
    const quint64 directoryOffset = readField();
    const quint64 directorySize = readField();
    if (directoryOffset == kReadFailed || directorySize == kReadFailed) {
        fail(QStringLiteral("the preview directory's place cannot be read"));
        return {};
    }
    // The second test is needed because a directorySize below 16 would pass the first one without
    // leaving room for the name length field. After both, the offset is at most the file size, so
    // the cast to qint64 keeps its value.
    if (!inside(directoryOffset, directorySize) || !inside(directoryOffset, kFieldSize) ||
        !m_device->seek(qint64(directoryOffset))) {
        fail(QStringLiteral("the preview directory lies outside the file"));
        return {};
    }

    // The first record: name length, name (skipped), data offset, data size.
    const quint64 nameLength = readField();
    const quint64 nameOffset = directoryOffset + kFieldSize;
    // A nameLength of kReadFailed needs no test of its own, since it cannot fit in the file. The
    // sum is formed only after the first test has passed, so it cannot wrap. With a directory at
    // 1000 and a name of 9 bytes, the name starts at 1016 and the next fields at 1025 and 1041.
    if (!inside(nameOffset, nameLength) || !inside(nameOffset + nameLength, 2 * kFieldSize) ||
        !m_device->seek(qint64(nameOffset + nameLength))) {
        fail(QStringLiteral("the first preview record lies outside the file"));
        return {};
    }
    const quint64 dataOffset = readField();
    const quint64 dataSize = readField();
    if (dataOffset == kReadFailed || dataSize == kReadFailed) {
        fail(QStringLiteral("the first preview record cannot be read"));
        return {};
    }
    if (dataSize == 0) {
        fail(QStringLiteral("the preview is empty"));
        return {};
    }
    // Must come before the resize below: it caps the allocation and keeps the cast to int
    // lossless.
    if (dataSize > quint64(kMaxDataSize)) {
        fail(QStringLiteral("the preview is larger than %1 bytes").arg(kMaxDataSize));
        return {};
    }
    if (!inside(dataOffset, dataSize) || !m_device->seek(qint64(dataOffset))) {
        fail(QStringLiteral("the preview lies outside the file"));
        return {};
    }

    QByteArray data;
    data.resize(int(dataSize));
    qint64 got = 0;
    // A device may return fewer bytes than asked for, so reading goes on until all have come; 0 or
    // -1 ends the loop, which would otherwise never finish.
    while (got < qint64(dataSize)) {
        const qint64 read = m_device->read(data.data() + got, qint64(dataSize) - got);
        if (read <= 0)
            break;
        got += read;
    }
    if (got != qint64(dataSize)) {
        fail(QStringLiteral("the preview is cut short"));
        return {};
    }
    return data;
}

QImage ZThumbnailReader::readPreview()
{
    const QByteArray data = readPreviewData();
    // Empty always means failure here, because a preview of size 0 has been refused with an error.
    if (data.isEmpty())
        return {};
    return decodeImage(data, &m_error);
}

QImage ZThumbnailReader::decodeImage(const QByteArray &data, QString *error)
{
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    // Told by content alone: the other formats of the image plugins (SVG, TIFF, BMP, ...) have
    // decoders that were never meant for files of unknown origin.
    QByteArray format;
    if (data.startsWith(kPngSignature))
        format = QByteArrayLiteral("png");
    else if (data.startsWith(kJpegSignature))
        format = QByteArrayLiteral("jpeg");
    else
        return refuse(QStringLiteral("the preview is neither a PNG nor a JPEG image"));

    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("the preview cannot be read"));
    QImageReader reader(&buffer, format);
    // With detection left on, QImageReader could fall back to another format's decoder when the
    // named one does not accept the data.
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return refuse(QStringLiteral("the preview's size cannot be read"));
    // The limits are tested before read() allocates the pixels. An image of 4096 x 4096 has
    // 16777216 pixels, exactly kMaxPixels, and still passes.
    if (size.width() > kMaxSide || size.height() > kMaxSide ||
        qint64(size.width()) * size.height() > kMaxPixels)
        return refuse(QStringLiteral("the preview claims %1 x %2 pixels")
                          .arg(size.width())
                          .arg(size.height()));
    QImage image;
    // The size comparison makes sure that the decoded image is the one whose dimensions were
    // checked above.
    if (!reader.read(&image) || image.isNull() || image.size() != size)
        return refuse(
            QStringLiteral("the preview cannot be decoded: %1").arg(reader.errorString()));
    return image.convertToFormat(QImage::Format_ARGB32);
}
