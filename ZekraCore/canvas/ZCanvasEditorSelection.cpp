#include "canvas/ZCanvasEditor.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"

#include <QPolygonF>

QPoint ZCanvasEditor::moveSelection(const QPoint &offset)
{
    ZCanvas *c = canvas();
    if (!c)
        return QPoint();
    return m_selection.move(offset, c->bbxOnSelf());
}

QRect ZCanvasEditor::selectionStrip() const
{
    if (!hasSelection() || !canvas())
        return QRect();
    const QRectF bounds = m_selection.bounds();
    const QPolygonF corners({ mapFromCanvas(bounds.topLeft()), mapFromCanvas(bounds.topRight()),
                              mapFromCanvas(bounds.bottomRight()),
                              mapFromCanvas(bounds.bottomLeft()) });
    // The outline is one cosmetic pixel wide; the margin covers its antialiased edge.
    return corners.boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3);
}

void ZCanvasEditor::onFutureFinished()
{
    m_selection.takeRegion();
}

void ZCanvasEditor::onTimer()
{
    m_selection.crawlTick();
}

void ZCanvasEditor::update(const QRect &rect)
{
    // The painted item unites every rect asked for before the next frame, and a null rect
    // counts only when it comes alone: a rect after it would shrink the whole repaint and
    // leave what the whole one was for (an abandoned edge, say) on screen. So while a whole
    // repaint is pending, a rect asks for the whole again.
    if (rect.isNull() || m_wholeUpdatePending) {
        m_wholeUpdatePending = true;
        ZEditor::update(QRect());
        return;
    }
    ZEditor::update(rect);
}

void ZCanvasEditor::onDeleteContent()
{
    if (!brush())
        return;
    m_brushSet.settle();
    brush()->onDeleteSelection();
    m_raster.flushDirty();
    m_raster.closeStroke();
}

bool ZCanvasEditor::enableDelete() const
{
    return hasSelection();
}

void ZCanvasEditor::dropSelection()
{
    m_brushSet.dropGestures();
    m_selection.clear();
}
