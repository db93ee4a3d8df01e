#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

// Reads the thumbnail of a ".zis" document: the first record of the preview directory that a
// document container of version 1 carries behind its packed folder. Only the few fixed-width
// fields that lead to that record are read; the packed folder is never touched.
//
// The file comes from anywhere (file managers thumbnail every download), so every offset and
// size is checked against the size of the device before it is used for a seek or a read, the
// preview's bytes are capped, and only PNG and JPEG images of bounded dimensions are decoded.
class ZThumbnailReader
{
public:
    // Width of a number field in bytes.
    static constexpr int kFieldSize = 16;
    // The value of a field whose read failed (and of a field holding all ones).
    static constexpr quint64 kReadFailed = ~quint64(0);
    // Largest preview that is read; the document writer stores at most 256 x 256 pixels.
    static constexpr qint64 kMaxDataSize = qint64(64) * 1024 * 1024;
    // Largest image that is decoded, checked from the image's header.
    static constexpr int kMaxSide = 4096;
    static constexpr qint64 kMaxPixels = qint64(1) << 24;

    // The value of one number field read as C's strtoull with base 16 reads the start of a
    // string: leading white space (tab to carriage return, space), an optional "+", an
    // optional "0x" or "0X", then hex digits of either case, which must run up to the end of
    // the field or up to a zero byte inside it. A field that is not of that form (no digit, a
    // "-", another character after the digits) reads as 0. A field of fewer than kFieldSize
    // bytes is a failed read and gives kReadFailed.
    static quint64 parseField(const QByteArray &field);

    // Reads from device, which must be open for reading and allow seeking. The device is not
    // owned and must outlive the reader.
    explicit ZThumbnailReader(QIODevice *device);

    // The bytes of the first preview, or empty with errorString() set. Never reads more than
    // kMaxDataSize bytes and never reads or seeks outside the device.
    QByteArray readPreviewData();
    // The first preview decoded as Format_ARGB32 (alpha kept), or a null image with
    // errorString() set.
    QImage readPreview();

    // Decodes image bytes when they hold a PNG or JPEG image (told by content) of at most
    // kMaxSide pixels a side and kMaxPixels in all; null otherwise, with *error set when given.
    static QImage decodeImage(const QByteArray &data, QString *error = nullptr);

    QString errorString() const { return m_error; }

private:
    bool fail(const QString &error);
    // Reads the field at the device's position; kReadFailed after a short read.
    quint64 readField();

    QIODevice *m_device = nullptr;
    QString m_error;
};
