#include "visuals/Canvas3D/CanvasContext.h"

#include "visuals/Canvas3D/Canvas3D.h"
#include "visuals/Canvas3D/CanvasObject.h"
#include "visuals/Canvas3D/TextureImage.h"

#include <QDebug>
#include <QHash>
#include <QJSEngine>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlEngine>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// WebGL 1.0 errors and the constants the checks below name.
enum : int {
    NO_ERROR = 0,
    INVALID_ENUM = 0x0500,
    INVALID_VALUE = 0x0501,
    INVALID_OPERATION = 0x0502,
    OUT_OF_MEMORY = 0x0505,
    INVALID_FRAMEBUFFER_OPERATION = 0x0506,
    CONTEXT_LOST_WEBGL = 0x9242,

    ARRAY_BUFFER = 0x8892,
    ELEMENT_ARRAY_BUFFER = 0x8893,
    TEXTURE_2D = 0x0DE1,
    TEXTURE_CUBE_MAP = 0x8513,
    TEXTURE_CUBE_MAP_POSITIVE_X = 0x8515,
    TEXTURE_CUBE_MAP_NEGATIVE_Z = 0x851A,
    TEXTURE0 = 0x84C0,
    FRAMEBUFFER = 0x8D40,
    RENDERBUFFER = 0x8D41,
    VERTEX_SHADER = 0x8B31,
    FRAGMENT_SHADER = 0x8B30,

    BYTE = 0x1400,
    UNSIGNED_BYTE = 0x1401,
    SHORT = 0x1402,
    UNSIGNED_SHORT = 0x1403,
    INT = 0x1404,
    UNSIGNED_INT = 0x1405,
    FLOAT = 0x1406,
    UNSIGNED_SHORT_4_4_4_4 = 0x8033,
    UNSIGNED_SHORT_5_5_5_1 = 0x8034,
    UNSIGNED_SHORT_5_6_5 = 0x8363,

    ALPHA = 0x1906,
    RGB = 0x1907,
    RGBA = 0x1908,
    LUMINANCE = 0x1909,
    LUMINANCE_ALPHA = 0x190A,

    UNPACK_FLIP_Y_WEBGL = 0x9240,
    UNPACK_PREMULTIPLY_ALPHA_WEBGL = 0x9241,
    UNPACK_COLORSPACE_CONVERSION_WEBGL = 0x9243,
    BROWSER_DEFAULT_WEBGL = 0x9244,
    UNPACK_ALIGNMENT = 0x0CF5,
    PACK_ALIGNMENT = 0x0D05,

    COLOR_ATTACHMENT0 = 0x8CE0,
    DEPTH_ATTACHMENT = 0x8D00,
    STENCIL_ATTACHMENT = 0x8D20,
    DEPTH_STENCIL_ATTACHMENT = 0x821A,
    DEPTH_STENCIL = 0x84F9,
    FRAMEBUFFER_COMPLETE = 0x8CD5,
    FRAMEBUFFER_UNSUPPORTED = 0x8CDD,
};

// The largest buffer a script may ask for by size.
const qint64 kMaxBufferBytes = qint64(1) << 30;

// Desktop OpenGL names used in place of WebGL ones.
const GLenum GL_DEPTH24_STENCIL8_VALUE = 0x88F0;
const GLenum GL_MAX_VERTEX_UNIFORM_COMPONENTS_VALUE = 0x8B4A;
const GLenum GL_MAX_FRAGMENT_UNIFORM_COMPONENTS_VALUE = 0x8B49;
const GLenum GL_MAX_VARYING_FLOATS_VALUE = 0x8B4B;

struct Constant
{
    const char *name;
    int value;
};

// The constants of the WebGL 1.0 rendering context.
const Constant kConstants[] = {
    { "DEPTH_BUFFER_BIT", 0x00000100 },
    { "STENCIL_BUFFER_BIT", 0x00000400 },
    { "COLOR_BUFFER_BIT", 0x00004000 },
    { "POINTS", 0x0000 },
    { "LINES", 0x0001 },
    { "LINE_LOOP", 0x0002 },
    { "LINE_STRIP", 0x0003 },
    { "TRIANGLES", 0x0004 },
    { "TRIANGLE_STRIP", 0x0005 },
    { "TRIANGLE_FAN", 0x0006 },
    { "ZERO", 0 },
    { "ONE", 1 },
    { "SRC_COLOR", 0x0300 },
    { "ONE_MINUS_SRC_COLOR", 0x0301 },
    { "SRC_ALPHA", 0x0302 },
    { "ONE_MINUS_SRC_ALPHA", 0x0303 },
    { "DST_ALPHA", 0x0304 },
    { "ONE_MINUS_DST_ALPHA", 0x0305 },
    { "DST_COLOR", 0x0306 },
    { "ONE_MINUS_DST_COLOR", 0x0307 },
    { "SRC_ALPHA_SATURATE", 0x0308 },
    { "FUNC_ADD", 0x8006 },
    { "BLEND_EQUATION", 0x8009 },
    { "BLEND_EQUATION_RGB", 0x8009 },
    { "BLEND_EQUATION_ALPHA", 0x883D },
    { "FUNC_SUBTRACT", 0x800A },
    { "FUNC_REVERSE_SUBTRACT", 0x800B },
    { "BLEND_DST_RGB", 0x80C8 },
    { "BLEND_SRC_RGB", 0x80C9 },
    { "BLEND_DST_ALPHA", 0x80CA },
    { "BLEND_SRC_ALPHA", 0x80CB },
    { "CONSTANT_COLOR", 0x8001 },
    { "ONE_MINUS_CONSTANT_COLOR", 0x8002 },
    { "CONSTANT_ALPHA", 0x8003 },
    { "ONE_MINUS_CONSTANT_ALPHA", 0x8004 },
    { "BLEND_COLOR", 0x8005 },
    { "ARRAY_BUFFER", 0x8892 },
    { "ELEMENT_ARRAY_BUFFER", 0x8893 },
    { "ARRAY_BUFFER_BINDING", 0x8894 },
    { "ELEMENT_ARRAY_BUFFER_BINDING", 0x8895 },
    { "STREAM_DRAW", 0x88E0 },
    { "STATIC_DRAW", 0x88E4 },
    { "DYNAMIC_DRAW", 0x88E8 },
    { "BUFFER_SIZE", 0x8764 },
    { "BUFFER_USAGE", 0x8765 },
    { "CURRENT_VERTEX_ATTRIB", 0x8626 },
    { "FRONT", 0x0404 },
    { "BACK", 0x0405 },
    { "FRONT_AND_BACK", 0x0408 },
    { "CULL_FACE", 0x0B44 },
    { "BLEND", 0x0BE2 },
    { "DITHER", 0x0BD0 },
    { "STENCIL_TEST", 0x0B90 },
    { "DEPTH_TEST", 0x0B71 },
    { "SCISSOR_TEST", 0x0C11 },
    { "POLYGON_OFFSET_FILL", 0x8037 },
    { "SAMPLE_ALPHA_TO_COVERAGE", 0x809E },
    { "SAMPLE_COVERAGE", 0x80A0 },
    { "NO_ERROR", 0 },
    { "INVALID_ENUM", 0x0500 },
    { "INVALID_VALUE", 0x0501 },
    { "INVALID_OPERATION", 0x0502 },
    { "OUT_OF_MEMORY", 0x0505 },
    { "CW", 0x0900 },
    { "CCW", 0x0901 },
    { "LINE_WIDTH", 0x0B21 },
    { "ALIASED_POINT_SIZE_RANGE", 0x846D },
    { "ALIASED_LINE_WIDTH_RANGE", 0x846E },
    { "CULL_FACE_MODE", 0x0B45 },
    { "FRONT_FACE", 0x0B46 },
    { "DEPTH_RANGE", 0x0B70 },
    { "DEPTH_WRITEMASK", 0x0B72 },
    { "DEPTH_CLEAR_VALUE", 0x0B73 },
    { "DEPTH_FUNC", 0x0B74 },
    { "STENCIL_CLEAR_VALUE", 0x0B91 },
    { "STENCIL_FUNC", 0x0B92 },
    { "STENCIL_FAIL", 0x0B94 },
    { "STENCIL_PASS_DEPTH_FAIL", 0x0B95 },
    { "STENCIL_PASS_DEPTH_PASS", 0x0B96 },
    { "STENCIL_REF", 0x0B97 },
    { "STENCIL_VALUE_MASK", 0x0B93 },
    { "STENCIL_WRITEMASK", 0x0B98 },
    { "STENCIL_BACK_FUNC", 0x8800 },
    { "STENCIL_BACK_FAIL", 0x8801 },
    { "STENCIL_BACK_PASS_DEPTH_FAIL", 0x8802 },
    { "STENCIL_BACK_PASS_DEPTH_PASS", 0x8803 },
    { "STENCIL_BACK_REF", 0x8CA3 },
    { "STENCIL_BACK_VALUE_MASK", 0x8CA4 },
    { "STENCIL_BACK_WRITEMASK", 0x8CA5 },
    { "VIEWPORT", 0x0BA2 },
    { "SCISSOR_BOX", 0x0C10 },
    { "COLOR_CLEAR_VALUE", 0x0C22 },
    { "COLOR_WRITEMASK", 0x0C23 },
    { "UNPACK_ALIGNMENT", 0x0CF5 },
    { "PACK_ALIGNMENT", 0x0D05 },
    { "MAX_TEXTURE_SIZE", 0x0D33 },
    { "MAX_VIEWPORT_DIMS", 0x0D3A },
    { "SUBPIXEL_BITS", 0x0D50 },
    { "RED_BITS", 0x0D52 },
    { "GREEN_BITS", 0x0D53 },
    { "BLUE_BITS", 0x0D54 },
    { "ALPHA_BITS", 0x0D55 },
    { "DEPTH_BITS", 0x0D56 },
    { "STENCIL_BITS", 0x0D57 },
    { "POLYGON_OFFSET_UNITS", 0x2A00 },
    { "POLYGON_OFFSET_FACTOR", 0x8038 },
    { "TEXTURE_BINDING_2D", 0x8069 },
    { "SAMPLE_BUFFERS", 0x80A8 },
    { "SAMPLES", 0x80A9 },
    { "SAMPLE_COVERAGE_VALUE", 0x80AA },
    { "SAMPLE_COVERAGE_INVERT", 0x80AB },
    { "COMPRESSED_TEXTURE_FORMATS", 0x86A3 },
    { "DONT_CARE", 0x1100 },
    { "FASTEST", 0x1101 },
    { "NICEST", 0x1102 },
    { "GENERATE_MIPMAP_HINT", 0x8192 },
    { "BYTE", 0x1400 },
    { "UNSIGNED_BYTE", 0x1401 },
    { "SHORT", 0x1402 },
    { "UNSIGNED_SHORT", 0x1403 },
    { "INT", 0x1404 },
    { "UNSIGNED_INT", 0x1405 },
    { "FLOAT", 0x1406 },
    { "DEPTH_COMPONENT", 0x1902 },
    { "ALPHA", 0x1906 },
    { "RGB", 0x1907 },
    { "RGBA", 0x1908 },
    { "LUMINANCE", 0x1909 },
    { "LUMINANCE_ALPHA", 0x190A },
    { "UNSIGNED_SHORT_4_4_4_4", 0x8033 },
    { "UNSIGNED_SHORT_5_5_5_1", 0x8034 },
    { "UNSIGNED_SHORT_5_6_5", 0x8363 },
    { "FRAGMENT_SHADER", 0x8B30 },
    { "VERTEX_SHADER", 0x8B31 },
    { "MAX_VERTEX_ATTRIBS", 0x8869 },
    { "MAX_VERTEX_UNIFORM_VECTORS", 0x8DFB },
    { "MAX_VARYING_VECTORS", 0x8DFC },
    { "MAX_COMBINED_TEXTURE_IMAGE_UNITS", 0x8B4D },
    { "MAX_VERTEX_TEXTURE_IMAGE_UNITS", 0x8B4C },
    { "MAX_TEXTURE_IMAGE_UNITS", 0x8872 },
    { "MAX_FRAGMENT_UNIFORM_VECTORS", 0x8DFD },
    { "SHADER_TYPE", 0x8B4F },
    { "DELETE_STATUS", 0x8B80 },
    { "LINK_STATUS", 0x8B82 },
    { "VALIDATE_STATUS", 0x8B83 },
    { "ATTACHED_SHADERS", 0x8B85 },
    { "ACTIVE_UNIFORMS", 0x8B86 },
    { "ACTIVE_ATTRIBUTES", 0x8B89 },
    { "SHADING_LANGUAGE_VERSION", 0x8B8C },
    { "CURRENT_PROGRAM", 0x8B8D },
    { "NEVER", 0x0200 },
    { "LESS", 0x0201 },
    { "EQUAL", 0x0202 },
    { "LEQUAL", 0x0203 },
    { "GREATER", 0x0204 },
    { "NOTEQUAL", 0x0205 },
    { "GEQUAL", 0x0206 },
    { "ALWAYS", 0x0207 },
    { "KEEP", 0x1E00 },
    { "REPLACE", 0x1E01 },
    { "INCR", 0x1E02 },
    { "DECR", 0x1E03 },
    { "INVERT", 0x150A },
    { "INCR_WRAP", 0x8507 },
    { "DECR_WRAP", 0x8508 },
    { "VENDOR", 0x1F00 },
    { "RENDERER", 0x1F01 },
    { "VERSION", 0x1F02 },
    { "NEAREST", 0x2600 },
    { "LINEAR", 0x2601 },
    { "NEAREST_MIPMAP_NEAREST", 0x2700 },
    { "LINEAR_MIPMAP_NEAREST", 0x2701 },
    { "NEAREST_MIPMAP_LINEAR", 0x2702 },
    { "LINEAR_MIPMAP_LINEAR", 0x2703 },
    { "TEXTURE_MAG_FILTER", 0x2800 },
    { "TEXTURE_MIN_FILTER", 0x2801 },
    { "TEXTURE_WRAP_S", 0x2802 },
    { "TEXTURE_WRAP_T", 0x2803 },
    { "TEXTURE_2D", 0x0DE1 },
    { "TEXTURE", 0x1702 },
    { "TEXTURE_CUBE_MAP", 0x8513 },
    { "TEXTURE_BINDING_CUBE_MAP", 0x8514 },
    { "TEXTURE_CUBE_MAP_POSITIVE_X", 0x8515 },
    { "TEXTURE_CUBE_MAP_NEGATIVE_X", 0x8516 },
    { "TEXTURE_CUBE_MAP_POSITIVE_Y", 0x8517 },
    { "TEXTURE_CUBE_MAP_NEGATIVE_Y", 0x8518 },
    { "TEXTURE_CUBE_MAP_POSITIVE_Z", 0x8519 },
    { "TEXTURE_CUBE_MAP_NEGATIVE_Z", 0x851A },
    { "MAX_CUBE_MAP_TEXTURE_SIZE", 0x851C },
    { "TEXTURE0", 0x84C0 },
    { "TEXTURE1", 0x84C1 },
    { "TEXTURE2", 0x84C2 },
    { "TEXTURE3", 0x84C3 },
    { "TEXTURE4", 0x84C4 },
    { "TEXTURE5", 0x84C5 },
    { "TEXTURE6", 0x84C6 },
    { "TEXTURE7", 0x84C7 },
    { "TEXTURE8", 0x84C8 },
    { "TEXTURE9", 0x84C9 },
    { "TEXTURE10", 0x84CA },
    { "TEXTURE11", 0x84CB },
    { "TEXTURE12", 0x84CC },
    { "TEXTURE13", 0x84CD },
    { "TEXTURE14", 0x84CE },
    { "TEXTURE15", 0x84CF },
    { "TEXTURE16", 0x84D0 },
    { "TEXTURE17", 0x84D1 },
    { "TEXTURE18", 0x84D2 },
    { "TEXTURE19", 0x84D3 },
    { "TEXTURE20", 0x84D4 },
    { "TEXTURE21", 0x84D5 },
    { "TEXTURE22", 0x84D6 },
    { "TEXTURE23", 0x84D7 },
    { "TEXTURE24", 0x84D8 },
    { "TEXTURE25", 0x84D9 },
    { "TEXTURE26", 0x84DA },
    { "TEXTURE27", 0x84DB },
    { "TEXTURE28", 0x84DC },
    { "TEXTURE29", 0x84DD },
    { "TEXTURE30", 0x84DE },
    { "TEXTURE31", 0x84DF },
    { "ACTIVE_TEXTURE", 0x84E0 },
    { "REPEAT", 0x2901 },
    { "CLAMP_TO_EDGE", 0x812F },
    { "MIRRORED_REPEAT", 0x8370 },
    { "FLOAT_VEC2", 0x8B50 },
    { "FLOAT_VEC3", 0x8B51 },
    { "FLOAT_VEC4", 0x8B52 },
    { "INT_VEC2", 0x8B53 },
    { "INT_VEC3", 0x8B54 },
    { "INT_VEC4", 0x8B55 },
    { "BOOL", 0x8B56 },
    { "BOOL_VEC2", 0x8B57 },
    { "BOOL_VEC3", 0x8B58 },
    { "BOOL_VEC4", 0x8B59 },
    { "FLOAT_MAT2", 0x8B5A },
    { "FLOAT_MAT3", 0x8B5B },
    { "FLOAT_MAT4", 0x8B5C },
    { "SAMPLER_2D", 0x8B5E },
    { "SAMPLER_CUBE", 0x8B60 },
    { "VERTEX_ATTRIB_ARRAY_ENABLED", 0x8622 },
    { "VERTEX_ATTRIB_ARRAY_SIZE", 0x8623 },
    { "VERTEX_ATTRIB_ARRAY_STRIDE", 0x8624 },
    { "VERTEX_ATTRIB_ARRAY_TYPE", 0x8625 },
    { "VERTEX_ATTRIB_ARRAY_NORMALIZED", 0x886A },
    { "VERTEX_ATTRIB_ARRAY_POINTER", 0x8645 },
    { "VERTEX_ATTRIB_ARRAY_BUFFER_BINDING", 0x889F },
    { "IMPLEMENTATION_COLOR_READ_TYPE", 0x8B9A },
    { "IMPLEMENTATION_COLOR_READ_FORMAT", 0x8B9B },
    { "COMPILE_STATUS", 0x8B81 },
    { "LOW_FLOAT", 0x8DF0 },
    { "MEDIUM_FLOAT", 0x8DF1 },
    { "HIGH_FLOAT", 0x8DF2 },
    { "LOW_INT", 0x8DF3 },
    { "MEDIUM_INT", 0x8DF4 },
    { "HIGH_INT", 0x8DF5 },
    { "FRAMEBUFFER", 0x8D40 },
    { "RENDERBUFFER", 0x8D41 },
    { "RGBA4", 0x8056 },
    { "RGB5_A1", 0x8057 },
    { "RGB565", 0x8D62 },
    { "DEPTH_COMPONENT16", 0x81A5 },
    { "STENCIL_INDEX", 0x1901 },
    { "STENCIL_INDEX8", 0x8D48 },
    { "DEPTH_STENCIL", 0x84F9 },
    { "RENDERBUFFER_WIDTH", 0x8D42 },
    { "RENDERBUFFER_HEIGHT", 0x8D43 },
    { "RENDERBUFFER_INTERNAL_FORMAT", 0x8D44 },
    { "RENDERBUFFER_RED_SIZE", 0x8D50 },
    { "RENDERBUFFER_GREEN_SIZE", 0x8D51 },
    { "RENDERBUFFER_BLUE_SIZE", 0x8D52 },
    { "RENDERBUFFER_ALPHA_SIZE", 0x8D53 },
    { "RENDERBUFFER_DEPTH_SIZE", 0x8D54 },
    { "RENDERBUFFER_STENCIL_SIZE", 0x8D55 },
    { "FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE", 0x8CD0 },
    { "FRAMEBUFFER_ATTACHMENT_OBJECT_NAME", 0x8CD1 },
    { "FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL", 0x8CD2 },
    { "FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE", 0x8CD3 },
    { "COLOR_ATTACHMENT0", 0x8CE0 },
    { "DEPTH_ATTACHMENT", 0x8D00 },
    { "STENCIL_ATTACHMENT", 0x8D20 },
    { "DEPTH_STENCIL_ATTACHMENT", 0x821A },
    { "NONE", 0 },
    { "FRAMEBUFFER_COMPLETE", 0x8CD5 },
    { "FRAMEBUFFER_INCOMPLETE_ATTACHMENT", 0x8CD6 },
    { "FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT", 0x8CD7 },
    { "FRAMEBUFFER_INCOMPLETE_DIMENSIONS", 0x8CD9 },
    { "FRAMEBUFFER_UNSUPPORTED", 0x8CDD },
    { "FRAMEBUFFER_BINDING", 0x8CA6 },
    { "RENDERBUFFER_BINDING", 0x8CA7 },
    { "MAX_RENDERBUFFER_SIZE", 0x84E8 },
    { "INVALID_FRAMEBUFFER_OPERATION", 0x0506 },
    { "UNPACK_FLIP_Y_WEBGL", 0x9240 },
    { "UNPACK_PREMULTIPLY_ALPHA_WEBGL", 0x9241 },
    { "CONTEXT_LOST_WEBGL", 0x9242 },
    { "UNPACK_COLORSPACE_CONVERSION_WEBGL", 0x9243 },
    { "BROWSER_DEFAULT_WEBGL", 0x9244 },
};

const QHash<QString, int> &constantTable()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const Constant &c : kConstants)
            t.insert(QString::fromLatin1(c.name), c.value);
        return t;
    }();
    return table;
}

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
        default:
            return 4;
        }
    }
    if (type == UNSIGNED_SHORT_5_6_5)
        return format == RGB ? 2 : 0;
    return format == RGBA ? 2 : 0;
}

// The bytes of a typed array, DataView or ArrayBuffer (false for anything else), the size of
// its elements and the name of its type.
bool arrayBytes(const QJSValue &value, QByteArray *bytes, int *elementSize, QString *typeName)
{
    if (!value.isObject() || value.isArray())
        return false;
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
        if (!(offset >= 0) || !(length >= 0) || offset + length > all.size())
            return false;
        *bytes = all.mid(int(offset), int(length));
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

// The numbers of a Float32Array or of an array of numbers.
bool readFloats(const QJSValue &value, QVector<float> *out)
{
    QByteArray bytes;
    int elementSize = 0;
    QString type;
    if (arrayBytes(value, &bytes, &elementSize, &type)) {
        if (type != QLatin1String("Float32Array"))
            return false;
        out->resize(bytes.size() / 4);
        std::memcpy(out->data(), bytes.constData(), size_t(out->size()) * 4);
        return true;
    }
    if (!value.isArray())
        return false;
    const int length = value.property(QStringLiteral("length")).toInt();
    out->resize(length);
    for (int i = 0; i < length; ++i)
        (*out)[i] = float(value.property(quint32(i)).toNumber());
    return true;
}

// The numbers of an Int32Array or of an array of numbers.
bool readInts(const QJSValue &value, QVector<GLint> *out)
{
    QByteArray bytes;
    int elementSize = 0;
    QString type;
    if (arrayBytes(value, &bytes, &elementSize, &type)) {
        if (type != QLatin1String("Int32Array"))
            return false;
        out->resize(bytes.size() / 4);
        std::memcpy(out->data(), bytes.constData(), size_t(out->size()) * 4);
        return true;
    }
    if (!value.isArray())
        return false;
    const int length = value.property(QStringLiteral("length")).toInt();
    out->resize(length);
    for (int i = 0; i < length; ++i)
        (*out)[i] = value.property(quint32(i)).toInt();
    return true;
}

// Bytes one row takes in client memory under an unpack or pack alignment.
qint64 rowBytes(qint64 width, int bytesPerPixel, int alignment)
{
    const qint64 packed = width * bytesPerPixel;
    return (packed + alignment - 1) / alignment * alignment;
}

// The pixel data a texImage2D of that size needs: every row padded but the last.
qint64 imageBytes(qint64 width, qint64 height, int bytesPerPixel, int alignment)
{
    if (width <= 0 || height <= 0)
        return 0;
    return rowBytes(width, bytesPerPixel, alignment) * (height - 1) + width * bytesPerPixel;
}

} // namespace

CanvasContext::CanvasContext(Canvas3D *canvas) : QObject(nullptr), m_canvas(canvas)
{
    if (makeCurrent()) {
        m_gl = QOpenGLContext::currentContext()->functions();
        m_gl->glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &m_maxVertexAttribs);
        m_gl->glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &m_maxTextureUnits);
        m_maxVertexAttribs = qBound(1, m_maxVertexAttribs, 64);
        m_maxTextureUnits = qBound(1, m_maxTextureUnits, 32);
    } else {
        m_lost = true;
    }
    m_attribs.resize(m_maxVertexAttribs);
    m_textures2D.resize(m_maxTextureUnits);
    m_texturesCube.resize(m_maxTextureUnits);
}

CanvasContext::~CanvasContext() = default;

QObject *CanvasContext::canvasObject() const
{
    return m_canvas.data();
}

int CanvasContext::drawingBufferWidth() const
{
    return m_canvas ? m_canvas->drawingBufferSize().width() : 0;
}

int CanvasContext::drawingBufferHeight() const
{
    return m_canvas ? m_canvas->drawingBufferSize().height() : 0;
}

int CanvasContext::constantValue(const QString &name)
{
    return constantTable().value(name, -1);
}

QJSValue CanvasContext::constantsObject(QJSEngine *engine)
{
    QJSValue object = engine->newObject();
    for (const Constant &c : kConstants)
        object.setProperty(QString::fromLatin1(c.name), c.value);
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    object.setPrototype(engine->newQObject(this));
    return object;
}

bool CanvasContext::makeCurrent()
{
    return !m_lost && m_canvas && m_canvas->makeGLCurrent();
}

void CanvasContext::setError(int error)
{
    if (m_error == NO_ERROR)
        m_error = error;
}

void CanvasContext::bindDrawingBufferIfDefault()
{
    if (!m_framebuffer && makeCurrent())
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_canvas->drawingBufferHandle());
}

void CanvasContext::contextLost()
{
    m_lost = true;
    const QList<CanvasObject *> objects = findChildren<CanvasObject *>();
    for (CanvasObject *object : objects)
        object->markDeleted();
    m_gl = nullptr;
}

CanvasObject *CanvasContext::checked(QObject *object, int kind, bool *ok)
{
    *ok = true;
    if (!object)
        return nullptr;
    auto *canvasObject = qobject_cast<CanvasObject *>(object);
    if (!canvasObject || canvasObject->context() != this || canvasObject->kind() != kind ||
        canvasObject->isDeleted()) {
        *ok = false;
        setError(INVALID_OPERATION);
        return nullptr;
    }
    return canvasObject;
}

CanvasObject *CanvasContext::checkedLocation(QObject *location, bool *ok)
{
    CanvasObject *loc = checked(location, CanvasObject::UniformLocation, ok);
    if (!loc)
        return nullptr;
    // A location belongs to one link of one program, which must be the program in use.
    if (!m_program || loc->program != m_program || loc->programLink != m_program->linkCount) {
        *ok = false;
        setError(INVALID_OPERATION);
        return nullptr;
    }
    return loc;
}

// ---- State -------------------------------------------------------------------------------

void CanvasContext::activeTexture(int texture)
{
    if (texture < TEXTURE0 || texture >= TEXTURE0 + m_maxTextureUnits)
        return setError(INVALID_ENUM);
    if (!makeCurrent())
        return;
    m_activeTexture = texture - TEXTURE0;
    m_gl->glActiveTexture(GLenum(texture));
}

void CanvasContext::blendColor(double r, double g, double b, double a)
{
    if (makeCurrent())
        m_gl->glBlendColor(GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a));
}

void CanvasContext::blendEquation(int mode)
{
    if (!isBlendEquation(mode))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glBlendEquation(GLenum(mode));
}

void CanvasContext::blendEquationSeparate(int modeRGB, int modeAlpha)
{
    if (!isBlendEquation(modeRGB) || !isBlendEquation(modeAlpha))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glBlendEquationSeparate(GLenum(modeRGB), GLenum(modeAlpha));
}

void CanvasContext::blendFunc(int sfactor, int dfactor)
{
    if (!isBlendFactor(sfactor, true) || !isBlendFactor(dfactor, false))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glBlendFunc(GLenum(sfactor), GLenum(dfactor));
}

void CanvasContext::blendFuncSeparate(int srcRGB, int dstRGB, int srcAlpha, int dstAlpha)
{
    if (!isBlendFactor(srcRGB, true) || !isBlendFactor(dstRGB, false) ||
        !isBlendFactor(srcAlpha, true) || !isBlendFactor(dstAlpha, false))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glBlendFuncSeparate(GLenum(srcRGB), GLenum(dstRGB), GLenum(srcAlpha),
                                  GLenum(dstAlpha));
}

void CanvasContext::clear(int mask)
{
    if (mask & ~(0x00000100 | 0x00000400 | 0x00004000))
        return setError(INVALID_VALUE);
    if (makeCurrent())
        m_gl->glClear(GLbitfield(mask));
}

void CanvasContext::clearColor(double r, double g, double b, double a)
{
    if (makeCurrent())
        m_gl->glClearColor(GLfloat(r), GLfloat(g), GLfloat(b), GLfloat(a));
}

void CanvasContext::clearDepth(double depth)
{
    if (makeCurrent())
        m_gl->glClearDepthf(GLfloat(qBound(0.0, depth, 1.0)));
}

void CanvasContext::clearStencil(int s)
{
    if (makeCurrent())
        m_gl->glClearStencil(s);
}

void CanvasContext::colorMask(bool r, bool g, bool b, bool a)
{
    if (makeCurrent())
        m_gl->glColorMask(r, g, b, a);
}

void CanvasContext::cullFace(int mode)
{
    if (!isFace(mode))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glCullFace(GLenum(mode));
}

void CanvasContext::depthFunc(int func)
{
    if (!isCompareFunc(func))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glDepthFunc(GLenum(func));
}

void CanvasContext::depthMask(bool flag)
{
    if (makeCurrent())
        m_gl->glDepthMask(flag);
}

void CanvasContext::depthRange(double zNear, double zFar)
{
    if (zNear > zFar)
        return setError(INVALID_OPERATION);
    if (makeCurrent())
        m_gl->glDepthRangef(GLfloat(qBound(0.0, zNear, 1.0)), GLfloat(qBound(0.0, zFar, 1.0)));
}

void CanvasContext::disable(int cap)
{
    if (!isCapability(cap))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glDisable(GLenum(cap));
}

void CanvasContext::enable(int cap)
{
    if (!isCapability(cap))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glEnable(GLenum(cap));
}

bool CanvasContext::isEnabled(int cap)
{
    if (!isCapability(cap)) {
        setError(INVALID_ENUM);
        return false;
    }
    return makeCurrent() && m_gl->glIsEnabled(GLenum(cap));
}

void CanvasContext::frontFace(int mode)
{
    if (mode != 0x0900 && mode != 0x0901)
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glFrontFace(GLenum(mode));
}

void CanvasContext::hint(int target, int mode)
{
    if (target != 0x8192 || !isOneOf(mode, { 0x1100, 0x1101, 0x1102 }))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glHint(GLenum(target), GLenum(mode));
}

void CanvasContext::lineWidth(double width)
{
    if (!(width > 0))
        return setError(INVALID_VALUE);
    if (makeCurrent())
        m_gl->glLineWidth(GLfloat(width));
}

void CanvasContext::pixelStorei(int pname, int param)
{
    switch (pname) {
    case UNPACK_FLIP_Y_WEBGL:
        m_flipY = param != 0;
        return;
    case UNPACK_PREMULTIPLY_ALPHA_WEBGL:
        m_premultiply = param != 0;
        return;
    case UNPACK_COLORSPACE_CONVERSION_WEBGL:
        if (param != 0 && param != BROWSER_DEFAULT_WEBGL)
            setError(INVALID_ENUM);
        return;
    case UNPACK_ALIGNMENT:
    case PACK_ALIGNMENT:
        if (!isOneOf(param, { 1, 2, 4, 8 }))
            return setError(INVALID_VALUE);
        (pname == UNPACK_ALIGNMENT ? m_unpackAlignment : m_packAlignment) = param;
        return;
    default:
        setError(INVALID_ENUM);
    }
}

void CanvasContext::polygonOffset(double factor, double units)
{
    if (makeCurrent())
        m_gl->glPolygonOffset(GLfloat(factor), GLfloat(units));
}

void CanvasContext::sampleCoverage(double value, bool invert)
{
    if (makeCurrent())
        m_gl->glSampleCoverage(GLfloat(qBound(0.0, value, 1.0)), invert);
}

void CanvasContext::scissor(int x, int y, int width, int height)
{
    if (width < 0 || height < 0)
        return setError(INVALID_VALUE);
    if (makeCurrent())
        m_gl->glScissor(x, y, width, height);
}

void CanvasContext::stencilFunc(int func, int ref, int mask)
{
    if (!isCompareFunc(func))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glStencilFunc(GLenum(func), ref, GLuint(mask));
}

void CanvasContext::stencilFuncSeparate(int face, int func, int ref, int mask)
{
    if (!isFace(face) || !isCompareFunc(func))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glStencilFuncSeparate(GLenum(face), GLenum(func), ref, GLuint(mask));
}

void CanvasContext::stencilMask(int mask)
{
    if (makeCurrent())
        m_gl->glStencilMask(GLuint(mask));
}

void CanvasContext::stencilMaskSeparate(int face, int mask)
{
    if (!isFace(face))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glStencilMaskSeparate(GLenum(face), GLuint(mask));
}

void CanvasContext::stencilOp(int fail, int zfail, int zpass)
{
    if (!isStencilOp(fail) || !isStencilOp(zfail) || !isStencilOp(zpass))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glStencilOp(GLenum(fail), GLenum(zfail), GLenum(zpass));
}

void CanvasContext::stencilOpSeparate(int face, int fail, int zfail, int zpass)
{
    if (!isFace(face) || !isStencilOp(fail) || !isStencilOp(zfail) || !isStencilOp(zpass))
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glStencilOpSeparate(GLenum(face), GLenum(fail), GLenum(zfail), GLenum(zpass));
}

void CanvasContext::viewport(int x, int y, int width, int height)
{
    if (width < 0 || height < 0)
        return setError(INVALID_VALUE);
    if (makeCurrent())
        m_gl->glViewport(x, y, width, height);
}

void CanvasContext::flush()
{
    if (makeCurrent())
        m_gl->glFlush();
}

void CanvasContext::finish()
{
    if (makeCurrent())
        m_gl->glFinish();
}

// ---- Buffers -----------------------------------------------------------------------------

QObject *CanvasContext::createBuffer()
{
    if (!makeCurrent())
        return nullptr;
    GLuint name = 0;
    m_gl->glGenBuffers(1, &name);
    auto *buffer = new CanvasObject(CanvasObject::Buffer, name, this);
    QQmlEngine::setObjectOwnership(buffer, QQmlEngine::CppOwnership);
    return buffer;
}

void CanvasContext::deleteBuffer(QObject *object)
{
    bool ok = false;
    CanvasObject *buffer = checked(object, CanvasObject::Buffer, &ok);
    if (!buffer || !makeCurrent())
        return;
    GLuint name = buffer->glName();
    m_gl->glDeleteBuffers(1, &name);
    buffer->markDeleted();
    if (m_arrayBuffer == buffer)
        m_arrayBuffer = nullptr;
    if (m_elementBuffer == buffer)
        m_elementBuffer = nullptr;
}

bool CanvasContext::isBuffer(QObject *object)
{
    auto *buffer = qobject_cast<CanvasObject *>(object);
    return buffer && buffer->context() == this && buffer->kind() == CanvasObject::Buffer &&
        !buffer->isDeleted() && buffer->bufferTarget != 0;
}

void CanvasContext::bindBuffer(int target, QObject *object)
{
    if (target != ARRAY_BUFFER && target != ELEMENT_ARRAY_BUFFER)
        return setError(INVALID_ENUM);
    bool ok = false;
    CanvasObject *buffer = checked(object, CanvasObject::Buffer, &ok);
    if (!ok || !makeCurrent())
        return;
    // A buffer serves either vertices or indices for its whole life.
    if (buffer && buffer->bufferTarget != 0 && buffer->bufferTarget != unsigned(target))
        return setError(INVALID_OPERATION);
    if (buffer)
        buffer->bufferTarget = unsigned(target);
    (target == ARRAY_BUFFER ? m_arrayBuffer : m_elementBuffer) = buffer;
    m_gl->glBindBuffer(GLenum(target), buffer ? buffer->glName() : 0);
}

void CanvasContext::bufferData(int target, const QJSValue &sizeOrData, int usage)
{
    if (target != ARRAY_BUFFER && target != ELEMENT_ARRAY_BUFFER)
        return setError(INVALID_ENUM);
    if (!isOneOf(usage, { 0x88E0, 0x88E4, 0x88E8 }))
        return setError(INVALID_ENUM);
    CanvasObject *buffer = target == ARRAY_BUFFER ? m_arrayBuffer.data() : m_elementBuffer.data();
    if (!buffer)
        return setError(INVALID_OPERATION);
    QByteArray data;
    if (sizeOrData.isNumber()) {
        const double size = sizeOrData.toNumber();
        if (!(size >= 0) || size > double(std::numeric_limits<int>::max()))
            return setError(INVALID_VALUE);
        // A size no buffer of this context may take is refused, not attempted.
        if (size > double(kMaxBufferBytes))
            return setError(OUT_OF_MEMORY);
        data = QByteArray(int(size), '\0');
    } else {
        int elementSize = 0;
        QString type;
        if (!arrayBytes(sizeOrData, &data, &elementSize, &type))
            return setError(INVALID_VALUE);
    }
    if (!makeCurrent())
        return;
    m_gl->glBufferData(GLenum(target), data.size(), data.constData(), GLenum(usage));
    buffer->bufferSize = data.size();
    if (target == ELEMENT_ARRAY_BUFFER)
        buffer->elementData = data;
}

void CanvasContext::bufferSubData(int target, double offset, const QJSValue &data)
{
    if (target != ARRAY_BUFFER && target != ELEMENT_ARRAY_BUFFER)
        return setError(INVALID_ENUM);
    CanvasObject *buffer = target == ARRAY_BUFFER ? m_arrayBuffer.data() : m_elementBuffer.data();
    if (!buffer)
        return setError(INVALID_OPERATION);
    QByteArray bytes;
    int elementSize = 0;
    QString type;
    if (!arrayBytes(data, &bytes, &elementSize, &type) || !(offset >= 0) ||
        offset > double(std::numeric_limits<int>::max()))
        return setError(INVALID_VALUE);
    if (offset + bytes.size() > double(buffer->bufferSize))
        return setError(INVALID_VALUE);
    if (!makeCurrent())
        return;
    m_gl->glBufferSubData(GLenum(target), GLintptr(offset), bytes.size(), bytes.constData());
    if (target == ELEMENT_ARRAY_BUFFER)
        buffer->elementData.replace(int(offset), bytes.size(), bytes);
}

// ---- Shaders and programs ----------------------------------------------------------------

QObject *CanvasContext::createShader(int type)
{
    if (type != VERTEX_SHADER && type != FRAGMENT_SHADER) {
        setError(INVALID_ENUM);
        return nullptr;
    }
    if (!makeCurrent())
        return nullptr;
    auto *shader = new CanvasObject(CanvasObject::Shader, m_gl->glCreateShader(GLenum(type)), this);
    shader->shaderType = unsigned(type);
    QQmlEngine::setObjectOwnership(shader, QQmlEngine::CppOwnership);
    return shader;
}

void CanvasContext::deleteShader(QObject *object)
{
    bool ok = false;
    CanvasObject *shader = checked(object, CanvasObject::Shader, &ok);
    if (!shader || !makeCurrent())
        return;
    m_gl->glDeleteShader(shader->glName());
    shader->markDeleted();
}

bool CanvasContext::isShader(QObject *object)
{
    auto *shader = qobject_cast<CanvasObject *>(object);
    return shader && shader->context() == this && shader->kind() == CanvasObject::Shader &&
        !shader->isDeleted();
}

void CanvasContext::shaderSource(QObject *object, const QString &source)
{
    bool ok = false;
    CanvasObject *shader = checked(object, CanvasObject::Shader, &ok);
    if (!ok)
        return;
    if (!shader)
        return setError(INVALID_VALUE);
    shader->setProperty("source", source);
}

QString CanvasContext::getShaderSource(QObject *object)
{
    bool ok = false;
    CanvasObject *shader = checked(object, CanvasObject::Shader, &ok);
    return shader ? shader->property("source").toString() : QString();
}

void CanvasContext::compileShader(QObject *object)
{
    bool ok = false;
    CanvasObject *shader = checked(object, CanvasObject::Shader, &ok);
    if (!ok)
        return;
    if (!shader)
        return setError(INVALID_VALUE);
    if (!makeCurrent())
        return;
    // WebGL shaders are GLSL ES 1.00; the desktop driver compiles them as such when told.
    QByteArray source = shader->property("source").toString().toUtf8();
    if (!source.trimmed().startsWith("#version"))
        source.prepend("#version 100\n");
    const char *text = source.constData();
    const GLint length = source.size();
    m_gl->glShaderSource(shader->glName(), 1, &text, &length);
    m_gl->glCompileShader(shader->glName());
}

QVariant CanvasContext::getShaderParameter(QObject *object, int pname)
{
    bool ok = false;
    CanvasObject *shader = checked(object, CanvasObject::Shader, &ok);
    if (!shader) {
        if (ok)
            setError(INVALID_VALUE);
        return QVariant();
    }
    if (!makeCurrent())
        return QVariant();
    switch (pname) {
    case 0x8B4F: // SHADER_TYPE
        return int(shader->shaderType);
    case 0x8B80: // DELETE_STATUS
        return shader->isDeleted();
    case 0x8B81: { // COMPILE_STATUS
        GLint status = 0;
        m_gl->glGetShaderiv(shader->glName(), GL_COMPILE_STATUS, &status);
        return status != 0;
    }
    default:
        setError(INVALID_ENUM);
        return QVariant();
    }
}

QJSValue CanvasContext::getShaderInfoLog(QObject *object)
{
    bool ok = false;
    CanvasObject *shader = checked(object, CanvasObject::Shader, &ok);
    if (!shader || !makeCurrent())
        return QJSValue(QJSValue::NullValue);
    GLint length = 0;
    m_gl->glGetShaderiv(shader->glName(), GL_INFO_LOG_LENGTH, &length);
    QByteArray log(qMax(length, 1), '\0');
    GLsizei written = 0;
    m_gl->glGetShaderInfoLog(shader->glName(), log.size(), &written, log.data());
    return QJSValue(QString::fromUtf8(log.constData(), qBound(0, written, log.size())));
}

QObject *CanvasContext::createProgram()
{
    if (!makeCurrent())
        return nullptr;
    auto *program = new CanvasObject(CanvasObject::Program, m_gl->glCreateProgram(), this);
    QQmlEngine::setObjectOwnership(program, QQmlEngine::CppOwnership);
    return program;
}

void CanvasContext::deleteProgram(QObject *object)
{
    bool ok = false;
    CanvasObject *program = checked(object, CanvasObject::Program, &ok);
    if (!program || !makeCurrent())
        return;
    m_gl->glDeleteProgram(program->glName());
    program->markDeleted();
    if (m_program == program) {
        m_program = nullptr;
        m_gl->glUseProgram(0);
    }
}

bool CanvasContext::isProgram(QObject *object)
{
    auto *program = qobject_cast<CanvasObject *>(object);
    return program && program->context() == this && program->kind() == CanvasObject::Program &&
        !program->isDeleted();
}

void CanvasContext::attachShader(QObject *programObject, QObject *shaderObject)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!ok)
        return;
    CanvasObject *shader = checked(shaderObject, CanvasObject::Shader, &ok);
    if (!ok)
        return;
    if (!program || !shader)
        return setError(INVALID_VALUE);
    for (const QPointer<CanvasObject> &attached : qAsConst(program->attachedShaders)) {
        if (attached && (attached == shader || attached->shaderType == shader->shaderType))
            return setError(INVALID_OPERATION);
    }
    if (!makeCurrent())
        return;
    m_gl->glAttachShader(program->glName(), shader->glName());
    program->attachedShaders.append(shader);
}

void CanvasContext::detachShader(QObject *programObject, QObject *shaderObject)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!ok)
        return;
    CanvasObject *shader = checked(shaderObject, CanvasObject::Shader, &ok);
    if (!ok)
        return;
    if (!program || !shader)
        return setError(INVALID_VALUE);
    if (!program->attachedShaders.contains(shader))
        return setError(INVALID_OPERATION);
    if (!makeCurrent())
        return;
    m_gl->glDetachShader(program->glName(), shader->glName());
    program->attachedShaders.removeAll(shader);
}

QVariantList CanvasContext::getAttachedShaders(QObject *programObject)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    QVariantList shaders;
    if (!program)
        return shaders;
    for (const QPointer<CanvasObject> &shader : qAsConst(program->attachedShaders)) {
        if (shader)
            shaders.append(QVariant::fromValue<QObject *>(shader.data()));
    }
    return shaders;
}

void CanvasContext::bindAttribLocation(QObject *programObject, int index, const QString &name)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!ok)
        return;
    if (!program || index < 0 || index >= m_maxVertexAttribs)
        return setError(INVALID_VALUE);
    if (name.startsWith(QLatin1String("gl_")) || name.startsWith(QLatin1String("webgl_")))
        return setError(INVALID_OPERATION);
    if (makeCurrent())
        m_gl->glBindAttribLocation(program->glName(), GLuint(index), name.toUtf8().constData());
}

void CanvasContext::linkProgram(QObject *programObject)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!ok)
        return;
    if (!program)
        return setError(INVALID_VALUE);
    if (!makeCurrent())
        return;
    m_gl->glLinkProgram(program->glName());
    GLint status = 0;
    m_gl->glGetProgramiv(program->glName(), GL_LINK_STATUS, &status);
    program->linked = status != 0;
    ++program->linkCount;
    program->uniformLocations.clear();
    program->activeAttributes.clear();
    if (!program->linked)
        return;
    // The attribute locations the program reads: draws check only these arrays.
    GLint count = 0;
    m_gl->glGetProgramiv(program->glName(), GL_ACTIVE_ATTRIBUTES, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        m_gl->glGetActiveAttrib(program->glName(), GLuint(i), sizeof(name), &length, &size, &type,
                                name);
        const int location = m_gl->glGetAttribLocation(program->glName(), name);
        if (location >= 0)
            program->activeAttributes.insert(location);
    }
}

void CanvasContext::validateProgram(QObject *programObject)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (program && makeCurrent())
        m_gl->glValidateProgram(program->glName());
}

QVariant CanvasContext::getProgramParameter(QObject *programObject, int pname)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!program) {
        if (ok)
            setError(INVALID_VALUE);
        return QVariant();
    }
    if (!makeCurrent())
        return QVariant();
    GLint value = 0;
    switch (pname) {
    case 0x8B80: // DELETE_STATUS
        return program->isDeleted();
    case 0x8B82: // LINK_STATUS
        return program->linked;
    case 0x8B83: // VALIDATE_STATUS
        m_gl->glGetProgramiv(program->glName(), GL_VALIDATE_STATUS, &value);
        return value != 0;
    case 0x8B85: // ATTACHED_SHADERS
    case 0x8B86: // ACTIVE_UNIFORMS
    case 0x8B89: // ACTIVE_ATTRIBUTES
        m_gl->glGetProgramiv(program->glName(), GLenum(pname), &value);
        return int(value);
    default:
        setError(INVALID_ENUM);
        return QVariant();
    }
}

QJSValue CanvasContext::getProgramInfoLog(QObject *programObject)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!program || !makeCurrent())
        return QJSValue(QJSValue::NullValue);
    GLint length = 0;
    m_gl->glGetProgramiv(program->glName(), GL_INFO_LOG_LENGTH, &length);
    QByteArray log(qMax(length, 1), '\0');
    GLsizei written = 0;
    m_gl->glGetProgramInfoLog(program->glName(), log.size(), &written, log.data());
    return QJSValue(QString::fromUtf8(log.constData(), qBound(0, written, log.size())));
}

void CanvasContext::useProgram(QObject *programObject)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!ok)
        return;
    if (program && !program->linked)
        return setError(INVALID_OPERATION);
    if (!makeCurrent())
        return;
    m_program = program;
    m_gl->glUseProgram(program ? program->glName() : 0);
}

int CanvasContext::getAttribLocation(QObject *programObject, const QString &name)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!program) {
        if (ok)
            setError(INVALID_VALUE);
        return -1;
    }
    if (!program->linked) {
        setError(INVALID_OPERATION);
        return -1;
    }
    if (!makeCurrent())
        return -1;
    return m_gl->glGetAttribLocation(program->glName(), name.toUtf8().constData());
}

QObject *CanvasContext::getUniformLocation(QObject *programObject, const QString &name)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!program) {
        if (ok)
            setError(INVALID_VALUE);
        return nullptr;
    }
    if (!program->linked) {
        setError(INVALID_OPERATION);
        return nullptr;
    }
    // One object per name and link, so asking every frame does not pile up objects.
    if (CanvasObject *known = program->uniformLocations.value(name))
        return known;
    if (!makeCurrent())
        return nullptr;
    const int location = m_gl->glGetUniformLocation(program->glName(), name.toUtf8().constData());
    if (location < 0)
        return nullptr;
    auto *loc = new CanvasObject(CanvasObject::UniformLocation, 0, this);
    loc->location = location;
    loc->program = program;
    loc->programLink = program->linkCount;
    QQmlEngine::setObjectOwnership(loc, QQmlEngine::CppOwnership);
    program->uniformLocations.insert(name, loc);
    return loc;
}

QVariant CanvasContext::getActiveAttrib(QObject *programObject, int index)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!program || !makeCurrent())
        return QVariant();
    GLint count = 0;
    m_gl->glGetProgramiv(program->glName(), GL_ACTIVE_ATTRIBUTES, &count);
    if (index < 0 || index >= count) {
        setError(INVALID_VALUE);
        return QVariant();
    }
    char name[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    m_gl->glGetActiveAttrib(program->glName(), GLuint(index), sizeof(name), &length, &size, &type,
                            name);
    return QVariantMap { { QStringLiteral("name"), QString::fromUtf8(name, length) },
                         { QStringLiteral("size"), size },
                         { QStringLiteral("type"), int(type) } };
}

QVariant CanvasContext::getActiveUniform(QObject *programObject, int index)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!program || !makeCurrent())
        return QVariant();
    GLint count = 0;
    m_gl->glGetProgramiv(program->glName(), GL_ACTIVE_UNIFORMS, &count);
    if (index < 0 || index >= count) {
        setError(INVALID_VALUE);
        return QVariant();
    }
    char name[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    m_gl->glGetActiveUniform(program->glName(), GLuint(index), sizeof(name), &length, &size, &type,
                             name);
    return QVariantMap { { QStringLiteral("name"), QString::fromUtf8(name, length) },
                         { QStringLiteral("size"), size },
                         { QStringLiteral("type"), int(type) } };
}

// ---- Uniforms ----------------------------------------------------------------------------

#define CANVAS_UNIFORM_BODY(call)                                                                  \
    bool ok = false;                                                                               \
    CanvasObject *loc = checkedLocation(location, &ok);                                            \
    if (!loc || !makeCurrent())                                                                    \
        return;                                                                                    \
    m_gl->call;

void CanvasContext::uniform1f(QObject *location, double x)
{
    CANVAS_UNIFORM_BODY(glUniform1f(loc->location, GLfloat(x)))
}

void CanvasContext::uniform2f(QObject *location, double x, double y)
{
    CANVAS_UNIFORM_BODY(glUniform2f(loc->location, GLfloat(x), GLfloat(y)))
}

void CanvasContext::uniform3f(QObject *location, double x, double y, double z)
{
    CANVAS_UNIFORM_BODY(glUniform3f(loc->location, GLfloat(x), GLfloat(y), GLfloat(z)))
}

void CanvasContext::uniform4f(QObject *location, double x, double y, double z, double w)
{
    CANVAS_UNIFORM_BODY(glUniform4f(loc->location, GLfloat(x), GLfloat(y), GLfloat(z), GLfloat(w)))
}

void CanvasContext::uniform1i(QObject *location, int x)
{
    CANVAS_UNIFORM_BODY(glUniform1i(loc->location, x))
}

void CanvasContext::uniform2i(QObject *location, int x, int y)
{
    CANVAS_UNIFORM_BODY(glUniform2i(loc->location, x, y))
}

void CanvasContext::uniform3i(QObject *location, int x, int y, int z)
{
    CANVAS_UNIFORM_BODY(glUniform3i(loc->location, x, y, z))
}

void CanvasContext::uniform4i(QObject *location, int x, int y, int z, int w)
{
    CANVAS_UNIFORM_BODY(glUniform4i(loc->location, x, y, z, w))
}

#undef CANVAS_UNIFORM_BODY

void CanvasContext::uniformFloats(QObject *location, const QJSValue &values, int components)
{
    bool ok = false;
    CanvasObject *loc = checkedLocation(location, &ok);
    if (!ok)
        return;
    QVector<float> v;
    if (!readFloats(values, &v) || v.isEmpty() || v.size() % components != 0)
        return setError(INVALID_VALUE);
    if (!loc || !makeCurrent())
        return;
    const GLsizei count = v.size() / components;
    switch (components) {
    case 1:
        m_gl->glUniform1fv(loc->location, count, v.constData());
        break;
    case 2:
        m_gl->glUniform2fv(loc->location, count, v.constData());
        break;
    case 3:
        m_gl->glUniform3fv(loc->location, count, v.constData());
        break;
    default:
        m_gl->glUniform4fv(loc->location, count, v.constData());
        break;
    }
}

void CanvasContext::uniformInts(QObject *location, const QJSValue &values, int components)
{
    bool ok = false;
    CanvasObject *loc = checkedLocation(location, &ok);
    if (!ok)
        return;
    QVector<GLint> v;
    if (!readInts(values, &v) || v.isEmpty() || v.size() % components != 0)
        return setError(INVALID_VALUE);
    if (!loc || !makeCurrent())
        return;
    const GLsizei count = v.size() / components;
    switch (components) {
    case 1:
        m_gl->glUniform1iv(loc->location, count, v.constData());
        break;
    case 2:
        m_gl->glUniform2iv(loc->location, count, v.constData());
        break;
    case 3:
        m_gl->glUniform3iv(loc->location, count, v.constData());
        break;
    default:
        m_gl->glUniform4iv(loc->location, count, v.constData());
        break;
    }
}

void CanvasContext::uniformMatrix(QObject *location, bool transpose, const QJSValue &values, int n)
{
    bool ok = false;
    CanvasObject *loc = checkedLocation(location, &ok);
    if (!ok)
        return;
    QVector<float> v;
    if (transpose || !readFloats(values, &v) || v.isEmpty() || v.size() % (n * n) != 0)
        return setError(INVALID_VALUE);
    if (!loc || !makeCurrent())
        return;
    const GLsizei count = v.size() / (n * n);
    if (n == 2)
        m_gl->glUniformMatrix2fv(loc->location, count, GL_FALSE, v.constData());
    else if (n == 3)
        m_gl->glUniformMatrix3fv(loc->location, count, GL_FALSE, v.constData());
    else
        m_gl->glUniformMatrix4fv(loc->location, count, GL_FALSE, v.constData());
}

void CanvasContext::uniform1fv(QObject *location, const QJSValue &values)
{
    uniformFloats(location, values, 1);
}

void CanvasContext::uniform2fv(QObject *location, const QJSValue &values)
{
    uniformFloats(location, values, 2);
}

void CanvasContext::uniform3fv(QObject *location, const QJSValue &values)
{
    uniformFloats(location, values, 3);
}

void CanvasContext::uniform4fv(QObject *location, const QJSValue &values)
{
    uniformFloats(location, values, 4);
}

void CanvasContext::uniform1iv(QObject *location, const QJSValue &values)
{
    uniformInts(location, values, 1);
}

void CanvasContext::uniform2iv(QObject *location, const QJSValue &values)
{
    uniformInts(location, values, 2);
}

void CanvasContext::uniform3iv(QObject *location, const QJSValue &values)
{
    uniformInts(location, values, 3);
}

void CanvasContext::uniform4iv(QObject *location, const QJSValue &values)
{
    uniformInts(location, values, 4);
}

void CanvasContext::uniformMatrix2fv(QObject *location, bool transpose, const QJSValue &values)
{
    uniformMatrix(location, transpose, values, 2);
}

void CanvasContext::uniformMatrix3fv(QObject *location, bool transpose, const QJSValue &values)
{
    uniformMatrix(location, transpose, values, 3);
}

void CanvasContext::uniformMatrix4fv(QObject *location, bool transpose, const QJSValue &values)
{
    uniformMatrix(location, transpose, values, 4);
}

// ---- Vertex attributes and drawing -------------------------------------------------------

bool CanvasContext::attribReady(int index)
{
    if (index < 0 || index >= m_maxVertexAttribs) {
        setError(INVALID_VALUE);
        return false;
    }
    return makeCurrent();
}

void CanvasContext::enableVertexAttribArray(int index)
{
    if (!attribReady(index))
        return;
    m_attribs[index].enabled = true;
    m_gl->glEnableVertexAttribArray(GLuint(index));
}

void CanvasContext::disableVertexAttribArray(int index)
{
    if (!attribReady(index))
        return;
    m_attribs[index].enabled = false;
    m_gl->glDisableVertexAttribArray(GLuint(index));
}

void CanvasContext::vertexAttribPointer(int index, int size, int type, bool normalized, int stride,
                                        double offset)
{
    const int bytes = typeSize(type);
    if (bytes == 0)
        return setError(INVALID_ENUM);
    if (index < 0 || index >= m_maxVertexAttribs || size < 1 || size > 4 || stride < 0 ||
        stride > 255 || !(offset >= 0) || offset > double(std::numeric_limits<int>::max()))
        return setError(INVALID_VALUE);
    if (qint64(offset) % bytes != 0 || stride % bytes != 0)
        return setError(INVALID_OPERATION);
    // Without a buffer the driver would read client memory at that address: never.
    if (!m_arrayBuffer)
        return setError(INVALID_OPERATION);
    if (!makeCurrent())
        return;
    VertexAttrib &attrib = m_attribs[index];
    attrib.buffer = m_arrayBuffer;
    attrib.size = size;
    attrib.type = type;
    attrib.stride = stride;
    attrib.offset = qint64(offset);
    m_gl->glVertexAttribPointer(GLuint(index), size, GLenum(type), normalized, stride,
                                reinterpret_cast<const void *>(quintptr(attrib.offset)));
}

void CanvasContext::vertexAttrib1f(int index, double x)
{
    if (attribReady(index))
        m_gl->glVertexAttrib1f(GLuint(index), GLfloat(x));
}

void CanvasContext::vertexAttrib2f(int index, double x, double y)
{
    if (attribReady(index))
        m_gl->glVertexAttrib2f(GLuint(index), GLfloat(x), GLfloat(y));
}

void CanvasContext::vertexAttrib3f(int index, double x, double y, double z)
{
    if (attribReady(index))
        m_gl->glVertexAttrib3f(GLuint(index), GLfloat(x), GLfloat(y), GLfloat(z));
}

void CanvasContext::vertexAttrib4f(int index, double x, double y, double z, double w)
{
    if (attribReady(index))
        m_gl->glVertexAttrib4f(GLuint(index), GLfloat(x), GLfloat(y), GLfloat(z), GLfloat(w));
}

void CanvasContext::vertexAttribValues(int index, const QJSValue &values, int components)
{
    QVector<float> v;
    if (index < 0 || index >= m_maxVertexAttribs || !readFloats(values, &v) ||
        v.size() < components)
        return setError(INVALID_VALUE);
    if (!makeCurrent())
        return;
    switch (components) {
    case 1:
        m_gl->glVertexAttrib1fv(GLuint(index), v.constData());
        break;
    case 2:
        m_gl->glVertexAttrib2fv(GLuint(index), v.constData());
        break;
    case 3:
        m_gl->glVertexAttrib3fv(GLuint(index), v.constData());
        break;
    default:
        m_gl->glVertexAttrib4fv(GLuint(index), v.constData());
        break;
    }
}

void CanvasContext::vertexAttrib1fv(int index, const QJSValue &values)
{
    vertexAttribValues(index, values, 1);
}

void CanvasContext::vertexAttrib2fv(int index, const QJSValue &values)
{
    vertexAttribValues(index, values, 2);
}

void CanvasContext::vertexAttrib3fv(int index, const QJSValue &values)
{
    vertexAttribValues(index, values, 3);
}

void CanvasContext::vertexAttrib4fv(int index, const QJSValue &values)
{
    vertexAttribValues(index, values, 4);
}

bool CanvasContext::checkDraw(qint64 vertexCount)
{
    if (!m_program || m_program->isDeleted() || !m_program->linked) {
        setError(INVALID_OPERATION);
        return false;
    }
    if (m_framebuffer && makeCurrent() &&
        m_gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        setError(INVALID_FRAMEBUFFER_OPERATION);
        return false;
    }
    // Every enabled array the program reads needs a live buffer holding vertexCount vertices.
    for (int i = 0; i < m_attribs.size(); ++i) {
        const VertexAttrib &attrib = m_attribs.at(i);
        if (!attrib.enabled || !m_program->activeAttributes.contains(i))
            continue;
        if (!attrib.buffer || attrib.buffer->isDeleted()) {
            setError(INVALID_OPERATION);
            return false;
        }
        if (vertexCount <= 0)
            continue;
        const qint64 element = qint64(attrib.size) * typeSize(attrib.type);
        const qint64 stride = attrib.stride ? attrib.stride : element;
        const qint64 needed = attrib.offset + (vertexCount - 1) * stride + element;
        if (needed > attrib.buffer->bufferSize) {
            setError(INVALID_OPERATION);
            return false;
        }
    }
    return true;
}

void CanvasContext::drawArrays(int mode, int first, int count)
{
    if (!isDrawMode(mode))
        return setError(INVALID_ENUM);
    if (first < 0 || count < 0)
        return setError(INVALID_VALUE);
    if (!checkDraw(count > 0 ? qint64(first) + count : 0) || count == 0 || !makeCurrent())
        return;
    m_gl->glDrawArrays(GLenum(mode), first, count);
}

void CanvasContext::drawElements(int mode, int count, int type, double offset)
{
    if (!isDrawMode(mode) || (type != UNSIGNED_BYTE && type != UNSIGNED_SHORT))
        return setError(INVALID_ENUM);
    if (count < 0 || !(offset >= 0) || offset > double(std::numeric_limits<int>::max()))
        return setError(INVALID_VALUE);
    const int size = typeSize(type);
    if (qint64(offset) % size != 0)
        return setError(INVALID_OPERATION);
    CanvasObject *elements = m_elementBuffer.data();
    if (!elements || elements->isDeleted())
        return setError(INVALID_OPERATION);
    const qint64 begin = qint64(offset);
    const qint64 end = begin + qint64(count) * size;
    if (end > elements->elementData.size())
        return setError(INVALID_OPERATION);
    // The largest index decides how many vertices the arrays must hold.
    qint64 maxIndex = -1;
    const uchar *data = reinterpret_cast<const uchar *>(elements->elementData.constData());
    for (qint64 at = begin; at < end; at += size) {
        qint64 index = data[at];
        if (size == 2) {
            quint16 value;
            std::memcpy(&value, data + at, 2);
            index = value;
        }
        maxIndex = qMax(maxIndex, index);
    }
    if (!checkDraw(maxIndex + 1) || count == 0 || !makeCurrent())
        return;
    m_gl->glDrawElements(GLenum(mode), count, GLenum(type),
                         reinterpret_cast<const void *>(quintptr(begin)));
}

// ---- Textures ----------------------------------------------------------------------------

QObject *CanvasContext::createTexture()
{
    if (!makeCurrent())
        return nullptr;
    GLuint name = 0;
    m_gl->glGenTextures(1, &name);
    auto *texture = new CanvasObject(CanvasObject::Texture, name, this);
    QQmlEngine::setObjectOwnership(texture, QQmlEngine::CppOwnership);
    return texture;
}

void CanvasContext::deleteTexture(QObject *object)
{
    bool ok = false;
    CanvasObject *texture = checked(object, CanvasObject::Texture, &ok);
    if (!texture || !makeCurrent())
        return;
    GLuint name = texture->glName();
    m_gl->glDeleteTextures(1, &name);
    texture->markDeleted();
    for (QPointer<CanvasObject> &bound : m_textures2D) {
        if (bound == texture)
            bound = nullptr;
    }
    for (QPointer<CanvasObject> &bound : m_texturesCube) {
        if (bound == texture)
            bound = nullptr;
    }
}

bool CanvasContext::isTexture(QObject *object)
{
    auto *texture = qobject_cast<CanvasObject *>(object);
    return texture && texture->context() == this && texture->kind() == CanvasObject::Texture &&
        !texture->isDeleted() && texture->textureTarget != 0;
}

void CanvasContext::bindTexture(int target, QObject *object)
{
    if (target != TEXTURE_2D && target != TEXTURE_CUBE_MAP)
        return setError(INVALID_ENUM);
    bool ok = false;
    CanvasObject *texture = checked(object, CanvasObject::Texture, &ok);
    if (!ok)
        return;
    if (texture && texture->textureTarget != 0 && texture->textureTarget != unsigned(target))
        return setError(INVALID_OPERATION);
    if (!makeCurrent())
        return;
    if (texture)
        texture->textureTarget = unsigned(target);
    (target == TEXTURE_2D ? m_textures2D : m_texturesCube)[m_activeTexture] = texture;
    m_gl->glBindTexture(GLenum(target), texture ? texture->glName() : 0);
}

bool CanvasContext::checkTextureTarget(int target, CanvasObject **texture, bool faceTarget)
{
    const bool face =
        target >= TEXTURE_CUBE_MAP_POSITIVE_X && target <= TEXTURE_CUBE_MAP_NEGATIVE_Z;
    if (target != TEXTURE_2D && !(faceTarget ? face : target == TEXTURE_CUBE_MAP)) {
        setError(INVALID_ENUM);
        return false;
    }
    *texture = (target == TEXTURE_2D ? m_textures2D : m_texturesCube).at(m_activeTexture);
    if (!*texture || (*texture)->isDeleted()) {
        setError(INVALID_OPERATION);
        return false;
    }
    return true;
}

void CanvasContext::texParameteri(int target, int pname, int param)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, false))
        return;
    bool valid = false;
    switch (pname) {
    case 0x2800: // TEXTURE_MAG_FILTER
        valid = param == 0x2600 || param == 0x2601;
        break;
    case 0x2801: // TEXTURE_MIN_FILTER
        valid = isOneOf(param, { 0x2600, 0x2601, 0x2700, 0x2701, 0x2702, 0x2703 });
        break;
    case 0x2802: // TEXTURE_WRAP_S
    case 0x2803: // TEXTURE_WRAP_T
        valid = isOneOf(param, { 0x2901, 0x812F, 0x8370 });
        break;
    default:
        break;
    }
    if (!valid)
        return setError(INVALID_ENUM);
    if (makeCurrent())
        m_gl->glTexParameteri(GLenum(target), GLenum(pname), param);
}

void CanvasContext::texParameterf(int target, int pname, double param)
{
    texParameteri(target, pname, int(param));
}

bool CanvasContext::uploadTexture(int target, int level, int internalformat, int xoffset,
                                  int yoffset, int width, int height, int format, int type,
                                  const QByteArray &data, int rowBytesIn, bool subImage)
{
    const int bpp = pixelSize(format, type);
    // The rows as the script gave them; flipped and premultiplied as the unpack state asks.
    QByteArray pixels = data;
    if (!pixels.isEmpty() &&
        (m_flipY || (m_premultiply && format == RGBA && type == UNSIGNED_BYTE))) {
        QByteArray out(pixels.size(), '\0');
        for (int row = 0; row < height; ++row) {
            const int from = m_flipY ? height - 1 - row : row;
            const qint64 length = qint64(width) * bpp;
            std::memcpy(out.data() + qint64(row) * rowBytesIn,
                        pixels.constData() + qint64(from) * rowBytesIn, size_t(length));
        }
        if (m_premultiply && format == RGBA && type == UNSIGNED_BYTE) {
            for (int row = 0; row < height; ++row) {
                uchar *p = reinterpret_cast<uchar *>(out.data()) + qint64(row) * rowBytesIn;
                for (int x = 0; x < width; ++x, p += 4) {
                    p[0] = uchar((p[0] * p[3] + 127) / 255);
                    p[1] = uchar((p[1] * p[3] + 127) / 255);
                    p[2] = uchar((p[2] * p[3] + 127) / 255);
                }
            }
        }
        pixels = out;
    }
    if (!makeCurrent())
        return false;
    m_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, m_unpackAlignment);
    if (subImage) {
        m_gl->glTexSubImage2D(GLenum(target), level, xoffset, yoffset, width, height,
                              GLenum(format), GLenum(type), pixels.constData());
    } else {
        m_gl->glTexImage2D(GLenum(target), level, internalformat, width, height, 0, GLenum(format),
                           GLenum(type), pixels.isEmpty() ? nullptr : pixels.constData());
    }
    return true;
}

void CanvasContext::texImage2D(int target, int level, int internalformat, int format, int type,
                               const QJSValue &image)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, true))
        return;
    const int bpp = pixelSize(format, type);
    if (bpp < 0)
        return setError(INVALID_ENUM);
    if (bpp == 0 || internalformat != format)
        return setError(INVALID_OPERATION);
    auto *source = qobject_cast<TextureImage *>(image.toQObject());
    if (!source || level < 0)
        return setError(INVALID_VALUE);
    if (source->image().isNull())
        return setError(INVALID_OPERATION);
    // The image is RGBA bytes; other formats take what they need of each pixel through a
    // QImage conversion of the same rows.
    QImage rgba = source->image();
    QByteArray data;
    const int width = rgba.width();
    const int height = rgba.height();
    const int stride = int(rowBytes(width, bpp, m_unpackAlignment));
    data.resize(stride * height);
    data.fill('\0');
    for (int y = 0; y < height; ++y) {
        const uchar *in = rgba.constScanLine(y);
        uchar *out = reinterpret_cast<uchar *>(data.data()) + qint64(y) * stride;
        for (int x = 0; x < width; ++x, in += 4) {
            const uchar r = in[0], g = in[1], b = in[2], a = in[3];
            if (type == UNSIGNED_BYTE) {
                switch (format) {
                case ALPHA:
                    *out++ = a;
                    break;
                case LUMINANCE:
                    *out++ = r;
                    break;
                case LUMINANCE_ALPHA:
                    *out++ = r;
                    *out++ = a;
                    break;
                case RGB:
                    *out++ = r;
                    *out++ = g;
                    *out++ = b;
                    break;
                default:
                    *out++ = r;
                    *out++ = g;
                    *out++ = b;
                    *out++ = a;
                    break;
                }
            } else {
                quint16 v = 0;
                if (type == UNSIGNED_SHORT_5_6_5)
                    v = quint16(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
                else if (type == UNSIGNED_SHORT_4_4_4_4)
                    v = quint16(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
                else
                    v = quint16(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
                std::memcpy(out, &v, 2);
                out += 2;
            }
        }
    }
    uploadTexture(target, level, internalformat, 0, 0, width, height, format, type, data, stride,
                  false);
}

void CanvasContext::texImage2D(int target, int level, int internalformat, int width, int height,
                               int border, int format, int type, const QJSValue &pixels)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, true))
        return;
    const int bpp = pixelSize(format, type);
    if (bpp < 0)
        return setError(INVALID_ENUM);
    if (level < 0 || width < 0 || height < 0 || border != 0 || width > 16384 || height > 16384)
        return setError(INVALID_VALUE);
    if (bpp == 0 || internalformat != format)
        return setError(INVALID_OPERATION);
    QByteArray data;
    if (!pixels.isNull() && !pixels.isUndefined()) {
        int elementSize = 0;
        QString typeName;
        if (!arrayBytes(pixels, &data, &elementSize, &typeName))
            return setError(INVALID_VALUE);
        // The array's type must match the pixel type.
        const bool bytes = type == UNSIGNED_BYTE;
        if ((bytes && typeName != QLatin1String("Uint8Array")) ||
            (!bytes && typeName != QLatin1String("Uint16Array")))
            return setError(INVALID_OPERATION);
        if (data.size() < imageBytes(width, height, bpp, m_unpackAlignment))
            return setError(INVALID_OPERATION);
        // Room for the padding of the last row, which the flip may move.
        data.resize(int(rowBytes(width, bpp, m_unpackAlignment) * height));
    } else {
        // WebGL gives a texture without data zeros, never undefined memory.
        data = QByteArray(int(rowBytes(width, bpp, m_unpackAlignment) * height), '\0');
    }
    uploadTexture(target, level, internalformat, 0, 0, width, height, format, type, data,
                  int(rowBytes(width, bpp, m_unpackAlignment)), false);
}

void CanvasContext::texSubImage2D(int target, int level, int xoffset, int yoffset, int format,
                                  int type, const QJSValue &image)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, true))
        return;
    auto *source = qobject_cast<TextureImage *>(image.toQObject());
    if (!source || source->image().isNull() || format != RGBA || type != UNSIGNED_BYTE) {
        setError(source ? INVALID_OPERATION : INVALID_VALUE);
        return;
    }
    const QImage &rgba = source->image();
    QByteArray data(rgba.width() * 4 * rgba.height(), '\0');
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(data.data() + qint64(y) * rgba.width() * 4, rgba.constScanLine(y),
                    size_t(rgba.width()) * 4);
    const int saved = m_unpackAlignment;
    m_unpackAlignment = 4;
    uploadTexture(target, level, format, xoffset, yoffset, rgba.width(), rgba.height(), format,
                  type, data, rgba.width() * 4, true);
    m_unpackAlignment = saved;
}

void CanvasContext::texSubImage2D(int target, int level, int xoffset, int yoffset, int width,
                                  int height, int format, int type, const QJSValue &pixels)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, true))
        return;
    const int bpp = pixelSize(format, type);
    if (bpp < 0)
        return setError(INVALID_ENUM);
    if (bpp == 0)
        return setError(INVALID_OPERATION);
    if (level < 0 || xoffset < 0 || yoffset < 0 || width < 0 || height < 0)
        return setError(INVALID_VALUE);
    QByteArray data;
    int elementSize = 0;
    QString typeName;
    if (!arrayBytes(pixels, &data, &elementSize, &typeName))
        return setError(INVALID_VALUE);
    if (data.size() < imageBytes(width, height, bpp, m_unpackAlignment))
        return setError(INVALID_OPERATION);
    data.resize(int(rowBytes(width, bpp, m_unpackAlignment) * height));
    uploadTexture(target, level, format, xoffset, yoffset, width, height, format, type, data,
                  int(rowBytes(width, bpp, m_unpackAlignment)), true);
}

void CanvasContext::compressedTexImage2D(int, int, int, int, int, int, const QJSValue &)
{
    // No compressed format is offered (no extension), so every format is unknown.
    setError(INVALID_ENUM);
}

void CanvasContext::copyTexImage2D(int target, int level, int internalformat, int x, int y,
                                   int width, int height, int border)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, true))
        return;
    if (!isOneOf(internalformat, { ALPHA, RGB, RGBA, LUMINANCE, LUMINANCE_ALPHA }))
        return setError(INVALID_ENUM);
    if (level < 0 || width < 0 || height < 0 || border != 0)
        return setError(INVALID_VALUE);
    if (makeCurrent())
        m_gl->glCopyTexImage2D(GLenum(target), level, GLenum(internalformat), x, y, width, height,
                               0);
}

void CanvasContext::generateMipmap(int target)
{
    CanvasObject *texture = nullptr;
    if (!checkTextureTarget(target, &texture, false))
        return;
    if (makeCurrent())
        m_gl->glGenerateMipmap(GLenum(target));
}

// ---- Framebuffers ------------------------------------------------------------------------

QObject *CanvasContext::createFramebuffer()
{
    if (!makeCurrent())
        return nullptr;
    GLuint name = 0;
    m_gl->glGenFramebuffers(1, &name);
    auto *framebuffer = new CanvasObject(CanvasObject::Framebuffer, name, this);
    QQmlEngine::setObjectOwnership(framebuffer, QQmlEngine::CppOwnership);
    return framebuffer;
}

void CanvasContext::deleteFramebuffer(QObject *object)
{
    bool ok = false;
    CanvasObject *framebuffer = checked(object, CanvasObject::Framebuffer, &ok);
    if (!framebuffer || !makeCurrent())
        return;
    GLuint name = framebuffer->glName();
    m_gl->glDeleteFramebuffers(1, &name);
    framebuffer->markDeleted();
    if (m_framebuffer == framebuffer) {
        m_framebuffer = nullptr;
        bindDrawingBufferIfDefault();
    }
}

bool CanvasContext::isFramebuffer(QObject *object)
{
    auto *framebuffer = qobject_cast<CanvasObject *>(object);
    return framebuffer && framebuffer->context() == this &&
        framebuffer->kind() == CanvasObject::Framebuffer && !framebuffer->isDeleted();
}

void CanvasContext::bindFramebuffer(int target, QObject *object)
{
    if (target != FRAMEBUFFER)
        return setError(INVALID_ENUM);
    bool ok = false;
    CanvasObject *framebuffer = checked(object, CanvasObject::Framebuffer, &ok);
    if (!ok || !makeCurrent())
        return;
    m_framebuffer = framebuffer;
    // The script's null is the canvas's drawing buffer.
    m_gl->glBindFramebuffer(GL_FRAMEBUFFER,
                            framebuffer ? framebuffer->glName() : m_canvas->drawingBufferHandle());
}

void CanvasContext::framebufferTexture2D(int target, int attachment, int textarget, QObject *object,
                                         int level)
{
    if (target != FRAMEBUFFER ||
        !isOneOf(attachment,
                 { COLOR_ATTACHMENT0, DEPTH_ATTACHMENT, STENCIL_ATTACHMENT,
                   DEPTH_STENCIL_ATTACHMENT }) ||
        !(textarget == TEXTURE_2D ||
          (textarget >= TEXTURE_CUBE_MAP_POSITIVE_X && textarget <= TEXTURE_CUBE_MAP_NEGATIVE_Z)))
        return setError(INVALID_ENUM);
    bool ok = false;
    CanvasObject *texture = checked(object, CanvasObject::Texture, &ok);
    if (!ok)
        return;
    if (level != 0)
        return setError(INVALID_VALUE);
    if (!m_framebuffer || !makeCurrent())
        return setError(INVALID_OPERATION);
    const GLuint name = texture ? texture->glName() : 0;
    if (attachment == DEPTH_STENCIL_ATTACHMENT) {
        m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GLenum(textarget), name,
                                     0);
        m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GLenum(textarget), name,
                                     0);
    } else {
        m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GLenum(attachment), GLenum(textarget), name,
                                     0);
    }
}

void CanvasContext::framebufferRenderbuffer(int target, int attachment, int renderbuffertarget,
                                            QObject *object)
{
    if (target != FRAMEBUFFER || renderbuffertarget != RENDERBUFFER ||
        !isOneOf(
            attachment,
            { COLOR_ATTACHMENT0, DEPTH_ATTACHMENT, STENCIL_ATTACHMENT, DEPTH_STENCIL_ATTACHMENT }))
        return setError(INVALID_ENUM);
    bool ok = false;
    CanvasObject *renderbuffer = checked(object, CanvasObject::Renderbuffer, &ok);
    if (!ok)
        return;
    if (!m_framebuffer || !makeCurrent())
        return setError(INVALID_OPERATION);
    const GLuint name = renderbuffer ? renderbuffer->glName() : 0;
    if (attachment == DEPTH_STENCIL_ATTACHMENT) {
        m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, name);
        m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                        name);
    } else {
        m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GLenum(attachment), GL_RENDERBUFFER, name);
    }
}

int CanvasContext::checkFramebufferStatus(int target)
{
    if (target != FRAMEBUFFER) {
        setError(INVALID_ENUM);
        return 0;
    }
    if (!makeCurrent())
        return FRAMEBUFFER_UNSUPPORTED;
    return int(m_gl->glCheckFramebufferStatus(GL_FRAMEBUFFER));
}

QObject *CanvasContext::createRenderbuffer()
{
    if (!makeCurrent())
        return nullptr;
    GLuint name = 0;
    m_gl->glGenRenderbuffers(1, &name);
    auto *renderbuffer = new CanvasObject(CanvasObject::Renderbuffer, name, this);
    QQmlEngine::setObjectOwnership(renderbuffer, QQmlEngine::CppOwnership);
    return renderbuffer;
}

void CanvasContext::deleteRenderbuffer(QObject *object)
{
    bool ok = false;
    CanvasObject *renderbuffer = checked(object, CanvasObject::Renderbuffer, &ok);
    if (!renderbuffer || !makeCurrent())
        return;
    GLuint name = renderbuffer->glName();
    m_gl->glDeleteRenderbuffers(1, &name);
    renderbuffer->markDeleted();
    if (m_renderbuffer == renderbuffer)
        m_renderbuffer = nullptr;
}

bool CanvasContext::isRenderbuffer(QObject *object)
{
    auto *renderbuffer = qobject_cast<CanvasObject *>(object);
    return renderbuffer && renderbuffer->context() == this &&
        renderbuffer->kind() == CanvasObject::Renderbuffer && !renderbuffer->isDeleted();
}

void CanvasContext::bindRenderbuffer(int target, QObject *object)
{
    if (target != RENDERBUFFER)
        return setError(INVALID_ENUM);
    bool ok = false;
    CanvasObject *renderbuffer = checked(object, CanvasObject::Renderbuffer, &ok);
    if (!ok || !makeCurrent())
        return;
    m_renderbuffer = renderbuffer;
    m_gl->glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer ? renderbuffer->glName() : 0);
}

void CanvasContext::renderbufferStorage(int target, int internalformat, int width, int height)
{
    if (target != RENDERBUFFER)
        return setError(INVALID_ENUM);
    GLenum format = GLenum(internalformat);
    switch (internalformat) {
    case 0x8056: // RGBA4
    case 0x8057: // RGB5_A1
    case 0x81A5: // DEPTH_COMPONENT16
    case 0x8D48: // STENCIL_INDEX8
        break;
    case 0x8D62: // RGB565: desktop drivers may lack it; RGB8 stores the same colours.
        format = GL_RGB8;
        break;
    case DEPTH_STENCIL:
        format = GL_DEPTH24_STENCIL8_VALUE;
        break;
    default:
        return setError(INVALID_ENUM);
    }
    if (width < 0 || height < 0 || width > 16384 || height > 16384)
        return setError(INVALID_VALUE);
    if (!m_renderbuffer)
        return setError(INVALID_OPERATION);
    if (makeCurrent())
        m_gl->glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

void CanvasContext::readPixels(int x, int y, int width, int height, int format, int type,
                               const QJSValue &pixels)
{
    if (format != RGBA || type != UNSIGNED_BYTE) {
        setError(pixelSize(format, type) < 0 ? INVALID_ENUM : INVALID_OPERATION);
        return;
    }
    if (width < 0 || height < 0)
        return setError(INVALID_VALUE);
    if (!pixels.isObject() ||
        pixels.property(QStringLiteral("constructor"))
                .property(QStringLiteral("name"))
                .toString() != QLatin1String("Uint8Array"))
        return setError(INVALID_OPERATION);
    const qint64 needed = imageBytes(width, height, 4, m_packAlignment);
    if (pixels.property(QStringLiteral("length")).toNumber() < double(needed))
        return setError(INVALID_OPERATION);
    if (width == 0 || height == 0 || !makeCurrent())
        return;
    QByteArray data(int(rowBytes(width, 4, m_packAlignment) * height), '\0');
    m_gl->glPixelStorei(GL_PACK_ALIGNMENT, m_packAlignment);
    m_gl->glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
    QJSValue target = pixels;
    for (qint64 i = 0; i < needed; ++i)
        target.setProperty(quint32(i), int(uchar(data.at(int(i)))));
}

// ---- Queries -----------------------------------------------------------------------------

int CanvasContext::getError()
{
    if (m_lost)
        return NO_ERROR;
    if (m_error != NO_ERROR) {
        const int error = m_error;
        m_error = NO_ERROR;
        return error;
    }
    if (!makeCurrent())
        return NO_ERROR;
    return int(m_gl->glGetError());
}

QJSValue CanvasContext::getParameter(int pname)
{
    QJSEngine *engine = qjsEngine(this);
    if (!engine || !makeCurrent())
        return QJSValue(QJSValue::NullValue);
    auto intList = [engine](const QVector<GLint> &values) {
        QJSValue array = engine->newArray(uint(values.size()));
        for (int i = 0; i < values.size(); ++i)
            array.setProperty(quint32(i), values.at(i));
        return array;
    };
    GLint value = 0;
    switch (pname) {
    case 0x1F00: // VENDOR
        return QJSValue(QStringLiteral("Zekra"));
    case 0x1F01: // RENDERER
        return QJSValue(QStringLiteral("Zekra Canvas3D"));
    case 0x1F02: // VERSION
        return QJSValue(QStringLiteral("WebGL 1.0"));
    case 0x8B8C: // SHADING_LANGUAGE_VERSION
        return QJSValue(QStringLiteral("WebGL GLSL ES 1.0"));
    case 0x86A3: // COMPRESSED_TEXTURE_FORMATS
        return engine->newArray(0);
    case 0x8DFB: // MAX_VERTEX_UNIFORM_VECTORS
        m_gl->glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS_VALUE, &value);
        return QJSValue(int(value / 4));
    case 0x8DFD: // MAX_FRAGMENT_UNIFORM_VECTORS
        m_gl->glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS_VALUE, &value);
        return QJSValue(int(value / 4));
    case 0x8DFC: // MAX_VARYING_VECTORS
        m_gl->glGetIntegerv(GL_MAX_VARYING_FLOATS_VALUE, &value);
        return QJSValue(int(value / 4));
    case 0x8869: // MAX_VERTEX_ATTRIBS
        return QJSValue(m_maxVertexAttribs);
    case 0x8B4D: // MAX_COMBINED_TEXTURE_IMAGE_UNITS
        return QJSValue(m_maxTextureUnits);
    case 0x84E0: // ACTIVE_TEXTURE
        return QJSValue(TEXTURE0 + m_activeTexture);
    case 0x0CF5: // UNPACK_ALIGNMENT
        return QJSValue(m_unpackAlignment);
    case 0x0D05: // PACK_ALIGNMENT
        return QJSValue(m_packAlignment);
    case UNPACK_FLIP_Y_WEBGL:
        return QJSValue(m_flipY);
    case UNPACK_PREMULTIPLY_ALPHA_WEBGL:
        return QJSValue(m_premultiply);
    case UNPACK_COLORSPACE_CONVERSION_WEBGL:
        return QJSValue(int(BROWSER_DEFAULT_WEBGL));
    case 0x8B8D: // CURRENT_PROGRAM
        return m_program ? engine->newQObject(m_program.data()) : QJSValue(QJSValue::NullValue);
    case 0x8894: // ARRAY_BUFFER_BINDING
        return m_arrayBuffer ? engine->newQObject(m_arrayBuffer.data())
                             : QJSValue(QJSValue::NullValue);
    case 0x8895: // ELEMENT_ARRAY_BUFFER_BINDING
        return m_elementBuffer ? engine->newQObject(m_elementBuffer.data())
                               : QJSValue(QJSValue::NullValue);
    case 0x8CA6: // FRAMEBUFFER_BINDING
        return m_framebuffer ? engine->newQObject(m_framebuffer.data())
                             : QJSValue(QJSValue::NullValue);
    case 0x8CA7: // RENDERBUFFER_BINDING
        return m_renderbuffer ? engine->newQObject(m_renderbuffer.data())
                              : QJSValue(QJSValue::NullValue);
    case 0x8069: { // TEXTURE_BINDING_2D
        CanvasObject *t = m_textures2D.at(m_activeTexture);
        return t ? engine->newQObject(t) : QJSValue(QJSValue::NullValue);
    }
    case 0x8514: { // TEXTURE_BINDING_CUBE_MAP
        CanvasObject *t = m_texturesCube.at(m_activeTexture);
        return t ? engine->newQObject(t) : QJSValue(QJSValue::NullValue);
    }
    case 0x0BA2: // VIEWPORT
    case 0x0C10: { // SCISSOR_BOX
        QVector<GLint> v(4);
        m_gl->glGetIntegerv(GLenum(pname), v.data());
        return intList(v);
    }
    case 0x0D3A: { // MAX_VIEWPORT_DIMS
        QVector<GLint> v(2);
        m_gl->glGetIntegerv(GLenum(pname), v.data());
        return intList(v);
    }
    case 0x846D: // ALIASED_POINT_SIZE_RANGE
    case 0x846E: // ALIASED_LINE_WIDTH_RANGE
    case 0x0B70: { // DEPTH_RANGE
        GLfloat v[2] = { 0, 0 };
        m_gl->glGetFloatv(GLenum(pname), v);
        QJSValue array = engine->newArray(2);
        array.setProperty(0, double(v[0]));
        array.setProperty(1, double(v[1]));
        return array;
    }
    case 0x0C22: // COLOR_CLEAR_VALUE
    case 0x8005: { // BLEND_COLOR
        GLfloat v[4] = { 0, 0, 0, 0 };
        m_gl->glGetFloatv(GLenum(pname), v);
        QJSValue array = engine->newArray(4);
        for (int i = 0; i < 4; ++i)
            array.setProperty(quint32(i), double(v[i]));
        return array;
    }
    case 0x0B21: // LINE_WIDTH
    case 0x0B73: // DEPTH_CLEAR_VALUE
    case 0x2A00: // POLYGON_OFFSET_UNITS
    case 0x8038: // POLYGON_OFFSET_FACTOR
    case 0x80AA: { // SAMPLE_COVERAGE_VALUE
        GLfloat v = 0;
        m_gl->glGetFloatv(GLenum(pname), &v);
        return QJSValue(double(v));
    }
    case 0x0BE2:
    case 0x0B44:
    case 0x0B71:
    case 0x0BD0:
    case 0x8037:
    case 0x809E:
    case 0x80A0:
    case 0x0C11:
    case 0x0B90: // the capabilities
    case 0x0B72: // DEPTH_WRITEMASK
    case 0x80AB: { // SAMPLE_COVERAGE_INVERT
        GLboolean v = GL_FALSE;
        m_gl->glGetBooleanv(GLenum(pname), &v);
        return QJSValue(v != GL_FALSE);
    }
    case 0x0C23: { // COLOR_WRITEMASK
        GLboolean v[4] = { GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE };
        m_gl->glGetBooleanv(GLenum(pname), v);
        QJSValue array = engine->newArray(4);
        for (int i = 0; i < 4; ++i)
            array.setProperty(quint32(i), v[i] != GL_FALSE);
        return array;
    }
    case 0x0D33: // MAX_TEXTURE_SIZE
    case 0x851C: // MAX_CUBE_MAP_TEXTURE_SIZE
    case 0x84E8: // MAX_RENDERBUFFER_SIZE
    case 0x8B4C: // MAX_VERTEX_TEXTURE_IMAGE_UNITS
    case 0x8872: // MAX_TEXTURE_IMAGE_UNITS
    case 0x0D50: // SUBPIXEL_BITS
    case 0x0D52:
    case 0x0D53:
    case 0x0D54:
    case 0x0D55:
    case 0x0D56:
    case 0x0D57: // the bit depths
    case 0x80A8: // SAMPLE_BUFFERS
    case 0x80A9: // SAMPLES
    case 0x8009: // BLEND_EQUATION_RGB
    case 0x883D: // BLEND_EQUATION_ALPHA
    case 0x80C8:
    case 0x80C9:
    case 0x80CA:
    case 0x80CB: // the blend factors
    case 0x0B45: // CULL_FACE_MODE
    case 0x0B46: // FRONT_FACE
    case 0x0B74: // DEPTH_FUNC
    case 0x0B91: // STENCIL_CLEAR_VALUE
    case 0x0B92:
    case 0x0B93:
    case 0x0B94:
    case 0x0B95:
    case 0x0B96:
    case 0x0B97:
    case 0x0B98: // the front stencil state
    case 0x8800:
    case 0x8801:
    case 0x8802:
    case 0x8803:
    case 0x8CA3:
    case 0x8CA4:
    case 0x8CA5: // the back stencil state
    case 0x8192: // GENERATE_MIPMAP_HINT
        m_gl->glGetIntegerv(GLenum(pname), &value);
        return QJSValue(int(value));
    case 0x8B9A: // IMPLEMENTATION_COLOR_READ_TYPE
        return QJSValue(int(UNSIGNED_BYTE));
    case 0x8B9B: // IMPLEMENTATION_COLOR_READ_FORMAT
        return QJSValue(int(RGBA));
    default:
        setError(INVALID_ENUM);
        return QJSValue(QJSValue::NullValue);
    }
}

QJSValue CanvasContext::getExtension(const QString &)
{
    return QJSValue(QJSValue::NullValue);
}

QVariantList CanvasContext::getSupportedExtensions()
{
    return QVariantList();
}

QVariant CanvasContext::getShaderPrecisionFormat(int shadertype, int precisiontype)
{
    if ((shadertype != VERTEX_SHADER && shadertype != FRAGMENT_SHADER) || precisiontype < 0x8DF0 ||
        precisiontype > 0x8DF5) {
        setError(INVALID_ENUM);
        return QVariant();
    }
    // Desktop drivers compute every precision in 32-bit floats and integers.
    const bool isFloat = precisiontype <= 0x8DF2;
    return QVariantMap { { QStringLiteral("rangeMin"), isFloat ? 127 : 31 },
                         { QStringLiteral("rangeMax"), isFloat ? 127 : 30 },
                         { QStringLiteral("precision"), isFloat ? 23 : 0 } };
}

QVariant CanvasContext::getContextAttributes()
{
    return QVariantMap { { QStringLiteral("alpha"), true },
                         { QStringLiteral("depth"), true },
                         { QStringLiteral("stencil"), true },
                         { QStringLiteral("antialias"), false },
                         { QStringLiteral("premultipliedAlpha"), true },
                         { QStringLiteral("preserveDrawingBuffer"), false } };
}

bool CanvasContext::isContextLost()
{
    return m_lost;
}

#include "moc_CanvasContext.cpp"
