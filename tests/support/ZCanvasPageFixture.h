#pragma once

#include "canvas/ZCanvasEditor.h"

#include <QPointF>

#include <memory>

class QImage;
class ZCanvas;
class ZPageViewFixture;

// Raster canvases on the stage of a ZPageViewFixture and canvas editors on them, installed as
// the page view's tool, for the tests of the canvas editor's brushes and tools. It owns
// nothing: the stage owns the canvases, the test its editors.
class ZCanvasPageFixture
{
public:
    explicit ZCanvasPageFixture(ZPageViewFixture &page) : m_page(page) { }

    // A canvas symbol of the canvas template on the stage, its top left at position and at
    // z, holding image (premultiplied ARGB).
    ZCanvas *addCanvas(const QPointF &position, const QImage &image, qreal z = 0) const;
    // editor on canvas in mode (an EditorMode value), then the page view's current tool.
    void install(ZCanvasEditor &editor, ZCanvas *canvas, int mode = ZCanvasEditor::Normal) const;
    // The selector back as the page view's current tool, then editor deleted.
    void removeEditor(std::unique_ptr<ZCanvasEditor> &editor) const;

private:
    ZPageViewFixture &m_page;
};
