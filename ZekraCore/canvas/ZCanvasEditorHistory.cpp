/*
 * Passes undo points, undo, clearing, loading and saving straight to m_raster and returns its
 * results; resizeCanvas accepts a rectangle but changes nothing.
 */
#include "canvas/ZCanvasEditor.h"

bool ZCanvasEditor::undo()
{
    return m_raster.undo();
}

void ZCanvasEditor::setUndoPoint()
{
    m_raster.setUndoPoint();
}

void ZCanvasEditor::clearByColor(const QColor &color)
{
    m_raster.clearByColor(color);
}

void ZCanvasEditor::load(const QUrl &url)
{
    m_raster.load(url);
}

bool ZCanvasEditor::save(const QUrl &url)
{
    return m_raster.save(url);
}

void ZCanvasEditor::resizeCanvas(const QRect &) { }
