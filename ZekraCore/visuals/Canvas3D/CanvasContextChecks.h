#pragma once

#include <QByteArray>
#include <QJSValue>
#include <QOpenGLFunctions>
#include <QString>
#include <QVector>

#include <initializer_list>

// The WebGL 1.0 enums and argument checks that the sources of CanvasContext share.
namespace webgl {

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

bool isOneOf(int value, std::initializer_list<int> values);
bool isCapability(int cap);
bool isBlendEquation(int mode);
bool isBlendFactor(int factor, bool source);
bool isCompareFunc(int func);
bool isFace(int face);
bool isStencilOp(int op);
bool isDrawMode(int mode);
// Bytes of one vertex attribute component of that type; 0 for a type WebGL 1.0 does not know.
int typeSize(int type);
// Bytes per pixel of a WebGL 1.0 texture format and type; 0 for a combination WebGL 1.0
// refuses (INVALID_OPERATION) and -1 for an unknown enum (INVALID_ENUM).
int pixelSize(int format, int type);
// The bytes of a typed array, DataView or ArrayBuffer (false for anything else), the size of
// its elements and the name of its type.
bool arrayBytes(const QJSValue &value, QByteArray *bytes, int *elementSize, QString *typeName);
// The numbers of a Float32Array or of an array of numbers.
bool readFloats(const QJSValue &value, QVector<float> *out);
// The numbers of an Int32Array or of an array of numbers.
bool readInts(const QJSValue &value, QVector<GLint> *out);
// Bytes one row takes in client memory under an unpack or pack alignment.
qint64 rowBytes(qint64 width, int bytesPerPixel, int alignment);
// The pixel data a texImage2D of that size needs: every row padded but the last.
qint64 imageBytes(qint64 width, qint64 height, int bytesPerPixel, int alignment);

} // namespace webgl
