#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickFramebufferObject>

class QQuickWindow;

// Runs where Qt Quick renders: copies the canvas's last frame into the framebuffer object
// whose texture Qt Quick shows.
class Canvas3DRenderer : public QQuickFramebufferObject::Renderer
{
public:
    Canvas3DRenderer() = default;

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override;
    void synchronize(QQuickFramebufferObject *item) override;
    void render() override;

private:
    QImage m_frame;
    QPointer<QQuickWindow> m_window;
};
