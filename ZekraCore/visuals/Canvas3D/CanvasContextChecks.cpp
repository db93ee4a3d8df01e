/*
 * Decides which enum values the context accepts, and turns script arrays into bytes and numbers.
 * The predicates compare against fixed lists or ranges and leave reporting to the caller.
 * arrayBytes is the base of array reading: it finds the bytes behind a view or buffer, and
 * readFloats and readInts build on it through one template that also takes plain arrays. Nothing
 * here keeps state or calls OpenGL.
 */
#include "visuals/Canvas3D/CanvasContextChecks.h"

#include <QVariant>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace webgl {

bool isOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool isCapability(int cap)
{
    return isOneOf(cap, { 0x0BE2, 0x0B44, 0x0B71, 0x0BD0, 0x8037, 0x809E, 0x80A0, 0x0C11, 0x0B90 });
}

bool isBlendEquation(int mode)
{
    return isOneOf(mode, { 0x8006, 0x800A, 0x800B });
}

// The same list serves both sides of a blend function, except for 0x0308, which passes only when
// source is true.
bool isBlendFactor(int factor, bool source)
{
    if (factor == 0x0308)
        return source;
    return isOneOf(factor,
                   { 0, 1, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0305, 0x0306, 0x0307, 0x8001,
                     0x8002, 0x8003, 0x8004 });
}

bool isCompareFunc(int func)
{
    // The accepted values are contiguous, so a range test replaces the list.
    return func >= 0x0200 && func <= 0x0207;
}

bool isFace(int face)
{
    return isOneOf(face, { 0x0404, 0x0405, 0x0408 });
}

bool isStencilOp(int op)
{
    return isOneOf(op, { 0, 0x1E00, 0x1E01, 0x1E02, 0x1E03, 0x150A, 0x8507, 0x8508 });
}

bool isDrawMode(int mode)
{
    return mode >= 0 && mode <= 6;
}

// Callers use the 0 to reject a type, so it has to be tested before the result serves as a
// divisor.
int typeSize(int type)
{
    switch (type) {
    case BYTE:
    case UNSIGNED_BYTE:
        return 1;
    case SHORT:
    case UNSIGNED_SHORT:
        return 2;
    case FLOAT:
        return 4;
    default:
        return 0;
    }
}

// Bytes per pixel of a WebGL 1.0 texture format and type; 0 for a combination WebGL 1.0
// refuses (INVALID_OPERATION) and -1 for an unknown enum (INVALID_ENUM).
int pixelSize(int format, int type)
{
    const bool knownFormat = isOneOf(format, { ALPHA, RGB, RGBA, LUMINANCE, LUMINANCE_ALPHA });
    const bool knownType = isOneOf(
        type,
        { UNSIGNED_BYTE, UNSIGNED_SHORT_4_4_4_4, UNSIGNED_SHORT_5_5_5_1, UNSIGNED_SHORT_5_6_5 });
    // Unknown enums are sorted out first, so the code below can tell a bad combination from a bad
    // value.
    if (!knownFormat || !knownType)
        return -1;
    if (type == UNSIGNED_BYTE) {
        switch (format) {
        case ALPHA:
        case LUMINANCE:
            return 1;
        case LUMINANCE_ALPHA:
            return 2;
        case RGB:
            return 3;
        // Only RGBA is left here, since unknown formats have already returned.
        default:
            return 4;
        }
    }
    if (type == UNSIGNED_SHORT_5_6_5)
        return format == RGB ? 2 : 0;
    // The two remaining packed types hold a whole RGBA pixel in 16 bits. RGB with
    // UNSIGNED_SHORT_5_5_5_1 therefore gives 0.
    return format == RGBA ? 2 : 0;
}

// The bytes of a typed array, DataView or ArrayBuffer (false for anything else), the size of
// its elements and the name of its type.
bool arrayBytes(const QJSValue &value, QByteArray *bytes, int *elementSize, QString *typeName)
{
    // Plain arrays are turned away here, which lets readNumbers handle them element by element.
    if (!value.isObject() || value.isArray())
        return false;
    // Views are recognised by their buffer property. They have byteLength too, so this test must
    // come before the ArrayBuffer one.
    if (value.hasProperty(QStringLiteral("buffer"))) {
        const QJSValue buffer = value.property(QStringLiteral("buffer"));
        if (!buffer.isObject())
            return false;
        const QVariant data = buffer.toVariant();
        if (data.userType() != QMetaType::QByteArray)
            return false;
        const QByteArray all = data.toByteArray();
        const double offset = value.property(QStringLiteral("byteOffset")).toNumber();
        const double length = value.property(QStringLiteral("byteLength")).toNumber();
        // A missing property converts to NaN and fails the negated comparisons. A view of 8 bytes
        // at byteOffset 4 needs a buffer of at least 12 bytes, and only those 8 are taken.
        if (!(offset >= 0) || !(length >= 0) || offset + length > all.size())
            return false;
        *bytes = all.mid(int(offset), int(length));
        // A DataView has no BYTES_PER_ELEMENT and counts as single bytes.
        const QJSValue perElement = value.property(QStringLiteral("BYTES_PER_ELEMENT"));
        *elementSize = perElement.isNumber() ? perElement.toInt() : 1;
        *typeName = value.property(QStringLiteral("constructor"))
                        .property(QStringLiteral("name"))
                        .toString();
        return true;
    }
    if (value.hasProperty(QStringLiteral("byteLength"))) {
        const QVariant data = value.toVariant();
        if (data.userType() != QMetaType::QByteArray)
            return false;
        *bytes = data.toByteArray();
        *elementSize = 1;
        *typeName = QStringLiteral("ArrayBuffer");
        return true;
    }
    return false;
}

namespace {

    // The numbers of a typed array of the named type (four-byte elements) or of an array of
    // numbers.
    template <typename T>
    bool readNumbers(const QJSValue &value, QVector<T> *out, QLatin1String arrayType)
    {
        QByteArray bytes;
        int elementSize = 0;
        QString type;
        if (arrayBytes(value, &bytes, &elementSize, &type)) {
            // The type must match exactly: copying the bytes of another array type would
            // reinterpret them, not convert them.
            if (type != arrayType)
                return false;
            // Both instantiations use four-byte elements, so 12 bytes become 3 numbers.
            out->resize(bytes.size() / 4);
            std::memcpy(out->data(), bytes.constData(), size_t(out->size()) * 4);
            return true;
        }
        if (!value.isArray())
            return false;
        const int length = value.property(QStringLiteral("length")).toInt();
        out->resize(length);
        for (int i = 0; i < length; ++i) {
            // Items are converted one by one: a missing item becomes NaN in a float vector and 0
            // in an integer one.
            const QJSValue item = value.property(quint32(i));
            (*out)[i] = std::is_same<T, float>::value ? T(item.toNumber()) : T(item.toInt());
        }
        return true;
    }

} // namespace

bool readFloats(const QJSValue &value, QVector<float> *out)
{
    return readNumbers(value, out, QLatin1String("Float32Array"));
}

bool readInts(const QJSValue &value, QVector<GLint> *out)
{
    return readNumbers(value, out, QLatin1String("Int32Array"));
}

// Bytes one row takes in client memory under an unpack or pack alignment.
qint64 rowBytes(qint64 width, int bytesPerPixel, int alignment)
{
    const qint64 packed = width * bytesPerPixel;
    // Rounds up to the next multiple of alignment, which must not be 0. Three pixels of 3 bytes
    // take 9, and alignment 4 makes that (9 + 3) / 4 * 4 = 12.
    return (packed + alignment - 1) / alignment * alignment;
}

// The pixel data a texImage2D of that size needs: every row padded but the last.
qint64 imageBytes(qint64 width, qint64 height, int bytesPerPixel, int alignment)
{
    if (width <= 0 || height <= 0)
        return 0;
    // For 3 by 2 pixels of 3 bytes at alignment 4 this is 12 * 1 + 9 = 21 bytes.
    return rowBytes(width, bytesPerPixel, alignment) * (height - 1) + width * bytesPerPixel;
}

} // namespace webgl
