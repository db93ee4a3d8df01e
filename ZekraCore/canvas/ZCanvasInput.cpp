#include "canvas/ZCanvasInput.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasHost.h"
#include "canvas/ZCanvasRasterHistory.h"
#include "canvas/ZCanvasSelection.h"
#include "document/ZTool.h"
#include "runtime/ZekraCore.h"

#include <QHoverEvent>
#include <QKeyEvent>
#include <QMouseEvent>

ZCanvasInput::ZCanvasInput(ZCanvasHost *editor) : m_editor(editor) { }

void ZCanvasInput::redrawOutline()
{
    if (m_editor->paintsWithBrushOutline())
        m_editor->update();
}

void ZCanvasInput::press(QMouseEvent *event)
{
    m_editor->canvasSelection().wakeCrawl();
    ZCanvas *c = m_editor->canvas();
    if (!c) {
        event->ignore();
        return;
    }
    event->accept();
    // A release still waiting for its region is carried out first: what this press paints
    // comes after it, on the raster and in the history.
    m_editor->settleBrushes();
    // A press without a release in between ends the earlier stroke as its own step.
    m_editor->rasterHistory().closeStroke();
    const QPointF mapped = m_editor->mapToCanvas(event->localPos());
    m_activeHandle = -1;
    m_previousPoint = mapped - c->bbxOnSelf().topLeft();
    ZAbstractBrush *brush = m_editor->brush();
    if (c->bbxOnSelf().contains(mapped)) {
        if (m_activeHandle < 0 && brush) {
            brush->mousePressEvent(event, 1.0);
            m_editor->rasterHistory().flushDirty();
        }
    } else if (!m_editor->isMobile() && !m_editor->isPreviewing() && zekraValid()) {
        selector().setIsUsing(true);
    }
}

void ZCanvasInput::move(QMouseEvent *event)
{
    m_editor->canvasSelection().wakeCrawl();
    if (m_editor->canvas()) {
        ZAbstractBrush *brush = m_editor->brush();
        if (m_activeHandle < 0 && brush) {
            brush->mouseMoveEvent(event, 1.0);
            m_editor->rasterHistory().flushDirty();
        }
        // After the brush: it reads the position before the move.
        m_previousPoint = m_editor->mapToCanvasLocal(event->localPos());
    }
    m_hoverPosition = event->localPos();
    m_hovering = true;
    redrawOutline();
}

void ZCanvasInput::release(QMouseEvent *event)
{
    m_editor->canvasSelection().wakeCrawl();
    if (ZAbstractBrush *brush = m_editor->brush()) {
        brush->mouseReleaseEvent(event, 1.0);
        m_editor->rasterHistory().flushDirty();
    }
    m_editor->rasterHistory().closeStroke();
}

void ZCanvasInput::doubleClick(QMouseEvent *event)
{
    m_editor->canvasSelection().wakeCrawl();
    if (ZAbstractBrush *brush = m_editor->brush()) {
        brush->mouseDoubleClickEvent(event);
        m_editor->rasterHistory().flushDirty();
    }
}

void ZCanvasInput::ungrab()
{
    m_editor->rasterHistory().flushDirty();
    m_editor->rasterHistory().closeStroke();
}

void ZCanvasInput::hover(QHoverEvent *event)
{
    // The window repeats a hover at the pointer's place after frames that moved items; only
    // a pointer that moved is input.
    if (!m_hovering || event->posF() != m_hoverPosition)
        m_editor->canvasSelection().wakeCrawl();
    ZAbstractBrush *brush = m_editor->brush();
    if (m_editor->canvas() && m_activeHandle < 0 && brush) {
        brush->hoverMoveEvent(event);
        m_editor->rasterHistory().flushDirty();
    }
    m_hoverPosition = event->posF();
    m_hovering = true;
    redrawOutline();
}

void ZCanvasInput::keyPress(QKeyEvent *event)
{
    m_editor->canvasSelection().wakeCrawl();
    // Space pans the page view; shortcuts with Ctrl, Alt or Meta belong to the interface.
    if (event->key() == Qt::Key_Space ||
        (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        event->ignore();
        return;
    }
    event->accept();
    ZAbstractBrush *brush = m_editor->brush();
    if (brush && m_editor->canvas()) {
        m_editor->settleBrushes();
        brush->keyPressEvent(event);
        m_editor->rasterHistory().flushDirty();
        m_editor->rasterHistory().closeStroke();
    }
}

void ZCanvasInput::keyRelease(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    ZAbstractBrush *brush = m_editor->brush();
    if (brush && m_editor->canvas())
        brush->keyReleaseEvent(event);
}

void ZCanvasInput::shortcutOverride(QKeyEvent *key)
{
    const bool modifierOnly = key->key() == Qt::Key_Control || key->key() == Qt::Key_Alt ||
        key->key() == Qt::Key_Meta || key->key() == Qt::Key_Shift || key->key() == Qt::Key_AltGr;
    if (!modifierOnly &&
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        m_editor->settleBrushes();
        m_editor->rasterHistory().flushDirty();
        m_editor->rasterHistory().closeStroke();
    }
}
