/*
 * Looks up the page view's current tool afresh for each query, so no editor pointer is kept that
 * could go stale. When that tool is no canvas editor, the queries answer false or a null image.
 */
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
    // Only the ZCanvasPen base part of brush is assigned from the tip; colour and mode come from
    // the editor.
    static_cast<ZCanvasPen &>(brush) = tip->pen();
    brush.color = editor->color();
    brush.mode = editor->mode();
    return true;
}

QImage ZCanvasPaintingTools::brushPreview()
{
    ZCanvasEditor *editor = currentCanvasEditor();
    return editor ? editor->brushPreview() : QImage();
}
