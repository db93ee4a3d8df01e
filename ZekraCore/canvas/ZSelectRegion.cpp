#include "canvas/ZSelectRegion.h"

ZSelectRegion::ZSelectRegion(ZCanvasEditor *editor) : ZAbstractBrush(editor) { }

ZSelectRegion::~ZSelectRegion() = default;

QPainterPath pathToPixelRegion(const QPainterPath &path, int, int)
{
    return path;
}

#include "moc_ZSelectRegion.cpp"
