#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QJSValue>
#include <QMetaObject>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <QSize>

class CanvasContext;
class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;
class QQuickWindow;

// The item "Canvas3D" of the QML module "QtCanvas3D" 1.0: a canvas that scripts draw on with
// WebGL 1.0 (getContext), shown through a QQuickFramebufferObject, so it is also a texture
// provider for a ShaderEffectSource.
//
// The scripts run on the GUI thread, and so does the drawing: the canvas owns an OpenGL context
// of its own with an offscreen drawing buffer, and every WebGL call runs at once on it, under
// the basic and the threaded render loop alike. Each frame of the window, while the canvas is
// visible, it emits initializeGL() (the first time), resizeGL() (when its pixel size changed
// since the last frame) and paintGL(), then reads the drawing buffer back; the framebuffer
// object's renderer puts those pixels into the texture Qt Quick shows.
//
// Scripts read and write what stock three.js expects of a browser canvas: width and height
// (the item's), devicePixelRatio, pixelSize, style, addEventListener and removeEventListener.
class ZEKRACORE_EXPORT Canvas3D : public QQuickFramebufferObject
{
    Q_OBJECT
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio NOTIFY devicePixelRatioChanged)
    Q_PROPERTY(QSize pixelSize READ pixelSize NOTIFY pixelSizeChanged)
    Q_PROPERTY(QJSValue style READ style)

public:
    explicit Canvas3D(QQuickItem *parent = nullptr);
    ~Canvas3D() override;

    double devicePixelRatio() const;
    // The size of the drawing buffer: the item's size in device pixels, at least 1 by 1.
    QSize pixelSize() const;
    QJSValue style();

    // The WebGL 1.0 context for "webgl", "experimental-webgl" or "3d" (the same one every
    // time); null for any other type or when OpenGL is not available.
    Q_INVOKABLE QJSValue getContext(const QString &type);
    Q_INVOKABLE QJSValue getContext(const QString &type, const QJSValue &attributes);
    // Canvas events (context loss) never happen here; listeners are accepted and not called.
    Q_INVOKABLE void addEventListener(const QString &type, const QJSValue &listener,
                                      const QJSValue &options = QJSValue());
    Q_INVOKABLE void removeEventListener(const QString &type, const QJSValue &listener,
                                         const QJSValue &options = QJSValue());

    Renderer *createRenderer() const override;

    // Makes the canvas's own OpenGL context current on the calling (GUI) thread, creating it
    // and the drawing buffer when needed; false when OpenGL is not available.
    bool makeGLCurrent();
    // The OpenGL name of the drawing buffer's framebuffer, and its size.
    unsigned int drawingBufferHandle() const;
    QSize drawingBufferSize() const;
    // The last frame read back from the drawing buffer (rows bottom first, RGBA bytes).
    QImage frame() const { return m_frame; }

signals:
    void initializeGL();
    void paintGL();
    void resizeGL();
    void devicePixelRatioChanged();
    void pixelSizeChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private slots:
    void onFrameSwapped();

private:
    bool createGL();
    bool ensureDrawingBuffer(bool *resized);
    void readFrame();
    void watchWindow(QQuickWindow *window);
    void releaseGL();

    QOpenGLContext *m_gl = nullptr;
    QOffscreenSurface *m_surface = nullptr;
    QOpenGLFramebufferObject *m_drawingBuffer = nullptr;
    CanvasContext *m_context = nullptr;
    QJSValue m_contextValue;
    QJSValue m_style;
    bool m_glFailed = false;
    bool m_initialized = false;
    QImage m_frame;
    QSize m_lastPixelSize;
    double m_lastRatio = 1.0;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_swapConnection;
};
