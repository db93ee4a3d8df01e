/*
 * Ties each object to the context it is created for by making that context its QObject parent, and
 * turns its fixed kind into the WebGL interface name that scripts read.
 */
#include "visuals/Canvas3D/CanvasObject.h"

#include "visuals/Canvas3D/CanvasContext.h"

CanvasObject::CanvasObject(Kind kind, unsigned int glName, CanvasContext *context)
    : QObject(context), m_kind(kind), m_glName(glName), m_context(context)
{ }

QString CanvasObject::typeName() const
{
    switch (m_kind) {
    case Buffer:
        return QStringLiteral("WebGLBuffer");
    case Shader:
        return QStringLiteral("WebGLShader");
    case Program:
        return QStringLiteral("WebGLProgram");
    case Texture:
        return QStringLiteral("WebGLTexture");
    case Framebuffer:
        return QStringLiteral("WebGLFramebuffer");
    case Renderbuffer:
        return QStringLiteral("WebGLRenderbuffer");
    case UniformLocation:
        return QStringLiteral("WebGLUniformLocation");
    }
    // Reached only when m_kind holds a value outside the enum.
    return QString();
}

#include "moc_CanvasObject.cpp"
