#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class CanvasContext;

// One object a WebGL context hands to scripts: a buffer, shader, program, texture,
// framebuffer, renderbuffer or uniform location. The context owns it for its own lifetime, so
// a script that drops its reference never leaves the context with a dangling pointer; a
// delete call frees the GL name and marks the object deleted, and every later use of it is
// refused with INVALID_OPERATION.
class ZEKRACORE_EXPORT CanvasObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ typeName CONSTANT)

public:
    enum Kind { Buffer, Shader, Program, Texture, Framebuffer, Renderbuffer, UniformLocation };

    CanvasObject(Kind kind, unsigned int glName, CanvasContext *context);

    Kind kind() const { return m_kind; }
    unsigned int glName() const { return m_glName; }
    CanvasContext *context() const { return m_context; }
    QString typeName() const;

    bool isDeleted() const { return m_deleted; }
    void markDeleted() { m_deleted = true; }

    // Buffers: the first target the buffer was bound to (0 before), its size in bytes, and a
    // copy of the data of element array buffers, from which draws find their largest index.
    unsigned int bufferTarget = 0;
    qint64 bufferSize = 0;
    QByteArray elementData;

    // Textures: the first target the texture was bound to (0 before).
    unsigned int textureTarget = 0;

    // Shaders: their type (VERTEX_SHADER or FRAGMENT_SHADER).
    unsigned int shaderType = 0;

    // Programs: whether the last link succeeded, a counter of links (uniform locations from
    // an earlier link no longer apply), the vertex attribute locations the linked program
    // reads, and the uniform locations handed out since the last link, by name.
    bool linked = false;
    int linkCount = 0;
    QSet<int> activeAttributes;
    QHash<QString, CanvasObject *> uniformLocations;
    QList<QPointer<CanvasObject>> attachedShaders;

    // Uniform locations: the location, the program and the link they belong to.
    int location = -1;
    QPointer<CanvasObject> program;
    int programLink = 0;

private:
    Kind m_kind;
    unsigned int m_glName;
    CanvasContext *m_context;
    bool m_deleted = false;
};
