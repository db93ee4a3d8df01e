#include "canvas/ZTracingRegion.h"

ZTracingRegion::ZTracingRegion(ZCanvasEditor *editor) : ZAbstractBrush(editor) { }

ZTracingRegion::~ZTracingRegion() = default;

#include "moc_ZTracingRegion.cpp"
