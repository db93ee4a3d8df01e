/*
 * Switches the editor between modes and selection tools, and routes mouse, hover and key events to
 * m_input. A mode change closes the open stroke, chooses the brush for the new mode, then
 * announces the brush properties and the mode. Touch positions given as plain coordinates become
 * left-button mouse events and take the same path as real ones. The tool hint is refreshed after
 * each mode or tool change.
 */
#include "canvas/ZCanvasEditor.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTouchEvent>

namespace {

// The page-view cursor of a mode; CT_COUNT for a mode that keeps the cursor.
ZExplorer::ZCursorType cursorForMode(int mode)
{
    switch (mode) {
    case ZCanvasEditor::Normal:
    case ZCanvasEditor::Eraser:
    case ZCanvasEditor::Smear:
        return ZExplorer::CT_DOT;
    case ZCanvasEditor::Select:
        return ZExplorer::CT_NORMAL;
    case ZCanvasEditor::MattingPixel:
        return ZExplorer::CT_MATTINGPIXEL;
    case ZCanvasEditor::MattingShape:
        return ZExplorer::CT_MATTINGSHAPE;
    case ZCanvasEditor::MattingFill:
        return ZExplorer::CT_MATTINGFILL;
    default:
        return ZExplorer::CT_COUNT;
    }
}

} // namespace

void ZCanvasEditor::setOperatorMode(OperatorMode mode)
{
    if (mode == m_operatorMode)
        return;
    m_operatorMode = mode;
    emit operatorModeChanged();
}

void ZCanvasEditor::setDrawToolMode(DrawToolMode mode)
{
    // There is no check for an unchanged tool, so choosing the current one again emits the signal
    // and shows its hint again.
    m_drawToolMode = mode;
    emit drawToolChanged();
    showToolHint();
}

QString ZCanvasEditor::toolHint() const
{
    // Only Select mode has hints; an empty string tells showToolHint to take down the one on
    // display.
    if (m_mode != Select)
        return QString();
    const QString modifiers = QStringLiteral("（Shift 添加，Alt 减去，Ctrl+拖动 移动选区）");
    switch (m_drawToolMode) {
    case Rectangle:
        return QStringLiteral("拖动绘制矩形选区") + modifiers;
    case Ellipse:
        return QStringLiteral("拖动绘制椭圆选区") + modifiers;
    case Polygon:
        return QStringLiteral("单击添加多边形的顶点，双击闭合") + modifiers;
    case Bezier:
        return QStringLiteral("单击或拖动添加锚点，回到起点闭合") + modifiers;
    case Magic:
        return QStringLiteral("单击选取颜色相近的区域") + modifiers;
    case Lasso:
        return QStringLiteral("单击添加顶点，双击闭合，Esc 取消");
    }
    return QString();
}

void ZCanvasEditor::showToolHint()
{
    if (m_mobile || !zekraValid() || !g_logger)
        return;
    // m_hintShown records that a hint was put up here, so the empty message is sent once, and not
    // at all when no hint was shown.
    const QString hint = isUsing() ? toolHint() : QString();
    if (!hint.isEmpty()) {
        g_logger->showInfo(hint);
        m_hintShown = true;
    } else if (m_hintShown) {
        g_logger->showInfo(QString());
        m_hintShown = false;
    }
}

bool ZCanvasEditor::paintsWithBrushOutline() const
{
    return m_mode == Normal || m_mode == Eraser || m_mode == Smear;
}

void ZCanvasEditor::setMode(int mode)
{
    // With no brushes loaded the request is dropped and m_mode keeps its old value, so the caller
    // must ask again later.
    if (mode == m_mode || m_brushSet.brushes().isEmpty())
        return;
    // A stroke belongs to the brush that painted it.
    m_raster.closeStroke();
    m_mode = mode;
    m_brushSet.choose(mode);
    updateRegionHeap();
    const ZExplorer::ZCursorType cursor = cursorForMode(mode);
    // CT_COUNT means the mode has no cursor of its own, so the present one stays.
    if (cursor != ZExplorer::CT_COUNT && isUsing() && zekraValid())
        explorer()->setCursor(cursor, 0.0);
    if (mode == Select) {
        if (ZCanvas *c = canvas())
            c->canvas()->setAntialiasing(false);
    }
    if (paintsWithBrushOutline())
        update();
    // These signals follow choose(), so a listener that reads a property back gets the value for
    // the new mode; modeChanged comes last.
    emit sourceChanged();
    emit colorChanged();
    emit spanChanged();
    emit brushSizeChanged();
    emit flowChanged();
    emit angleChanged();
    emit sizeOffsetChanged();
    emit angleOffsetChanged();
    emit posOffsetChanged();
    emit flowOffsetChanged();
    emit hueOffsetChanged();
    emit satOffsetChanged();
    emit valueOffsetChanged();
    emit modeChanged();
    showToolHint();
}

// --- Input ---

bool ZCanvasEditor::event(QEvent *event)
{
    // Qt sends ShortcutOverride before it matches shortcuts, and accepting it turns the key into
    // an ordinary key press. The event still goes on to the base class.
    if (event->type() == QEvent::ShortcutOverride)
        m_input.shortcutOverride(static_cast<QKeyEvent *>(event));
    return ZEditor::event(event);
}

void ZCanvasEditor::mousePressEvent(QMouseEvent *event)
{
    m_input.press(event);
}

void ZCanvasEditor::mouseMoveEvent(QMouseEvent *event)
{
    m_input.move(event);
}

void ZCanvasEditor::mouseReleaseEvent(QMouseEvent *event)
{
    m_input.release(event);
}

void ZCanvasEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_input.doubleClick(event);
}

void ZCanvasEditor::mouseUngrabEvent()
{
    m_input.ungrab();
}

void ZCanvasEditor::hoverMoveEvent(QHoverEvent *event)
{
    m_input.hover(event);
}

void ZCanvasEditor::keyPressEvent(QKeyEvent *event)
{
    m_input.keyPress(event);
}

void ZCanvasEditor::keyReleaseEvent(QKeyEvent *event)
{
    m_input.keyRelease(event);
}

void ZCanvasEditor::touchEvent(QTouchEvent *event)
{
    // An accepted touch is not turned into mouse events by Qt Quick, so it doesn't reach press,
    // move and release that way.
    event->accept();
}

void ZCanvasEditor::mobileMousePressEvent(int x, int y)
{
    // The event lives on the stack, so handlers must not keep its pointer after they return.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&event);
}

void ZCanvasEditor::mobileMouseMoveEvent(int x, int y)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mouseMoveEvent(&event);
}

void ZCanvasEditor::mobileMouseReleaseEvent(int x, int y)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mouseReleaseEvent(&event);
}
