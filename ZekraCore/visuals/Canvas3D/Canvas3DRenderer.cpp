/*
 * Uploads the canvas's finished frame as pixels into the texture that Qt Quick draws.
 * synchronize() takes the frame and window from the item, and render() then works from those
 * members without touching the item. A frame of another size than the framebuffer is cropped to
 * the area both share.
 */
#include "visuals/Canvas3D/Canvas3DRenderer.h"

#include "visuals/Canvas3D/Canvas3D.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickWindow>

QOpenGLFramebufferObject *Canvas3DRenderer::createFramebufferObject(const QSize &size)
{
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    return new QOpenGLFramebufferObject(size, format);
}

void Canvas3DRenderer::synchronize(QQuickFramebufferObject *item)
{
    // The GUI thread waits while this runs, so the frame is read safely.
    auto *canvas = static_cast<Canvas3D *>(item);
    m_frame = canvas->frame();
    m_window = canvas->window();
}

void Canvas3DRenderer::render()
{
    QOpenGLFramebufferObject *fbo = framebufferObject();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!fbo || !context)
        return;
    QOpenGLFunctions *gl = context->functions();
    const int width = qMin(m_frame.width(), fbo->width());
    const int height = qMin(m_frame.height(), fbo->height());
    // A missing or differently sized frame may leave part of the texture uncovered, so it is made
    // transparent first.
    if (m_frame.isNull() || m_frame.size() != fbo->size()) {
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }
    if (width > 0 && height > 0) {
        // Both the frame and the texture keep their rows bottom first.
        gl->glBindTexture(GL_TEXTURE_2D, fbo->texture());
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Rows of equal width go up in one call. A frame 300 pixels wide over a texture 200 wide
        // goes row by row, because each source row is longer than the 200 pixels taken.
        if (width == m_frame.width()) {
            gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                                m_frame.constBits());
        } else {
            for (int y = 0; y < height; ++y)
                gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                    m_frame.constScanLine(y));
        }
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (m_window)
        m_window->resetOpenGLState();
}
