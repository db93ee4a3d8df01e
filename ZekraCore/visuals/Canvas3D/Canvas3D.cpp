#include "visuals/Canvas3D/Canvas3D.h"

#include "visuals/Canvas3D/Canvas3DRenderer.h"
#include "visuals/Canvas3D/CanvasContext.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The canvases of the process, on the GUI thread.
QList<Canvas3D *> &liveCanvases()
{
    static QList<Canvas3D *> canvases;
    return canvases;
}

// Milliseconds on the steady clock that animation-frame callbacks get.
double frameTime()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Puts back the context that was current on this thread when it was made: a frame of the
// basic render loop polishes items with the window's context current and renders right after.
class CurrentContextGuard
{
public:
    CurrentContextGuard()
        : m_context(QOpenGLContext::currentContext()),
          m_surface(m_context ? m_context->surface() : nullptr)
    { }
    ~CurrentContextGuard()
    {
        if (m_context && m_surface && QOpenGLContext::currentContext() != m_context)
            m_context->makeCurrent(m_surface);
    }

private:
    QPointer<QOpenGLContext> m_context;
    QSurface *m_surface;
};

} // namespace

Canvas3D::Canvas3D(QQuickItem *parent) : QQuickFramebufferObject(parent)
{
    setFlag(ItemHasContents);
    // The frame keeps OpenGL's rows, bottom first; Qt Quick shows a texture top row first.
    setMirrorVertically(true);
    liveCanvases().append(this);
}

Canvas3D::~Canvas3D()
{
    liveCanvases().removeAll(this);
    if (m_window)
        m_window->removeEventFilter(this);
    releaseGL();
}

void Canvas3D::releaseGL()
{
    QObject::disconnect(m_swapConnection);
    if (m_context)
        m_context->contextLost();
    if (m_gl) {
        CurrentContextGuard guard;
        if (m_gl->makeCurrent(m_surface)) {
            delete m_drawingBuffer;
            m_drawingBuffer = nullptr;
            m_gl->doneCurrent();
        }
    }
    delete m_drawingBuffer;
    m_drawingBuffer = nullptr;
    // The script object of the context goes first; the context has C++ ownership.
    m_contextValue = QJSValue();
    delete m_context;
    m_context = nullptr;
    delete m_gl;
    m_gl = nullptr;
    delete m_surface;
    m_surface = nullptr;
}

double Canvas3D::devicePixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

QSize Canvas3D::pixelSize() const
{
    const double ratio = devicePixelRatio();
    return QSize(qMax(1, int(width() * ratio)), qMax(1, int(height() * ratio)));
}

QJSValue Canvas3D::style()
{
    if (m_style.isUndefined()) {
        if (QJSEngine *engine = qjsEngine(this))
            m_style = engine->newObject();
    }
    return m_style;
}

QJSValue Canvas3D::getContext(const QString &type)
{
    return getContext(type, QJSValue());
}

QJSValue Canvas3D::getContext(const QString &type, const QJSValue &)
{
    if (type != QLatin1String("webgl") && type != QLatin1String("experimental-webgl") &&
        type != QLatin1String("3d"))
        return QJSValue(QJSValue::NullValue);
    if (!m_contextValue.isUndefined())
        return m_contextValue;
    QJSEngine *engine = qjsEngine(this);
    if (!engine || !makeGLCurrent())
        return QJSValue(QJSValue::NullValue);
    m_context = new CanvasContext(this);
    m_contextValue = m_context->constantsObject(engine);
    m_context->bindDrawingBufferIfDefault();
    return m_contextValue;
}

void Canvas3D::addEventListener(const QString &, const QJSValue &, const QJSValue &) { }

void Canvas3D::removeEventListener(const QString &, const QJSValue &, const QJSValue &) { }

void Canvas3D::requestRender()
{
    m_renderRequested = true;
    // While the canvas draws, its window is polishing: a polish asked for at this point would run
    // again within the same frame. The frame asked for comes once this one is swapped.
    if (!m_inFrame)
        polish();
}

int Canvas3D::requestAnimationFrame(const QJSValue &callback)
{
    if (!callback.isCallable())
        return 0;
    if (m_lastCallbackId == std::numeric_limits<int>::max())
        m_lastCallbackId = 0;
    const int id = ++m_lastCallbackId;
    m_frameCallbacks.append(qMakePair(id, callback));
    requestRender();
    return id;
}

void Canvas3D::cancelAnimationFrame(int id)
{
    const auto sameId = [id](const QPair<int, QJSValue> &entry) { return entry.first == id; };
    m_frameCallbacks.erase(std::remove_if(m_frameCallbacks.begin(), m_frameCallbacks.end(), sameId),
                           m_frameCallbacks.end());
    m_dueCallbacks.erase(std::remove_if(m_dueCallbacks.begin(), m_dueCallbacks.end(), sameId),
                         m_dueCallbacks.end());
}

void Canvas3D::requestRenderOfAll()
{
    for (Canvas3D *canvas : std::as_const(liveCanvases()))
        canvas->requestRender();
}

QQuickFramebufferObject::Renderer *Canvas3D::createRenderer() const
{
    return new Canvas3DRenderer();
}

bool Canvas3D::createGL()
{
    if (m_gl)
        return true;
    if (m_glFailed)
        return false;
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    // The compatibility profile runs the GLSL ES 1.00 shaders of WebGL without vertex arrays.
    format.setProfile(QSurfaceFormat::NoProfile);
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 0);
    m_surface = new QOffscreenSurface();
    m_surface->setFormat(format);
    m_surface->create();
    m_gl = new QOpenGLContext();
    m_gl->setFormat(format);
    if (!m_surface->isValid() || !m_gl->create() || !m_gl->makeCurrent(m_surface)) {
        qWarning() << "Canvas3D: no OpenGL context";
        m_glFailed = true;
        delete m_gl;
        m_gl = nullptr;
        delete m_surface;
        m_surface = nullptr;
        return false;
    }
    return true;
}

bool Canvas3D::makeGLCurrent()
{
    if (!createGL())
        return false;
    if (QOpenGLContext::currentContext() != m_gl && !m_gl->makeCurrent(m_surface))
        return false;
    if (!m_drawingBuffer) {
        bool resized = false;
        return ensureDrawingBuffer(&resized);
    }
    return true;
}

bool Canvas3D::ensureDrawingBuffer(bool *resized)
{
    *resized = false;
    const QSize size = pixelSize();
    if (m_drawingBuffer && m_drawingBuffer->size() == size)
        return true;
    const bool had = m_drawingBuffer != nullptr;
    QOpenGLFunctions *gl = m_gl->functions();
    GLint previous = 0;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const bool drawingBufferBound = !had || GLuint(previous) == m_drawingBuffer->handle();
    delete m_drawingBuffer;
    m_drawingBuffer = new QOpenGLFramebufferObject(
        size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA8);
    if (!m_drawingBuffer->isValid()) {
        qWarning() << "Canvas3D: no drawing buffer of" << size;
        delete m_drawingBuffer;
        m_drawingBuffer = nullptr;
        return false;
    }
    // A new drawing buffer starts cleared, as WebGL's does, without changing the state the
    // script set: its clear values, masks, scissor test and framebuffer binding.
    GLfloat clearColor[4] = { 0, 0, 0, 0 };
    GLfloat clearDepth = 1;
    GLint clearStencil = 0;
    GLboolean colorMask[4] = { GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE };
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = ~0;
    gl->glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    gl->glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    gl->glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &clearStencil);
    gl->glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    gl->glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    gl->glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    const bool scissor = gl->glIsEnabled(GL_SCISSOR_TEST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_drawingBuffer->handle());
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glDepthMask(GL_TRUE);
    gl->glStencilMask(~0u);
    gl->glClearColor(0, 0, 0, 0);
    gl->glClearDepthf(1);
    gl->glClearStencil(0);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl->glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    gl->glClearDepthf(clearDepth);
    gl->glClearStencil(clearStencil);
    gl->glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    gl->glDepthMask(depthMask);
    gl->glStencilMask(GLuint(stencilMask));
    if (scissor)
        gl->glEnable(GL_SCISSOR_TEST);
    gl->glBindFramebuffer(GL_FRAMEBUFFER,
                          drawingBufferBound ? m_drawingBuffer->handle() : GLuint(previous));
    *resized = had;
    return true;
}

unsigned int Canvas3D::drawingBufferHandle() const
{
    return m_drawingBuffer ? m_drawingBuffer->handle() : 0;
}

QSize Canvas3D::drawingBufferSize() const
{
    return m_drawingBuffer ? m_drawingBuffer->size() : QSize();
}

void Canvas3D::updatePolish()
{
    QQuickFramebufferObject::updatePolish();
    // This frame answers every request made before it. A canvas that cannot draw now draws
    // when it is shown, sized or put into a window, each of which asks for a frame; asking
    // again at every swap would keep the window rendering.
    m_renderRequested = false;
    if (!window() || !isVisible() || width() <= 0 || height() <= 0)
        return;
    m_inFrame = true;
    paintFrame();
    m_inFrame = false;
}

void Canvas3D::paintFrame()
{
    CurrentContextGuard guard;
    if (!makeGLCurrent())
        return;
    bool resized = false;
    if (!ensureDrawingBuffer(&resized))
        return;
    if (m_lastPixelSize != pixelSize()) {
        m_lastPixelSize = pixelSize();
        emit pixelSizeChanged();
    }
    if (!m_initialized) {
        m_initialized = true;
        emit initializeGL();
    } else if (resized) {
        emit resizeGL();
    }
    // The handlers may have removed the canvas or its window.
    if (!window() || !makeGLCurrent())
        return;
    if (m_context)
        m_context->bindDrawingBufferIfDefault();
    if (!m_frameCallbacks.isEmpty()) {
        callFrameCallbacks();
        if (!window() || !makeGLCurrent())
            return;
        if (m_context)
            m_context->bindDrawingBufferIfDefault();
    }
    emit paintGL();
    if (!makeGLCurrent())
        return;
    readFrame();
    update();
}

void Canvas3D::callFrameCallbacks()
{
    // Callbacks asked for while these run are for the next frame.
    m_dueCallbacks = std::exchange(m_frameCallbacks, {});
    const QJSValueList arguments { QJSValue(frameTime()) };
    while (!m_dueCallbacks.isEmpty()) {
        QJSValue callback = m_dueCallbacks.takeFirst().second;
        const QJSValue result = callback.call(arguments);
        if (result.isError())
            qWarning().noquote() << "Canvas3D: an animation-frame callback failed:"
                                 << result.toString();
    }
}

void Canvas3D::readFrame()
{
    QOpenGLFunctions *gl = m_gl->functions();
    const QSize size = m_drawingBuffer->size();
    if (m_frame.size() != size)
        m_frame = QImage(size, QImage::Format_RGBA8888);
    GLint previous = 0;
    GLint packAlignment = 4;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    gl->glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, m_drawingBuffer->handle());
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, m_frame.bits());
    gl->glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
}

void Canvas3D::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickFramebufferObject::itemChange(change, value);
    if (change == ItemSceneChange) {
        watchWindow(value.window);
        if (value.window)
            requestRender();
    } else if (change == ItemVisibleHasChanged && value.boolValue) {
        requestRender();
    }
}

void Canvas3D::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickFramebufferObject::geometryChanged(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        requestRender();
}

bool Canvas3D::eventFilter(QObject *watched, QEvent *event)
{
    // A window shown again, or brought back from being minimised, gets a fresh frame.
    if (event->type() == QEvent::Expose && watched == m_window.data()) {
        const bool exposed = m_window->isExposed();
        if (exposed && !m_windowExposed)
            requestRender();
        m_windowExposed = exposed;
    }
    return QQuickFramebufferObject::eventFilter(watched, event);
}

void Canvas3D::watchWindow(QQuickWindow *window)
{
    QObject::disconnect(m_swapConnection);
    QObject::disconnect(m_screenConnection);
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (!window)
        return;
    // A frame asked for while the canvas drew comes after the swap of the one it drew.
    m_swapConnection = connect(window, &QQuickWindow::frameSwapped, this, &Canvas3D::onFrameSwapped,
                               Qt::QueuedConnection);
    m_screenConnection = connect(window, &QWindow::screenChanged, this, &Canvas3D::onScreenChanged);
    m_windowExposed = window->isExposed();
    window->installEventFilter(this);
    if (!qFuzzyCompare(m_lastRatio, window->effectiveDevicePixelRatio())) {
        m_lastRatio = window->effectiveDevicePixelRatio();
        emit devicePixelRatioChanged();
    }
}

void Canvas3D::onFrameSwapped()
{
    if (m_renderRequested && window() && isVisible())
        polish();
}

void Canvas3D::onScreenChanged()
{
    if (!m_window || qFuzzyCompare(m_lastRatio, m_window->effectiveDevicePixelRatio()))
        return;
    m_lastRatio = m_window->effectiveDevicePixelRatio();
    emit devicePixelRatioChanged();
    // The drawing buffer follows the new pixel size.
    requestRender();
}

#include "moc_Canvas3D.cpp"
