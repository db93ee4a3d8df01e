#include "canvas/ZCanvasPaintingTools.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvasEditor.h"
#include "view/ZExplorer.h"

#include <QImage>

ZCanvasPaintingTools &ZCanvasPaintingTools::instance()
{
    static ZCanvasPaintingTools tools;
    return tools;
}

ZCanvasEditor *ZCanvasPaintingTools::currentCanvasEditor()
{
    ZExplorer *view = explorer();
    return view ? qobject_cast<ZCanvasEditor *>(view->currentTool()) : nullptr;
}

ZEditor *ZCanvasPaintingTools::createCanvasEditor()
{
    return new ZCanvasEditor;
}

bool ZCanvasPaintingTools::canvasEditorInUse() const
{
    return currentCanvasEditor();
}

bool ZCanvasPaintingTools::currentBrush(ZPaintingBrush &brush) const
{
    ZCanvasEditor *editor = currentCanvasEditor();
    const ZAbstractBrush *tip = editor ? editor->brush() : nullptr;
    if (!tip)
        return false;
    brush.source = tip->source();
    brush.color = editor->color();
    brush.mode = editor->mode();
    brush.span = tip->span();
    brush.brushSize = tip->brushSize();
    brush.flow = tip->flow();
    brush.angle = tip->angle();
    brush.sizeOffset = tip->sizeOffset();
    brush.flowOffset = tip->flowOffset();
    brush.angleOffset = tip->angleOffset();
    brush.posOffset = tip->posOffset();
    brush.hueOffset = tip->hueOffset();
    brush.satOffset = tip->satOffset();
    brush.valueOffset = tip->valueOffset();
    brush.deepen = tip->deepen();
    return true;
}

QImage ZCanvasPaintingTools::brushPreview()
{
    ZCanvasEditor *editor = currentCanvasEditor();
    return editor ? editor->brushPreview() : QImage();
}
