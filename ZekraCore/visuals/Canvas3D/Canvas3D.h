#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QJSValue>
#include <QMetaObject>
#include <QPair>
#include <QPointer>
#include <QQuickFramebufferObject>
#include <QSize>
#include <QVector>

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
// the basic and the threaded render loop alike.
//
// The canvas draws a frame only when one is asked for: when it comes into a window, becomes
// visible or changes its size, when its window is exposed again or moves to a screen of
// another pixel ratio, when a TextureImage finishes loading, and when a script calls
// requestRender() or requestAnimationFrame(). A static scene therefore costs nothing between
// frames; a script animates by asking for the next frame from its frame callback. In a frame,
// while the canvas is visible, it emits initializeGL() (the first time), resizeGL() (when its
// pixel size changed since the last frame), calls the animation-frame callbacks and emits
// paintGL(), then reads the drawing buffer back; the framebuffer object's renderer puts those
// pixels into the texture Qt Quick shows, which stays shown until the next frame of the canvas.
// Frames asked for during a frame come after that frame has been swapped, one a frame of the
// window.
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

    // Asks for one frame: paintGL comes at the window's next frame. Many requests before that
    // frame bring one frame.
    Q_INVOKABLE void requestRender();
    // Calls callback once at the canvas's next frame, before paintGL, with the frame's time in
    // milliseconds (a steady clock of the process); the answer is the request's number for
    // cancelAnimationFrame. A callback that wants the following frame asks again.
    Q_INVOKABLE int requestAnimationFrame(const QJSValue &callback);
    // Drops a pending callback; nothing for an unknown number.
    Q_INVOKABLE void cancelAnimationFrame(int id);
    // Asks every canvas of the process for a frame: a texture image has finished loading, and
    // the canvases that use it upload it when they draw.
    static void requestRenderOfAll();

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onFrameSwapped();
    void onScreenChanged();

private:
    void paintFrame();
    void callFrameCallbacks();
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
    QMetaObject::Connection m_screenConnection;
    bool m_windowExposed = false;
    // A frame was asked for and has not been drawn yet.
    bool m_renderRequested = false;
    // The canvas is drawing a frame: requests made now are for the frame after it.
    bool m_inFrame = false;
    // The animation-frame callbacks for the next frame, and those the frame under way calls,
    // by request number.
    QVector<QPair<int, QJSValue>> m_frameCallbacks;
    QVector<QPair<int, QJSValue>> m_dueCallbacks;
    int m_lastCallbackId = 0;
};
