/*
 * Builds programs from a script's shaders and sets their uniforms. The usual path is to create a
 * shader, give it source, compile and attach it, link the program, make it current with useProgram
 * and then set uniforms through location objects. Linking is the turning point: it renews the
 * linked flag, the link count, the cached uniform locations and the set of active attributes,
 * which later calls and the draw check read. Object arguments go through lookup helpers first, and
 * the driver is called only once the context is current.
 */
#include "visuals/Canvas3D/CanvasContext.h"

#include "visuals/Canvas3D/CanvasContextChecks.h"
#include "visuals/Canvas3D/CanvasObject.h"

#include <QQmlEngine>

using namespace webgl;

namespace {

// The info log of a shader or program, read with the matching pair of OpenGL calls.
QJSValue infoLog(QOpenGLFunctions *gl, GLuint name,
                 void (QOpenGLFunctions::*getiv)(GLuint, GLenum, GLint *),
                 void (QOpenGLFunctions::*getLog)(GLuint, GLsizei, GLsizei *, char *))
{
    GLint length = 0;
    (gl->*getiv)(name, GL_INFO_LOG_LENGTH, &length);
    // At least one byte is allocated, so the driver gets a valid buffer even when it reports a
    // length of 0.
    QByteArray log(qMax(length, 1), '\0');
    GLsizei written = 0;
    (gl->*getLog)(name, log.size(), &written, log.data());
    // The reported length includes the terminating zero but written does not, so the string is cut
    // at written. The bounds keep a strange value from reaching outside the buffer.
    return QJSValue(QString::fromUtf8(log.constData(), qBound(0, written, log.size())));
}

// Name, size and type of a program's active attribute or uniform; inRange false (and no
// value) for an index past the count.
QVariant activeVariable(QOpenGLFunctions *gl, GLuint program, GLenum countName,
                        void (QOpenGLFunctions::*getActive)(GLuint, GLuint, GLsizei, GLsizei *,
                                                            GLint *, GLenum *, char *),
                        int index, bool *inRange)
{
    // The count is fetched first because an index past it would raise an error inside the driver.
    // Here the caller learns of it through inRange instead.
    GLint count = 0;
    gl->glGetProgramiv(program, countName, &count);
    *inRange = index >= 0 && index < count;
    if (!*inRange)
        return QVariant();
    char name[256];
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    (gl->*getActive)(program, GLuint(index), sizeof(name), &length, &size, &type, name);
    // The name is cut at the length the driver reports. For an array, size is its number of
    // elements, not of bytes.
    return QVariantMap { { QStringLiteral("name"), QString::fromUtf8(name, length) },
                         { QStringLiteral("size"), size },
                         { QStringLiteral("type"), int(type) } };
}

} // namespace

// ---- Shaders and programs ----------------------------------------------------------------

QObject *CanvasContext::createShader(int type)
{
    // The type is checked before the driver call, so a bad one leaves no shader object behind.
    if (type != VERTEX_SHADER && type != FRAGMENT_SHADER) {
        setError(INVALID_ENUM);
        return nullptr;
    }
    if (!makeCurrent())
        return nullptr;
    CanvasObject *shader = newObject(CanvasObject::Shader, m_gl->glCreateShader(GLenum(type)));
    // Kept on the wrapper so that attachShader and getShaderParameter need not ask the driver.
    shader->shaderType = unsigned(type);
    return shader;
}

void CanvasContext::deleteShader(QObject *object)
{
    CanvasObject *shader = deletable(object, CanvasObject::Shader);
    if (!shader)
        return;
    // OpenGL keeps a deleted shader alive while a program still has it attached, so deleting
    // shaders after attaching them does not break a later link.
    m_gl->glDeleteShader(shader->glName());
    shader->markDeleted();
}

bool CanvasContext::isShader(QObject *object)
{
    return liveObject(object, CanvasObject::Shader) != nullptr;
}

// Only stores the text on the wrapper. The driver sees it at the next compileShader, so changing
// the source alone does not affect a shader that is already compiled.
void CanvasContext::shaderSource(QObject *object, const QString &source)
{
    CanvasObject *shader = required(object, CanvasObject::Shader);
    if (!shader)
        return;
    shader->setProperty("source", source);
}

// Returns the text as the script set it, without the version line that compileShader may put in
// front.
QString CanvasContext::getShaderSource(QObject *object)
{
    CanvasObject *shader = checked(object, CanvasObject::Shader);
    return shader ? shader->property("source").toString() : QString();
}

void CanvasContext::compileShader(QObject *object)
{
    CanvasObject *shader = required(object, CanvasObject::Shader);
    if (!shader)
        return;
    if (!makeCurrent())
        return;
    // WebGL shaders are GLSL ES 1.00; the desktop driver compiles them as such when told.
    QByteArray source = shader->property("source").toString().toUtf8();
    if (!source.trimmed().startsWith("#version"))
        source.prepend("#version 100\n");
    // Taken after the prepend, which may move the data and would leave an earlier pointer
    // dangling.
    const char *text = source.constData();
    // The length counts UTF-8 bytes, not characters, and is passed along so the driver does not
    // have to look for a terminator.
    const GLint length = source.size();
    m_gl->glShaderSource(shader->glName(), 1, &text, &length);
    // Compilation reports no result here. A script has to ask getShaderParameter for the compile
    // status and getShaderInfoLog for the messages.
    m_gl->glCompileShader(shader->glName());
}

QVariant CanvasContext::getShaderParameter(QObject *object, int pname)
{
    CanvasObject *shader = required(object, CanvasObject::Shader);
    if (!shader)
        return QVariant();
    if (!makeCurrent())
        return QVariant();
    // Type and delete status come from the wrapper, and only the compile status is asked of the
    // driver. Other names give INVALID_ENUM and an invalid QVariant.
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
    CanvasObject *shader = checked(object, CanvasObject::Shader);
    // A null result means there was no log to read, whereas a shader that compiled without
    // messages gives an empty string.
    if (!shader || !makeCurrent())
        return QJSValue(QJSValue::NullValue);
    return infoLog(m_gl, shader->glName(), &QOpenGLFunctions::glGetShaderiv,
                   &QOpenGLFunctions::glGetShaderInfoLog);
}

// The new program has nothing attached and cannot be used until linkProgram succeeds.
QObject *CanvasContext::createProgram()
{
    if (!makeCurrent())
        return nullptr;
    return newObject(CanvasObject::Program, m_gl->glCreateProgram());
}

void CanvasContext::deleteProgram(QObject *object)
{
    CanvasObject *program = deletable(object, CanvasObject::Program);
    if (!program)
        return;
    m_gl->glDeleteProgram(program->glName());
    program->markDeleted();
    // OpenGL merely flags a program for deletion while it is in use, so unbinding it lets the
    // driver release it. Clearing m_program makes later draws fail in checkDraw.
    if (m_program == program) {
        m_program = nullptr;
        m_gl->glUseProgram(0);
    }
}

bool CanvasContext::isProgram(QObject *object)
{
    return liveObject(object, CanvasObject::Program) != nullptr;
}

void CanvasContext::attachShader(QObject *programObject, QObject *shaderObject)
{
    CanvasObject *program = nullptr;
    CanvasObject *shader = nullptr;
    if (!programAndShader(programObject, shaderObject, &program, &shader))
        return;
    // A program takes one shader of each type, so a second vertex shader is refused just like the
    // same shader twice. Entries whose object is gone are null and are skipped.
    for (const QPointer<CanvasObject> &attached : qAsConst(program->attachedShaders)) {
        if (attached && (attached == shader || attached->shaderType == shader->shaderType))
            return setError(INVALID_OPERATION);
    }
    if (!makeCurrent())
        return;
    m_gl->glAttachShader(program->glName(), shader->glName());
    // The list is updated only after the driver call, so it does not name a shader that was not
    // attached because makeCurrent failed.
    program->attachedShaders.append(shader);
}

void CanvasContext::detachShader(QObject *programObject, QObject *shaderObject)
{
    CanvasObject *program = nullptr;
    CanvasObject *shader = nullptr;
    if (!programAndShader(programObject, shaderObject, &program, &shader))
        return;
    // Checked against the wrapper's own list, so a shader that was not attached is reported here
    // without a driver call.
    if (!program->attachedShaders.contains(shader))
        return setError(INVALID_OPERATION);
    if (!makeCurrent())
        return;
    m_gl->glDetachShader(program->glName(), shader->glName());
    program->attachedShaders.removeAll(shader);
}

QVariantList CanvasContext::getAttachedShaders(QObject *programObject)
{
    CanvasObject *program = checked(programObject, CanvasObject::Program);
    QVariantList shaders;
    if (!program)
        return shaders;
    // The entries are guarded pointers that turn null when their object is destroyed, and those
    // are left out of the result.
    for (const QPointer<CanvasObject> &shader : qAsConst(program->attachedShaders)) {
        if (shader)
            shaders.append(QVariant::fromValue<QObject *>(shader.data()));
    }
    return shaders;
}

// OpenGL applies the binding at the next link. A program that is already linked keeps its current
// locations until linkProgram runs again.
void CanvasContext::bindAttribLocation(QObject *programObject, int index, const QString &name)
{
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!ok)
        return;
    // The lookup can succeed with a null program, which is an INVALID_VALUE for this call.
    if (!program || index < 0 || index >= m_maxVertexAttribs)
        return setError(INVALID_VALUE);
    // Both prefixes are reserved, so a script may not choose locations for such names.
    if (name.startsWith(QLatin1String("gl_")) || name.startsWith(QLatin1String("webgl_")))
        return setError(INVALID_OPERATION);
    if (makeCurrent())
        m_gl->glBindAttribLocation(program->glName(), GLuint(index), name.toUtf8().constData());
}

void CanvasContext::linkProgram(QObject *programObject)
{
    CanvasObject *program = required(programObject, CanvasObject::Program);
    if (!program)
        return;
    if (!makeCurrent())
        return;
    m_gl->glLinkProgram(program->glName());
    GLint status = 0;
    m_gl->glGetProgramiv(program->glName(), GL_LINK_STATUS, &status);
    program->linked = status != 0;
    // The count rises even when the link fails, because the old uniform locations are void in
    // either case.
    ++program->linkCount;
    // Cached locations belong to the previous link. Keeping them would let getUniformLocation hand
    // out numbers that may now mean another uniform.
    program->uniformLocations.clear();
    program->activeAttributes.clear();
    // After a failed link both caches stay empty, and linked blocks useProgram, location queries
    // and draws.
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
        // Built-in attributes are listed as active but have location -1, and the set must hold
        // only slots that can be compared with m_attribs.
        if (location >= 0)
            program->activeAttributes.insert(location);
    }
}

void CanvasContext::validateProgram(QObject *programObject)
{
    CanvasObject *program = checked(programObject, CanvasObject::Program);
    // The outcome is read separately through getProgramParameter and getProgramInfoLog.
    if (program && makeCurrent())
        m_gl->glValidateProgram(program->glName());
}

QVariant CanvasContext::getProgramParameter(QObject *programObject, int pname)
{
    CanvasObject *program = required(programObject, CanvasObject::Program);
    if (!program)
        return QVariant();
    if (!makeCurrent())
        return QVariant();
    GLint value = 0;
    switch (pname) {
    case 0x8B80: // DELETE_STATUS
        return program->isDeleted();
    case 0x8B82: // LINK_STATUS
        // Answered from the flag that linkProgram stored, so it agrees with the checks in
        // useProgram and checkDraw.
        return program->linked;
    case 0x8B83: // VALIDATE_STATUS
        m_gl->glGetProgramiv(program->glName(), GL_VALIDATE_STATUS, &value);
        return value != 0;
    case 0x8B85: // ATTACHED_SHADERS
    case 0x8B86: // ACTIVE_UNIFORMS
    case 0x8B89: // ACTIVE_ATTRIBUTES
        // These three counts share one path, since the script's value is also the name the driver
        // expects.
        m_gl->glGetProgramiv(program->glName(), GLenum(pname), &value);
        return int(value);
    default:
        setError(INVALID_ENUM);
        return QVariant();
    }
}

QJSValue CanvasContext::getProgramInfoLog(QObject *programObject)
{
    CanvasObject *program = checked(programObject, CanvasObject::Program);
    if (!program || !makeCurrent())
        return QJSValue(QJSValue::NullValue);
    return infoLog(m_gl, program->glName(), &QOpenGLFunctions::glGetProgramiv,
                   &QOpenGLFunctions::glGetProgramInfoLog);
}

void CanvasContext::useProgram(QObject *programObject)
{
    // ok separates a refused object from an accepted null: the first ends the call, the second
    // unbinds the current program.
    bool ok = false;
    CanvasObject *program = checked(programObject, CanvasObject::Program, &ok);
    if (!ok)
        return;
    // A refused program leaves the previous one current, both in m_program and in the driver.
    if (program && !program->linked)
        return setError(INVALID_OPERATION);
    if (!makeCurrent())
        return;
    m_program = program;
    m_gl->glUseProgram(program ? program->glName() : 0);
}

int CanvasContext::getAttribLocation(QObject *programObject, const QString &name)
{
    CanvasObject *program = required(programObject, CanvasObject::Program);
    if (!program)
        return -1;
    // Locations are assigned by linking, so asking earlier is an error. An unknown name in a
    // linked program just gives -1 from the driver.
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
    CanvasObject *program = required(programObject, CanvasObject::Program);
    if (!program)
        return nullptr;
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
    // An unknown or inactive name gives null without an error. It is not cached, so asking for it
    // again goes back to the driver.
    if (location < 0)
        return nullptr;
    // A location has no OpenGL object of its own, hence the name 0. The number that matters goes
    // into location.
    CanvasObject *loc = newObject(CanvasObject::UniformLocation, 0);
    loc->location = location;
    loc->program = program;
    // Ties the location to one particular link of its program, since a relink may number the
    // uniforms differently.
    loc->programLink = program->linkCount;
    program->uniformLocations.insert(name, loc);
    return loc;
}

QVariant CanvasContext::getActiveAttrib(QObject *programObject, int index)
{
    CanvasObject *program = checked(programObject, CanvasObject::Program);
    if (!program || !makeCurrent())
        return QVariant();
    bool inRange = false;
    // The helper has no access to setError, so a bad index comes back as inRange and is turned
    // into INVALID_VALUE below.
    const QVariant active = activeVariable(m_gl, program->glName(), GL_ACTIVE_ATTRIBUTES,
                                           &QOpenGLFunctions::glGetActiveAttrib, index, &inRange);
    if (!inRange)
        setError(INVALID_VALUE);
    return active;
}

QVariant CanvasContext::getActiveUniform(QObject *programObject, int index)
{
    CanvasObject *program = checked(programObject, CanvasObject::Program);
    if (!program || !makeCurrent())
        return QVariant();
    bool inRange = false;
    // Works as in getActiveAttrib, with the uniform count and query passed in instead.
    const QVariant active = activeVariable(m_gl, program->glName(), GL_ACTIVE_UNIFORMS,
                                           &QOpenGLFunctions::glGetActiveUniform, index, &inRange);
    if (!inRange)
        setError(INVALID_VALUE);
    return active;
}

// ---- Uniforms ----------------------------------------------------------------------------

#define CANVAS_UNIFORM_BODY(call)                                                                  \
    bool ok = false;                                                                               \
    CanvasObject *loc = checkedLocation(location, &ok);                                            \
    if (!loc || !makeCurrent())                                                                    \
        return;                                                                                    \
    m_gl->call;

// The macro resolves the location, makes the context current and then issues the call. Without a
// usable location it returns before reaching the driver. The value goes to the program in use, so
// useProgram has to come first.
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

// Samplers are set through this call as well: the integer is then the number of a texture unit,
// not a texture name.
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

// Shared front part of the array setters. It returns the location to write to, or null when the
// call must stop. The value check is passed in as a callable, so the array is converted only after
// the location has passed.
template <typename ValuesOk>
CanvasObject *CanvasContext::uniformTarget(QObject *location, ValuesOk valuesOk)
{
    bool ok = false;
    CanvasObject *loc = checkedLocation(location, &ok);
    if (!ok)
        return nullptr;
    // Runs even if the location is null, so bad values are reported although nothing would have
    // been set.
    if (!valuesOk()) {
        setError(INVALID_VALUE);
        return nullptr;
    }
    return loc && makeCurrent() ? loc : nullptr;
}

// The number of values decides how many array elements are set: six floats with components 3 set
// two vec3 elements, while seven leave a remainder and give INVALID_VALUE.
void CanvasContext::uniformFloats(QObject *location, const QJSValue &values, int components)
{
    using Setter = void (QOpenGLFunctions::*)(GLint, GLsizei, const GLfloat *);
    // Indexed by components - 1, so the order must stay from one to four components.
    static const Setter setters[] = { &QOpenGLFunctions::glUniform1fv,
                                      &QOpenGLFunctions::glUniform2fv,
                                      &QOpenGLFunctions::glUniform3fv,
                                      &QOpenGLFunctions::glUniform4fv };
    QVector<float> v;
    // The lambda fills v while checking it, and uniformTarget runs it before returning a location,
    // so v is ready when the setter reads it.
    if (CanvasObject *loc = uniformTarget(location, [&] {
            return readFloats(values, &v) && !v.isEmpty() && v.size() % components == 0;
        }))
        (m_gl->*setters[components - 1])(loc->location, v.size() / components, v.constData());
}

// The integer twin of uniformFloats, with the same rule that the length is a nonzero multiple of
// components.
void CanvasContext::uniformInts(QObject *location, const QJSValue &values, int components)
{
    using Setter = void (QOpenGLFunctions::*)(GLint, GLsizei, const GLint *);
    static const Setter setters[] = { &QOpenGLFunctions::glUniform1iv,
                                      &QOpenGLFunctions::glUniform2iv,
                                      &QOpenGLFunctions::glUniform3iv,
                                      &QOpenGLFunctions::glUniform4iv };
    QVector<GLint> v;
    if (CanvasObject *loc = uniformTarget(location, [&] {
            return readInts(values, &v) && !v.isEmpty() && v.size() % components == 0;
        }))
        (m_gl->*setters[components - 1])(loc->location, v.size() / components, v.constData());
}

// n is the number of rows and columns, from 2 to 4, and selects the setter at n - 2. With n 4, 32
// floats set two matrices, while 20 are refused because 20 % 16 leaves 4.
void CanvasContext::uniformMatrix(QObject *location, bool transpose, const QJSValue &values, int n)
{
    using Setter = void (QOpenGLFunctions::*)(GLint, GLsizei, GLboolean, const GLfloat *);
    static const Setter setters[] = { &QOpenGLFunctions::glUniformMatrix2fv,
                                      &QOpenGLFunctions::glUniformMatrix3fv,
                                      &QOpenGLFunctions::glUniformMatrix4fv };
    QVector<float> v;
    if (CanvasObject *loc = uniformTarget(location, [&] {
            // WebGL 1.0 does not allow transposing, so true gives INVALID_VALUE. Scripts have to
            // supply the matrices column by column.
            return !transpose && readFloats(values, &v) && !v.isEmpty() && v.size() % (n * n) == 0;
        }))
        (m_gl->*setters[n - 2])(loc->location, v.size() / (n * n), GL_FALSE, v.constData());
}

void CanvasContext::uniform1fv(QObject *location, const QJSValue &values)
{
    uniformFloats(location, values, 1);
}

// Four numbers set two vec2 elements here, whereas vertexAttrib2fv would use just the first two.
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

// Accepts an Int32Array or a plain array. A Float32Array is refused, because readInts compares the
// type name.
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

// Takes 4 floats for each matrix, so 8 set two elements of a mat2 array.
void CanvasContext::uniformMatrix2fv(QObject *location, bool transpose, const QJSValue &values)
{
    uniformMatrix(location, transpose, values, 2);
}

void CanvasContext::uniformMatrix3fv(QObject *location, bool transpose, const QJSValue &values)
{
    uniformMatrix(location, transpose, values, 3);
}

// Takes 16 floats for each matrix, and an empty array is an error rather than a call that does
// nothing.
void CanvasContext::uniformMatrix4fv(QObject *location, bool transpose, const QJSValue &values)
{
    uniformMatrix(location, transpose, values, 4);
}
