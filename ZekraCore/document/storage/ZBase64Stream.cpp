#include "document/storage/ZBase64Stream.h"

#include <QBuffer>
#include <QDataStream>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace zss {

namespace {

    constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_5_5;

    // Sizes of fixed parts of the Qt_5_5 stream layout, in bytes.
    constexpr qint64 kColorBytes = 11; // qint8 spec, five quint16
    constexpr qint64 kDoubleBytes = 8;
    constexpr qint64 kPointBytes = 16;
    constexpr qint64 kTransformBytes = 72; // nine doubles
    constexpr qint64 kPathElementBytes = 20; // qint32 type, two doubles

    // Walks a Qt_5_5 stream of a pen, brush or painter path without building anything, so the
    // bytes are known to be well-formed before Qt's own readers, which trust counts and sizes,
    // see them: every count is bounded by the bytes that remain, enumerations that index tables
    // are checked, and texture images are measured from their PNG header before decoding.
    class StreamCheck
    {
    public:
        explicit StreamCheck(const QByteArray &bytes) : m_bytes(bytes) { }

        qint64 position() const { return m_position; }

        bool pen()
        {
            quint16 style = 0; // pen style, cap and join
            quint8 flag = 0;
            // Style, cosmetic flag, width, brush and miter limit.
            if (!u16(style) || !u8(flag) || !skip(kDoubleBytes) || !brush() || !skip(kDoubleBytes))
                return false;
            quint32 dashCount = 0;
            if (!u32(dashCount) || dashCount > remaining() / kDoubleBytes)
                return false;
            // The dashes, the dash offset and the default-width flag.
            return skip(qint64(dashCount) * kDoubleBytes) && skip(kDoubleBytes) && u8(flag);
        }

        bool brush()
        {
            quint8 style = 0;
            if (!u8(style) || !validBrushStyle(style) || !color())
                return false;
            if (style == Qt::TexturePattern) {
                if (!image())
                    return false;
            } else if (style == Qt::LinearGradientPattern || style == Qt::RadialGradientPattern ||
                       style == Qt::ConicalGradientPattern) {
                if (!gradient())
                    return false;
            }
            return skip(kTransformBytes);
        }

        // A colour: its qint8 colour spec (one Qt knows), the alpha, three components and padding.
        bool color()
        {
            quint8 spec = 0;
            return u8(spec) && spec <= QColor::ExtendedRgb && skip(kColorBytes - 1);
        }

        bool painterPath()
        {
            qint32 count = 0;
            if (!i32(count) || count < 0)
                return false;
            if (count == 0)
                return true;
            // Each element, then the subpath start and the fill rule.
            if (count > (remaining() - 8) / kPathElementBytes)
                return false;
            int pendingCurveData = 0;
            for (qint32 i = 0; i < count; ++i) {
                qint32 type = 0;
                double x = 0, y = 0;
                if (!i32(type) || !f64(x) || !f64(y) || !std::isfinite(x) || !std::isfinite(y))
                    return false;
                // The first element moves; a curve is followed by exactly its two data elements.
                if (i == 0 && type != QPainterPath::MoveToElement)
                    return false;
                if (pendingCurveData > 0) {
                    if (type != QPainterPath::CurveToDataElement)
                        return false;
                    --pendingCurveData;
                    continue;
                }
                if (type == QPainterPath::CurveToElement)
                    pendingCurveData = 2;
                else if (type != QPainterPath::MoveToElement && type != QPainterPath::LineToElement)
                    return false;
            }
            qint32 subpathStart = 0, fillRule = 0;
            return pendingCurveData == 0 && i32(subpathStart) && subpathStart >= 0 &&
                subpathStart < count && i32(fillRule) &&
                (fillRule == Qt::OddEvenFill || fillRule == Qt::WindingFill);
        }

    private:
        qint64 remaining() const { return m_bytes.size() - m_position; }

        bool skip(qint64 count)
        {
            if (count < 0 || count > remaining())
                return false;
            m_position += count;
            return true;
        }

        const uchar *at() const
        {
            return reinterpret_cast<const uchar *>(m_bytes.constData()) + m_position;
        }

        bool u8(quint8 &value)
        {
            if (remaining() < 1)
                return false;
            value = *at();
            m_position += 1;
            return true;
        }

        bool u16(quint16 &value)
        {
            if (remaining() < 2)
                return false;
            value = qFromBigEndian<quint16>(at());
            m_position += 2;
            return true;
        }

        bool u32(quint32 &value)
        {
            if (remaining() < 4)
                return false;
            value = qFromBigEndian<quint32>(at());
            m_position += 4;
            return true;
        }

        bool i32(qint32 &value)
        {
            quint32 bits = 0;
            if (!u32(bits))
                return false;
            value = qint32(bits);
            return true;
        }

        bool f64(double &value)
        {
            if (remaining() < 8)
                return false;
            const quint64 bits = qFromBigEndian<quint64>(at());
            std::memcpy(&value, &bits, sizeof value);
            m_position += 8;
            return true;
        }

        static bool validBrushStyle(quint8 style)
        {
            return style <= Qt::ConicalGradientPattern || style == Qt::TexturePattern;
        }

        bool gradient()
        {
            qint32 type = 0, spread = 0, coordinateMode = 0, interpolationMode = 0;
            quint32 stopCount = 0;
            if (!i32(type) || !i32(spread) || !i32(coordinateMode) || !i32(interpolationMode) ||
                !u32(stopCount) || stopCount > remaining() / (kDoubleBytes + kColorBytes))
                return false;
            for (quint32 i = 0; i < stopCount; ++i) {
                if (!skip(kDoubleBytes) || !color())
                    return false;
            }
            // Linear: start and final stop; radial: centre, focal point, radius; any other type
            // is read as conical: centre and angle.
            if (type == QGradient::LinearGradient)
                return skip(2 * kPointBytes);
            if (type == QGradient::RadialGradient)
                return skip(2 * kPointBytes + kDoubleBytes);
            return skip(kPointBytes + kDoubleBytes);
        }

        // A streamed image: a qint32 marker (0 for a null image), then a PNG file.
        bool image()
        {
            qint32 marker = 0;
            if (!i32(marker))
                return false;
            return marker == 0 || png();
        }

        // Walks the PNG chunks up to IEND, the bytes Qt's PNG reader consumes, and checks the
        // image size in the IHDR chunk.
        bool png()
        {
            static const char signature[] = "\x89PNG\r\n\x1a\n";
            if (remaining() < 8 || std::memcmp(at(), signature, 8) != 0)
                return false;
            m_position += 8;
            bool first = true;
            for (;;) {
                quint32 length = 0;
                if (!u32(length) || length > 0x7fffffffu || remaining() < 4)
                    return false;
                const QByteArray type(reinterpret_cast<const char *>(at()), 4);
                m_position += 4;
                if (first) {
                    quint32 width = 0, height = 0;
                    if (type != "IHDR" || length != 13 || !u32(width) || !u32(height) ||
                        width == 0 || height == 0 || width > quint32(kMaxTextureSide) ||
                        height > quint32(kMaxTextureSide))
                        return false;
                    length -= 8;
                    first = false;
                }
                if (!skip(qint64(length) + 4)) // data and CRC
                    return false;
                if (type == "IEND")
                    return true;
            }
        }

        const QByteArray &m_bytes;
        qint64 m_position = 0;
    };

    template <typename T> QString toBase64(const T &value)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return QString();
        QDataStream stream(&buffer);
        stream.setVersion(kStreamVersion);
        stream << value;
        return QString::fromLatin1(bytes.toBase64());
    }

    // Reads a T with Qt's reader from bytes that passed the check up to checkedEnd. The stream
    // runs in a transaction, so after a failed read (a broken PNG inside a brush) nothing further
    // is read; a read that did not end where the check ended is refused as well.
    template <typename T> bool readChecked(const QByteArray &bytes, qint64 checkedEnd, T &value)
    {
        QDataStream stream(bytes);
        stream.setVersion(kStreamVersion);
        stream.startTransaction();
        stream >> value;
        return stream.commitTransaction() && stream.device()->pos() == checkedEnd;
    }

    QByteArray base64Bytes(const QString &text)
    {
        return QByteArray::fromBase64(text.toUtf8());
    }

    // Decodes a Base64 stream of T after walk has checked its structure and found where it ends;
    // anything malformed gives T's default value.
    template <typename T> T fromCheckedBase64(const QString &text, bool (StreamCheck::*walk)())
    {
        const QByteArray bytes = base64Bytes(text);
        StreamCheck check(bytes);
        T value;
        if (bytes.isEmpty() || !(check.*walk)() || !readChecked(bytes, check.position(), value))
            return T();
        return value;
    }

} // namespace

QString brushToBase64(const QBrush &brush)
{
    return toBase64(brush);
}

QBrush brushFromBase64(const QString &text)
{
    return fromCheckedBase64<QBrush>(text, &StreamCheck::brush);
}

QString penToBase64(const QPen &pen)
{
    return toBase64(pen);
}

QPen penFromBase64(const QString &text)
{
    return fromCheckedBase64<QPen>(text, &StreamCheck::pen);
}

QString colorToBase64(const QColor &color)
{
    return toBase64(color);
}

QColor colorFromBase64(const QString &text)
{
    return fromCheckedBase64<QColor>(text, &StreamCheck::color);
}

QString sizeFToBase64(const QSizeF &size)
{
    return toBase64(size);
}

QSizeF sizeFFromBase64(const QString &text)
{
    const QByteArray bytes = base64Bytes(text);
    QSizeF size;
    if (bytes.size() < 2 * kDoubleBytes || !readChecked(bytes, 2 * kDoubleBytes, size))
        return QSizeF();
    return size;
}

QString painterPathToBase64(const QPainterPath &path)
{
    return toBase64(path);
}

QPainterPath painterPathFromBase64(const QString &text)
{
    return fromCheckedBase64<QPainterPath>(text, &StreamCheck::painterPath);
}

} // namespace zss
