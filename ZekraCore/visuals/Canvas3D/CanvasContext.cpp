/*
 * Holds the common object checks, the fixed-function state calls and the queries of the WebGL
 * context. A state call tests its arguments first; a refused one records an error through
 * setError() and leaves OpenGL untouched, an accepted one goes to m_gl once makeCurrent() has
 * succeeded. Pixel store settings and object bindings are kept in members, and getParameter()
 * answers them from there. The helpers near the top turn script arguments into live CanvasObjects
 * of this context, which the create, bind and delete calls build on. Losing the context sets
 * m_lost, after which makeCurrent() fails and m_gl is null.
 */
#include "visuals/Canvas3D/CanvasContext.h"

#include "visuals/Canvas3D/Canvas3D.h"
#include "visuals/Canvas3D/CanvasContextChecks.h"
#include "visuals/Canvas3D/CanvasObject.h"

#include <QJSEngine>
#include <QOpenGLContext>
#include <QQmlEngine>

using namespace webgl;

// Without a current context the object still comes into being, but marked lost, and the member
// defaults size the binding tables, so indexing them stays valid.
CanvasContext::CanvasContext(Canvas3D *canvas) : QObject(nullptr), m_canvas(canvas)
{
    if (makeCurrent()) {
        m_gl = QOpenGLContext::currentContext()->functions();
        m_gl->glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &m_maxVertexAttribs);
        m_gl->glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &m_maxTextureUnits);
        // The driver's limits are clamped because they size the tables below and bound the indices
        // scripts may use: a driver reporting 192 texture units gives 32 here, and one reporting 0
        // gives 1.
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

// The canvas is held weakly, so the size falls to 0 once the canvas is destroyed while a script
// still holds this context.
int CanvasContext::drawingBufferWidth() const
{
    return m_canvas ? m_canvas->drawingBufferSize().width() : 0;
}

int CanvasContext::drawingBufferHeight() const
{
    return m_canvas ? m_canvas->drawingBufferSize().height() : 0;
}

// Comes before each use of m_gl. The m_lost test stands first, since after contextLost() m_gl is
// null and a caller that went on would dereference it.
bool CanvasContext::makeCurrent()
{
    return !m_lost && m_canvas && m_canvas->makeGLCurrent();
}

// Keeps the first error until getError() fetches it; later ones are dropped. INVALID_ENUM followed
// by INVALID_VALUE is reported as INVALID_ENUM.
void CanvasContext::setError(int error)
{
    if (m_error == NO_ERROR)
        m_error = error;
}

// An empty m_framebuffer stands for the script's default framebuffer. That is the canvas's own
// drawing buffer, so its handle is bound here rather than 0.
void CanvasContext::bindDrawingBufferIfDefault()
{
    if (!m_framebuffer && makeCurrent())
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_canvas->drawingBufferHandle());
}

// Sets the flag before touching the objects, so makeCurrent() already refuses. The objects stay
// allocated and are only marked, because scripts may still hold references to them; checked() then
// turns them away.
void CanvasContext::contextLost()
{
    m_lost = true;
    const QList<CanvasObject *> objects = findChildren<CanvasObject *>();
    for (CanvasObject *object : objects)
        object->markDeleted();
    m_gl = nullptr;
}

// A null return has two meanings that only ok tells apart: true for a null argument, which many
// calls accept as "nothing", and false for a refused object, whose error is already set. Callers
// that don't care may leave ok out.
CanvasObject *CanvasContext::checked(QObject *object, int kind, bool *ok)
{
    bool ignored = true;
    if (!ok)
        ok = &ignored;
    *ok = true;
    if (!object)
        return nullptr;
    auto *canvasObject = qobject_cast<CanvasObject *>(object);
    // The kind is compared as well as the context, so a texture passed where a buffer is expected
    // is refused although both are CanvasObjects.
    if (!canvasObject || canvasObject->context() != this || canvasObject->kind() != kind ||
        canvasObject->isDeleted()) {
        *ok = false;
        setError(INVALID_OPERATION);
        return nullptr;
    }
    return canvasObject;
}

CanvasObject *CanvasContext::required(QObject *object, int kind)
{
    bool ok = false;
    CanvasObject *canvasObject = checked(object, kind, &ok);
    // Null with ok still true means that the script passed null; a refused object already has its
    // INVALID_OPERATION.
    if (!canvasObject && ok)
        setError(INVALID_VALUE);
    return canvasObject;
}

bool CanvasContext::bindable(QObject *object, int kind, CanvasObject **bound)
{
    bool ok = false;
    *bound = checked(object, kind, &ok);
    // A null object with ok true still counts as bindable, since binding null restores the default
    // binding.
    return ok && makeCurrent();
}

bool CanvasContext::bindTo(int target, int wanted, QObject *object, int kind,
                           QPointer<CanvasObject> &slot)
{
    if (target != wanted) {
        setError(INVALID_ENUM);
        return false;
    }
    CanvasObject *bound = nullptr;
    if (!bindable(object, kind, &bound))
        return false;
    // Written only after the checks have passed, so a refused bind leaves the old binding in
    // place. This records the binding but issues no OpenGL bind itself.
    slot = bound;
    return true;
}

bool CanvasContext::programAndShader(QObject *programObject, QObject *shaderObject,
                                     CanvasObject **program, CanvasObject **shader)
{
    bool ok = false;
    *program = checked(programObject, CanvasObject::Program, &ok);
    if (!ok)
        return false;
    *shader = checked(shaderObject, CanvasObject::Shader, &ok);
    if (!ok)
        return false;
    // checked() lets null through with ok true, so null needs a test of its own here.
    if (!*program || !*shader) {
        setError(INVALID_VALUE);
        return false;
    }
    return true;
}

// A null location gives null with ok still true and no error, so the caller can skip it silently.
// Unlike in checked(), ok must point to a bool here, because it is written without a test.
CanvasObject *CanvasContext::checkedLocation(QObject *location, bool *ok)
{
    CanvasObject *loc = checked(location, CanvasObject::UniformLocation, ok);
    if (!loc)
        return nullptr;
    // A location belongs to one link of one program, which must be the program in use.
    if (!m_program || loc->program != m_program || loc->programLink != m_program->linkCount) {
        *ok = false;
        // Linking again makes older locations stale: one taken when linkCount was 1 is refused
        // once the program's count is 2, even though the program is still in use.
        setError(INVALID_OPERATION);
        return nullptr;
    }
    return loc;
}

// Repeats the conditions of checked() without calling it, because checked() would record an error
// and asking about a foreign or deleted object must not.
CanvasObject *CanvasContext::liveObject(QObject *object, int kind) const
{
    auto *canvasObject = qobject_cast<CanvasObject *>(object);
    return canvasObject && canvasObject->context() == this && canvasObject->kind() == kind &&
            !canvasObject->isDeleted()
        ? canvasObject
        : nullptr;
}

CanvasObject *CanvasContext::newObject(int kind, unsigned int name)
{
    auto *object = new CanvasObject(CanvasObject::Kind(kind), name, this);
    // Explicit C++ ownership keeps the JavaScript garbage collector from destroying an object that
    // the script has dropped but that may still be bound here. The parent given above is also what
    // lets contextLost() find it.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

QObject *CanvasContext::generateObject(int kind,
                                       void (QOpenGLFunctions::*generate)(int, unsigned int *))
{
    // With no current context there is no name to wrap, so the script gets null and no error is
    // recorded.
    if (!makeCurrent())
        return nullptr;
    GLuint name = 0;
    (m_gl->*generate)(1, &name);
    return newObject(kind, name);
}

// Deletes the OpenGL object but keeps the CanvasObject, marked as deleted. Callers can therefore
// compare the returned pointer with their bindings, and a script that uses its old reference again
// is refused by checked().
CanvasObject *CanvasContext::deleteObject(QObject *object, int kind,
                                          void (QOpenGLFunctions::*erase)(int,
                                                                          const unsigned int *))
{
    CanvasObject *canvasObject = deletable(object, kind);
    if (!canvasObject)
        return nullptr;
    const GLuint name = canvasObject->glName();
    (m_gl->*erase)(1, &name);
    canvasObject->markDeleted();
    return canvasObject;
}

bool CanvasContext::deleteBound(QObject *object, int kind,
                                void (QOpenGLFunctions::*erase)(int, const unsigned int *),
                                QPointer<CanvasObject> &bound)
{
    CanvasObject *deleted = deleteObject(object, kind, erase);
    if (!deleted || bound != deleted)
        return false;
    // The slot has to be cleared by hand: a QPointer empties itself only when its QObject is
    // destroyed, and the deleted object is merely marked.
    bound = nullptr;
    return true;
}

// A null argument ends here without an error, so deleting null does nothing.
CanvasObject *CanvasContext::deletable(QObject *object, int kind)
{
    CanvasObject *canvasObject = checked(object, kind);
    return canvasObject && makeCurrent() ? canvasObject : nullptr;
}

// ---- State -------------------------------------------------------------------------------

void CanvasContext::activeTexture(int texture)
{
    // With 8 units, TEXTURE0 to TEXTURE0 + 7 pass and TEXTURE0 + 8 is refused. The bound matters
    // beyond OpenGL, because the unit indexes the texture binding tables.
    if (texture < TEXTURE0 || texture >= TEXTURE0 + m_maxTextureUnits)
        return setError(INVALID_ENUM);
    if (!makeCurrent())
        return;
    // Stored as an index from 0 and only once the context is current, so that it stays in step
    // with the unit OpenGL has selected.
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
    // The flag tells the check which side a factor is for, true for source and false for
    // destination.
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
    // One bit outside the accepted three refuses the whole mask: 0x4100 passes, 0x4001 does not. A
    // mask of 0 passes and clears nothing.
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
    // Out of range depths are clamped rather than refused, so 1.5 clears to 1.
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
    // The order is tested on the values as given, before clamping. Equal values pass, and 0.2 with
    // 3 becomes the range 0.2 to 1.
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
    // A context that can't be made current answers false without recording an error.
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
    // Written as a negation so that NaN is refused too; width <= 0 would let it through.
    if (!(width > 0))
        return setError(INVALID_VALUE);
    if (makeCurrent())
        m_gl->glLineWidth(GLfloat(width));
}

// These settings stay in the context and are not passed to OpenGL, so no current context is needed
// and setting them works even after a loss. getParameter() reads the same members back.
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
        // Both accepted values are checked but not stored, as no member holds this setting.
        if (param != 0 && param != BROWSER_DEFAULT_WEBGL)
            setError(INVALID_ENUM);
        return;
    case UNPACK_ALIGNMENT:
    case PACK_ALIGNMENT:
        // The one check serves both alignments; pname then picks which member takes the value.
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
    // Only the size may not be negative; x and y may, which places the box partly outside the
    // buffer.
    if (width < 0 || height < 0)
        return setError(INVALID_VALUE);
    if (makeCurrent())
        m_gl->glScissor(x, y, width, height);
}

void CanvasContext::stencilFunc(int func, int ref, int mask)
{
    if (!isCompareFunc(func))
        return setError(INVALID_ENUM);
    // The cast keeps the bit pattern, so a mask of -1 becomes 0xFFFFFFFF with all bits set.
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
    // The face and the three operations are checked together before the call, so one bad argument
    // leaves the stencil state of both faces unchanged.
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

// ---- Queries -----------------------------------------------------------------------------

int CanvasContext::getError()
{
    // Once lost, the context reports no error, even if one was recorded before.
    if (m_lost)
        return NO_ERROR;
    // Errors found by the checks here come before the driver's. Each call hands out one and clears
    // it, so a driver error waits for a later call.
    if (m_error != NO_ERROR) {
        const int error = m_error;
        m_error = NO_ERROR;
        return error;
    }
    if (!makeCurrent())
        return NO_ERROR;
    return int(m_gl->glGetError());
}

// Answers come from three places: constants and members for what this context decides or tracks,
// script objects for bindings, and the driver for the rest. Null without an error means that no
// JavaScript engine is attached to this object or the context can't be made current.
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
    // Fixed strings stand in for the driver's own, so scripts see the same names on each machine.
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
    // The driver counts single components while WebGL counts vectors of four, so 4096 components
    // are reported as 1024. The two limits below are converted the same way.
    case 0x8DFB: // MAX_VERTEX_UNIFORM_VECTORS
        m_gl->glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS_VALUE, &value);
        return QJSValue(int(value / 4));
    case 0x8DFD: // MAX_FRAGMENT_UNIFORM_VECTORS
        m_gl->glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS_VALUE, &value);
        return QJSValue(int(value / 4));
    case 0x8DFC: // MAX_VARYING_VECTORS
        m_gl->glGetIntegerv(GL_MAX_VARYING_FLOATS_VALUE, &value);
        return QJSValue(int(value / 4));
    // Reports the clamped limit rather than the driver's, so that it agrees with the size of the
    // attribute table; the texture unit limit below does the same for its tables.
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
    // Bindings are answered with the script object itself, which OpenGL can't supply since it
    // knows just a number. An empty pointer, for nothing bound or a destroyed object, gives null.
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
        // The answer depends on the active unit. The index is in range because activeTexture()
        // refuses units beyond the tables.
        CanvasObject *t = m_textures2D.at(m_activeTexture);
        return t ? engine->newQObject(t) : QJSValue(QJSValue::NullValue);
    }
    case 0x8514: { // TEXTURE_BINDING_CUBE_MAP
        CanvasObject *t = m_texturesCube.at(m_activeTexture);
        return t ? engine->newQObject(t) : QJSValue(QJSValue::NullValue);
    }
    case 0x0BA2: // VIEWPORT
    case 0x0C10: { // SCISSOR_BOX
        // The vector has its full length before the call, because OpenGL writes four values
        // through the bare pointer.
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
        // The comparison makes a JavaScript boolean; the raw GLboolean would reach the script as a
        // number.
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
        // pname goes to the driver unchanged, so a name belongs in this group only if its answer
        // is a single integer. One that returns more would write past value.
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

// Null for any name, which matches the empty list from getSupportedExtensions().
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
    // Ranges are powers of two: a 32-bit float reaches about 2^127 and has 23 stored mantissa
    // bits. A 32-bit integer goes from -2^31 to 2^31 - 1, whose whole power is 30, and has
    // precision 0.
    return QVariantMap { { QStringLiteral("rangeMin"), isFloat ? 127 : 31 },
                         { QStringLiteral("rangeMax"), isFloat ? 127 : 30 },
                         { QStringLiteral("precision"), isFloat ? 23 : 0 } };
}

// A fixed description that needs neither a current context nor the canvas, so it can be asked for
// after a loss too.
QVariant CanvasContext::getContextAttributes()
{
    return QVariantMap { { QStringLiteral("alpha"), true },
                         { QStringLiteral("depth"), true },
                         { QStringLiteral("stencil"), true },
                         { QStringLiteral("antialias"), false },
                         { QStringLiteral("premultipliedAlpha"), true },
                         { QStringLiteral("preserveDrawingBuffer"), false } };
}

// Reads the flag alone and doesn't try the context; a makeCurrent() that fails in a later call
// does not by itself set it.
bool CanvasContext::isContextLost()
{
    return m_lost;
}

#include "moc_CanvasContext.cpp"
