#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>

class Canvas3D;
class CanvasObject;
class QOpenGLFunctions;

// The WebGL 1.0 rendering context of a Canvas3D: the calls and constants that scripts (three.js
// revision 71 among them) use, run on the canvas's own OpenGL context on the GUI thread, so
// every call that answers (create, get, check, getError) answers at once.
//
// Before anything reaches OpenGL the context checks what WebGL 1.0 requires: an unknown enum,
// a typed array too short for an upload, a draw that would read past the bound buffers, a
// deleted object or an object of another context sets the WebGL error and does nothing. A
// faulty script therefore cannot make OpenGL read outside a buffer. Extensions are not
// offered: getExtension answers null, as a browser without them does.
//
// Scripts see a JavaScript object whose prototype is this object: the object carries the
// WebGL constants as properties (Canvas3D::getContext builds it with constantsObject()).
class ZEKRACORE_EXPORT CanvasContext : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *canvas READ canvasObject CONSTANT)
    Q_PROPERTY(int drawingBufferWidth READ drawingBufferWidth)
    Q_PROPERTY(int drawingBufferHeight READ drawingBufferHeight)

public:
    explicit CanvasContext(Canvas3D *canvas);
    ~CanvasContext() override;

    QObject *canvasObject() const;
    int drawingBufferWidth() const;
    int drawingBufferHeight() const;

    // A script object holding the WebGL constants, with this context as its prototype.
    QJSValue constantsObject(QJSEngine *engine);
    // The value of a WebGL constant by name, -1 when there is none.
    static int constantValue(const QString &name);

    // Binds the canvas's drawing buffer when the script has no framebuffer of its own bound;
    // the canvas calls it before each frame and after it replaced the drawing buffer.
    void bindDrawingBufferIfDefault();
    // The OpenGL context is going away: every object of this context counts as deleted.
    void contextLost();

    // State.
    Q_INVOKABLE void activeTexture(int texture);
    Q_INVOKABLE void blendColor(double r, double g, double b, double a);
    Q_INVOKABLE void blendEquation(int mode);
    Q_INVOKABLE void blendEquationSeparate(int modeRGB, int modeAlpha);
    Q_INVOKABLE void blendFunc(int sfactor, int dfactor);
    Q_INVOKABLE void blendFuncSeparate(int srcRGB, int dstRGB, int srcAlpha, int dstAlpha);
    Q_INVOKABLE void clear(int mask);
    Q_INVOKABLE void clearColor(double r, double g, double b, double a);
    Q_INVOKABLE void clearDepth(double depth);
    Q_INVOKABLE void clearStencil(int s);
    Q_INVOKABLE void colorMask(bool r, bool g, bool b, bool a);
    Q_INVOKABLE void cullFace(int mode);
    Q_INVOKABLE void depthFunc(int func);
    Q_INVOKABLE void depthMask(bool flag);
    Q_INVOKABLE void depthRange(double zNear, double zFar);
    Q_INVOKABLE void disable(int cap);
    Q_INVOKABLE void enable(int cap);
    Q_INVOKABLE bool isEnabled(int cap);
    Q_INVOKABLE void frontFace(int mode);
    Q_INVOKABLE void hint(int target, int mode);
    Q_INVOKABLE void lineWidth(double width);
    Q_INVOKABLE void pixelStorei(int pname, int param);
    Q_INVOKABLE void polygonOffset(double factor, double units);
    Q_INVOKABLE void sampleCoverage(double value, bool invert);
    Q_INVOKABLE void scissor(int x, int y, int width, int height);
    Q_INVOKABLE void stencilFunc(int func, int ref, int mask);
    Q_INVOKABLE void stencilFuncSeparate(int face, int func, int ref, int mask);
    Q_INVOKABLE void stencilMask(int mask);
    Q_INVOKABLE void stencilMaskSeparate(int face, int mask);
    Q_INVOKABLE void stencilOp(int fail, int zfail, int zpass);
    Q_INVOKABLE void stencilOpSeparate(int face, int fail, int zfail, int zpass);
    Q_INVOKABLE void viewport(int x, int y, int width, int height);
    Q_INVOKABLE void flush();
    Q_INVOKABLE void finish();

    // Buffers.
    Q_INVOKABLE QObject *createBuffer();
    Q_INVOKABLE void deleteBuffer(QObject *buffer);
    Q_INVOKABLE bool isBuffer(QObject *buffer);
    Q_INVOKABLE void bindBuffer(int target, QObject *buffer);
    Q_INVOKABLE void bufferData(int target, const QJSValue &sizeOrData, int usage);
    Q_INVOKABLE void bufferSubData(int target, double offset, const QJSValue &data);

    // Shaders and programs.
    Q_INVOKABLE QObject *createShader(int type);
    Q_INVOKABLE void deleteShader(QObject *shader);
    Q_INVOKABLE bool isShader(QObject *shader);
    Q_INVOKABLE void shaderSource(QObject *shader, const QString &source);
    Q_INVOKABLE QString getShaderSource(QObject *shader);
    Q_INVOKABLE void compileShader(QObject *shader);
    Q_INVOKABLE QVariant getShaderParameter(QObject *shader, int pname);
    Q_INVOKABLE QJSValue getShaderInfoLog(QObject *shader);
    Q_INVOKABLE QObject *createProgram();
    Q_INVOKABLE void deleteProgram(QObject *program);
    Q_INVOKABLE bool isProgram(QObject *program);
    Q_INVOKABLE void attachShader(QObject *program, QObject *shader);
    Q_INVOKABLE void detachShader(QObject *program, QObject *shader);
    Q_INVOKABLE QVariantList getAttachedShaders(QObject *program);
    Q_INVOKABLE void bindAttribLocation(QObject *program, int index, const QString &name);
    Q_INVOKABLE void linkProgram(QObject *program);
    Q_INVOKABLE void validateProgram(QObject *program);
    Q_INVOKABLE QVariant getProgramParameter(QObject *program, int pname);
    Q_INVOKABLE QJSValue getProgramInfoLog(QObject *program);
    Q_INVOKABLE void useProgram(QObject *program);
    Q_INVOKABLE int getAttribLocation(QObject *program, const QString &name);
    Q_INVOKABLE QObject *getUniformLocation(QObject *program, const QString &name);
    Q_INVOKABLE QVariant getActiveAttrib(QObject *program, int index);
    Q_INVOKABLE QVariant getActiveUniform(QObject *program, int index);

    // Uniforms.
    Q_INVOKABLE void uniform1f(QObject *location, double x);
    Q_INVOKABLE void uniform2f(QObject *location, double x, double y);
    Q_INVOKABLE void uniform3f(QObject *location, double x, double y, double z);
    Q_INVOKABLE void uniform4f(QObject *location, double x, double y, double z, double w);
    Q_INVOKABLE void uniform1i(QObject *location, int x);
    Q_INVOKABLE void uniform2i(QObject *location, int x, int y);
    Q_INVOKABLE void uniform3i(QObject *location, int x, int y, int z);
    Q_INVOKABLE void uniform4i(QObject *location, int x, int y, int z, int w);
    Q_INVOKABLE void uniform1fv(QObject *location, const QJSValue &values);
    Q_INVOKABLE void uniform2fv(QObject *location, const QJSValue &values);
    Q_INVOKABLE void uniform3fv(QObject *location, const QJSValue &values);
    Q_INVOKABLE void uniform4fv(QObject *location, const QJSValue &values);
    Q_INVOKABLE void uniform1iv(QObject *location, const QJSValue &values);
    Q_INVOKABLE void uniform2iv(QObject *location, const QJSValue &values);
    Q_INVOKABLE void uniform3iv(QObject *location, const QJSValue &values);
    Q_INVOKABLE void uniform4iv(QObject *location, const QJSValue &values);
    Q_INVOKABLE void uniformMatrix2fv(QObject *location, bool transpose, const QJSValue &values);
    Q_INVOKABLE void uniformMatrix3fv(QObject *location, bool transpose, const QJSValue &values);
    Q_INVOKABLE void uniformMatrix4fv(QObject *location, bool transpose, const QJSValue &values);

    // Vertex attributes and drawing.
    Q_INVOKABLE void enableVertexAttribArray(int index);
    Q_INVOKABLE void disableVertexAttribArray(int index);
    Q_INVOKABLE void vertexAttribPointer(int index, int size, int type, bool normalized, int stride,
                                         double offset);
    Q_INVOKABLE void vertexAttrib1f(int index, double x);
    Q_INVOKABLE void vertexAttrib2f(int index, double x, double y);
    Q_INVOKABLE void vertexAttrib3f(int index, double x, double y, double z);
    Q_INVOKABLE void vertexAttrib4f(int index, double x, double y, double z, double w);
    Q_INVOKABLE void vertexAttrib1fv(int index, const QJSValue &values);
    Q_INVOKABLE void vertexAttrib2fv(int index, const QJSValue &values);
    Q_INVOKABLE void vertexAttrib3fv(int index, const QJSValue &values);
    Q_INVOKABLE void vertexAttrib4fv(int index, const QJSValue &values);
    Q_INVOKABLE void drawArrays(int mode, int first, int count);
    Q_INVOKABLE void drawElements(int mode, int count, int type, double offset);

    // Textures.
    Q_INVOKABLE QObject *createTexture();
    Q_INVOKABLE void deleteTexture(QObject *texture);
    Q_INVOKABLE bool isTexture(QObject *texture);
    Q_INVOKABLE void bindTexture(int target, QObject *texture);
    Q_INVOKABLE void texParameteri(int target, int pname, int param);
    Q_INVOKABLE void texParameterf(int target, int pname, double param);
    // From a TextureImage.
    Q_INVOKABLE void texImage2D(int target, int level, int internalformat, int format, int type,
                                const QJSValue &image);
    // From a typed array, or zeros for null.
    Q_INVOKABLE void texImage2D(int target, int level, int internalformat, int width, int height,
                                int border, int format, int type, const QJSValue &pixels);
    Q_INVOKABLE void texSubImage2D(int target, int level, int xoffset, int yoffset, int format,
                                   int type, const QJSValue &image);
    Q_INVOKABLE void texSubImage2D(int target, int level, int xoffset, int yoffset, int width,
                                   int height, int format, int type, const QJSValue &pixels);
    Q_INVOKABLE void compressedTexImage2D(int target, int level, int internalformat, int width,
                                          int height, int border, const QJSValue &data);
    Q_INVOKABLE void copyTexImage2D(int target, int level, int internalformat, int x, int y,
                                    int width, int height, int border);
    Q_INVOKABLE void generateMipmap(int target);

    // Framebuffers and renderbuffers.
    Q_INVOKABLE QObject *createFramebuffer();
    Q_INVOKABLE void deleteFramebuffer(QObject *framebuffer);
    Q_INVOKABLE bool isFramebuffer(QObject *framebuffer);
    Q_INVOKABLE void bindFramebuffer(int target, QObject *framebuffer);
    Q_INVOKABLE void framebufferTexture2D(int target, int attachment, int textarget,
                                          QObject *texture, int level);
    Q_INVOKABLE void framebufferRenderbuffer(int target, int attachment, int renderbuffertarget,
                                             QObject *renderbuffer);
    Q_INVOKABLE int checkFramebufferStatus(int target);
    Q_INVOKABLE QObject *createRenderbuffer();
    Q_INVOKABLE void deleteRenderbuffer(QObject *renderbuffer);
    Q_INVOKABLE bool isRenderbuffer(QObject *renderbuffer);
    Q_INVOKABLE void bindRenderbuffer(int target, QObject *renderbuffer);
    Q_INVOKABLE void renderbufferStorage(int target, int internalformat, int width, int height);
    // Only RGBA with UNSIGNED_BYTE into a Uint8Array, as WebGL always allows.
    Q_INVOKABLE void readPixels(int x, int y, int width, int height, int format, int type,
                                const QJSValue &pixels);

    // Queries.
    Q_INVOKABLE int getError();
    Q_INVOKABLE QJSValue getParameter(int pname);
    Q_INVOKABLE QJSValue getExtension(const QString &name);
    Q_INVOKABLE QVariantList getSupportedExtensions();
    Q_INVOKABLE QVariant getShaderPrecisionFormat(int shadertype, int precisiontype);
    Q_INVOKABLE QVariant getContextAttributes();
    Q_INVOKABLE bool isContextLost();

private:
    struct VertexAttrib
    {
        bool enabled = false;
        QPointer<CanvasObject> buffer;
        int size = 4;
        int type = 0x1406;
        int stride = 0;
        qint64 offset = 0;
    };

    bool makeCurrent();
    void setError(int error);
    // The object as one of this context's objects of that kind: null for a null argument
    // (ok true); null with INVALID_OPERATION (ok false) for another context's, a deleted
    // or a foreign object.
    CanvasObject *checked(QObject *object, int kind, bool *ok = nullptr);
    // The object as checked() finds it, with INVALID_VALUE for a null argument: null when the
    // call has nothing to work on.
    CanvasObject *required(QObject *object, int kind);
    // The object a bind call binds (null for the default binding): false when the argument
    // is a foreign or deleted object (INVALID_OPERATION) or the context cannot be made current.
    bool bindable(QObject *object, int kind, CanvasObject **bound);
    // The common part of the framebuffer and renderbuffer bind calls: false with INVALID_ENUM
    // when target is not wanted, false as bindable() says; otherwise the object (null for the
    // default binding) is stored in slot.
    bool bindTo(int target, int wanted, QObject *object, int kind, QPointer<CanvasObject> &slot);
    // The OpenGL name a framebuffer attach call attaches (0 for a null argument, which
    // detaches): false, with the error, when the argument is a foreign or deleted object
    // (INVALID_OPERATION), valueOk is false (INVALID_VALUE), or no framebuffer is bound or the
    // context cannot be made current (INVALID_OPERATION), in that order.
    bool attachable(QObject *object, int kind, bool valueOk, unsigned int *name);
    // The program and shader an attach or detach call names: false, with the error of the
    // first bad argument, unless both are this context's live objects.
    bool programAndShader(QObject *programObject, QObject *shaderObject, CanvasObject **program,
                          CanvasObject **shader);
    CanvasObject *checkedLocation(QObject *location, bool *ok);
    // One of this context's live objects of that kind, else null (no error: the is* calls).
    CanvasObject *liveObject(QObject *object, int kind) const;
    // A new script object for an OpenGL name, owned by this context.
    CanvasObject *newObject(int kind, unsigned int name);
    // A new buffer, texture, framebuffer or renderbuffer, named by that glGen* call.
    QObject *generateObject(int kind, void (QOpenGLFunctions::*generate)(int, unsigned int *));
    // Deletes that object with that glDelete* call; the deleted object, or null when there was
    // nothing to delete.
    CanvasObject *deleteObject(QObject *object, int kind,
                               void (QOpenGLFunctions::*erase)(int, const unsigned int *));
    // Deletes that object as deleteObject() does; when it is the one bound in bound, clears
    // that binding and answers true.
    bool deleteBound(QObject *object, int kind,
                     void (QOpenGLFunctions::*erase)(int, const unsigned int *),
                     QPointer<CanvasObject> &bound);
    // The object a delete* call deletes: null when there is nothing to delete.
    CanvasObject *deletable(QObject *object, int kind);
    // The location a uniform*v call sets: checks the location, then the values with valuesOk
    // (INVALID_VALUE when they fail); null when nothing is to be set.
    template <typename ValuesOk> CanvasObject *uniformTarget(QObject *location, ValuesOk valuesOk);
    bool checkTextureTarget(int target, CanvasObject **texture, bool faceTarget);
    // The bytes per pixel of a typed array's pixels in format and type uploaded to the texture
    // bound at target (2D or a cube face): 0 for a pair WebGL refuses; -1 with the error set
    // when checkTextureTarget() refuses the target or the pair is unknown (INVALID_ENUM).
    int uploadPixelSize(int target, int format, int type);
    bool uploadTexture(int target, int level, int internalformat, int xoffset, int yoffset,
                       int width, int height, int format, int type, const QByteArray &data,
                       int rowBytes, bool subImage);
    bool checkDraw(qint64 vertexCount);
    void uniformFloats(QObject *location, const QJSValue &values, int components);
    void uniformInts(QObject *location, const QJSValue &values, int components);
    void uniformMatrix(QObject *location, bool transpose, const QJSValue &values, int n);
    // INVALID_VALUE for an index that names no vertex attribute; else whether the context
    // could be made current.
    bool attribReady(int index);
    void vertexAttribValues(int index, const QJSValue &values, int components);

    QPointer<Canvas3D> m_canvas;
    QOpenGLFunctions *m_gl = nullptr;
    bool m_lost = false;
    int m_error = 0;
    int m_maxVertexAttribs = 16;
    int m_maxTextureUnits = 8;
    int m_activeTexture = 0;
    bool m_flipY = false;
    bool m_premultiply = false;
    int m_unpackAlignment = 4;
    int m_packAlignment = 4;
    QPointer<CanvasObject> m_arrayBuffer;
    QPointer<CanvasObject> m_elementBuffer;
    QPointer<CanvasObject> m_program;
    QPointer<CanvasObject> m_framebuffer;
    QPointer<CanvasObject> m_renderbuffer;
    QVector<QPointer<CanvasObject>> m_textures2D;
    QVector<QPointer<CanvasObject>> m_texturesCube;
    QVector<VertexAttrib> m_attribs;
};
