/*
 * Takes a script's buffer, vertex attribute and draw calls, checks their arguments in the manner
 * of WebGL 1.0 and forwards what passes to OpenGL. Data goes from a script array through
 * bufferData or bufferSubData into the bound buffer, and vertexAttribPointer ties an attribute
 * slot to the bound vertex buffer. The wrapper objects mirror what the driver holds: buffer sizes,
 * a copy of index data and the attribute layout. Both draw calls depend on that mirror in
 * checkDraw, so driver state and mirror have to change together.
 */
#include "visuals/Canvas3D/CanvasContext.h"

#include "visuals/Canvas3D/CanvasContextChecks.h"
#include "visuals/Canvas3D/CanvasObject.h"

#include <QQmlEngine>

#include <cstring>
#include <limits>

using namespace webgl;

// ---- Buffers -----------------------------------------------------------------------------

QObject *CanvasContext::createBuffer()
{
    return generateObject(CanvasObject::Buffer, &QOpenGLFunctions::glGenBuffers);
}

void CanvasContext::deleteBuffer(QObject *object)
{
    CanvasObject *buffer =
        deleteObject(object, CanvasObject::Buffer, &QOpenGLFunctions::glDeleteBuffers);
    if (!buffer)
        return;
    // The context's own bindings must be dropped as well, or later uploads would still aim at the
    // deleted buffer. Entries in m_attribs keep their pointer, which is why checkDraw tests
    // isDeleted.
    if (m_arrayBuffer == buffer)
        m_arrayBuffer = nullptr;
    if (m_elementBuffer == buffer)
        m_elementBuffer = nullptr;
}

bool CanvasContext::isBuffer(QObject *object)
{
    const CanvasObject *buffer = liveObject(object, CanvasObject::Buffer);
    // A buffer that was created but not yet bound answers false, because bindBuffer is what sets
    // bufferTarget.
    return buffer && buffer->bufferTarget != 0;
}

void CanvasContext::bindBuffer(int target, QObject *object)
{
    if (target != ARRAY_BUFFER && target != ELEMENT_ARRAY_BUFFER)
        return setError(INVALID_ENUM);
    CanvasObject *buffer = nullptr;
    if (!bindable(object, CanvasObject::Buffer, &buffer))
        return;
    // A buffer serves either vertices or indices for its whole life.
    if (buffer && buffer->bufferTarget != 0 && buffer->bufferTarget != unsigned(target))
        return setError(INVALID_OPERATION);
    if (buffer)
        buffer->bufferTarget = unsigned(target);
    (target == ARRAY_BUFFER ? m_arrayBuffer : m_elementBuffer) = buffer;
    // A null object accepted by bindable unbinds the target, which the driver expects as name 0.
    m_gl->glBindBuffer(GLenum(target), buffer ? buffer->glName() : 0);
}

// Replaces the whole store of the bound buffer: a number asks for that many zero bytes, an array
// supplies the bytes itself.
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
        // The negated comparison also refuses NaN. 3000000000 exceeds the int range and gives
        // INVALID_VALUE, while 2000000000 fits an int but exceeds kMaxBufferBytes (1073741824) and
        // gives OUT_OF_MEMORY.
        if (!(size >= 0) || size > double(std::numeric_limits<int>::max()))
            return setError(INVALID_VALUE);
        // A size no buffer of this context may take is refused, not attempted.
        if (size > double(kMaxBufferBytes))
            return setError(OUT_OF_MEMORY);
        // Zeroes are uploaded explicitly, since glBufferData without data leaves the contents
        // undefined.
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
    // Index bytes are kept in memory because drawElements has to scan them for the largest index.
    // Vertex buffers need only their size.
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
    // The sum is a double, so it cannot overflow an int. A 100-byte buffer takes 16 bytes at
    // offset 84 but not at 85.
    if (offset + bytes.size() > double(buffer->bufferSize))
        return setError(INVALID_VALUE);
    if (!makeCurrent())
        return;
    m_gl->glBufferSubData(GLenum(target), GLintptr(offset), bytes.size(), bytes.constData());
    // The copy must follow the driver's data, or drawElements would check stale indices. The range
    // check above means this replaces bytes without lengthening the copy.
    if (target == ELEMENT_ARRAY_BUFFER)
        buffer->elementData.replace(int(offset), bytes.size(), bytes);
}

// ---- Vertex attributes and drawing -------------------------------------------------------

bool CanvasContext::attribReady(int index)
{
    // The range check also protects m_attribs, which the enable and disable calls index right
    // afterwards.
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
    // checkDraw reads this flag instead of asking the driver, so both are set together.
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

// Captures the buffer bound to ARRAY_BUFFER at this moment, so binding another one later does not
// redirect the attribute.
void CanvasContext::vertexAttribPointer(int index, int size, int type, bool normalized, int stride,
                                        double offset)
{
    // typeSize doubles as the type check: INT, for example, yields 0 and ends as INVALID_ENUM.
    const int bytes = typeSize(type);
    if (bytes == 0)
        return setError(INVALID_ENUM);
    if (index < 0 || index >= m_maxVertexAttribs || size < 1 || size > 4 || stride < 0 ||
        stride > 255 || !(offset >= 0) || offset > double(std::numeric_limits<int>::max()))
        return setError(INVALID_VALUE);
    // Offset and stride must be multiples of the component size. FLOAT at offset 6 is refused, as
    // 6 % 4 leaves 2.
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
    // A stride of 0 is stored as given, and checkDraw later reads it as tightly packed.
    attrib.stride = stride;
    attrib.offset = qint64(offset);
    // With a vertex buffer bound, OpenGL takes the pointer argument as a byte offset, hence the
    // cast.
    m_gl->glVertexAttribPointer(GLuint(index), size, GLenum(type), normalized, stride,
                                reinterpret_cast<const void *>(quintptr(attrib.offset)));
}

// Sets the constant value that vertices get while the array of this attribute is disabled.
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

// components must be 1 to 4, because it selects the setter at components - 1.
void CanvasContext::vertexAttribValues(int index, const QJSValue &values, int components)
{
    QVector<float> v;
    // Surplus values are ignored: five numbers given to vertexAttrib2fv set the first two.
    if (index < 0 || index >= m_maxVertexAttribs || !readFloats(values, &v) ||
        v.size() < components)
        return setError(INVALID_VALUE);
    if (!makeCurrent())
        return;
    using Setter = void (QOpenGLFunctions::*)(GLuint, const GLfloat *);
    static const Setter setters[] = { &QOpenGLFunctions::glVertexAttrib1fv,
                                      &QOpenGLFunctions::glVertexAttrib2fv,
                                      &QOpenGLFunctions::glVertexAttrib3fv,
                                      &QOpenGLFunctions::glVertexAttrib4fv };
    (m_gl->*setters[components - 1])(GLuint(index), v.constData());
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

// vertexCount is the highest vertex index the draw reaches plus one, or 0 for an empty draw. On
// false the draw must not be issued.
bool CanvasContext::checkDraw(qint64 vertexCount)
{
    // A failed relink clears linked even on the program in use, so testing it in useProgram alone
    // would not be enough.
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
        // An empty draw reads no vertices, so buffer sizes do not matter, but a missing buffer has
        // already been reported.
        if (vertexCount <= 0)
            continue;
        const qint64 element = qint64(attrib.size) * typeSize(attrib.type);
        const qint64 stride = attrib.stride ? attrib.stride : element;
        // The last vertex needs only its element, not a full stride. Three FLOAT components with
        // stride 16, offset 4 and 3 vertices need 4 + 2 * 16 + 12 = 48 bytes.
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
    // Vertices before first count as well: first 2 and count 3 reach index 4, so 5 vertices are
    // needed. The 64-bit sum cannot overflow. A count of 0 still goes through checkDraw for its
    // errors, then draws nothing.
    if (!checkDraw(count > 0 ? qint64(first) + count : 0) || count == 0 || !makeCurrent())
        return;
    m_gl->glDrawArrays(GLenum(mode), first, count);
}

// Scans the indices of the requested range on each call, so its cost grows with count.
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
    // Must hold before the scan, which reads the copy unchecked. Six UNSIGNED_SHORT indices at
    // offset 6 end at byte 18.
    if (end > elements->elementData.size())
        return setError(INVALID_OPERATION);
    // The largest index decides how many vertices the arrays must hold.
    qint64 maxIndex = -1;
    const uchar *data = reinterpret_cast<const uchar *>(elements->elementData.constData());
    for (qint64 at = begin; at < end; at += size) {
        qint64 index = data[at];
        if (size == 2) {
            // Copied bytewise rather than through a cast pointer, which avoids alignment and
            // aliasing trouble.
            quint16 value;
            std::memcpy(&value, data + at, 2);
            index = value;
        }
        maxIndex = qMax(maxIndex, index);
    }
    // Indices 0, 1, 2, 2, 1, 3 give maxIndex 3 and so 4 vertices. With no indices maxIndex stays
    // -1, and checkDraw gets 0.
    if (!checkDraw(maxIndex + 1) || count == 0 || !makeCurrent())
        return;
    m_gl->glDrawElements(GLenum(mode), count, GLenum(type),
                         reinterpret_cast<const void *>(quintptr(begin)));
}
