#pragma once

#include "canvas/ZAbstractBrush.h"
#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>

// The brush of the canvas editor's Select mode. It takes no input of its own: a press, move or
// release changes no pixel and leaves the selection as it is.
class ZEKRACORE_EXPORT ZSelectRegion : public ZAbstractBrush
{
    Q_OBJECT

public:
    explicit ZSelectRegion(ZCanvasEditor *editor);
    ~ZSelectRegion() override;
};

// The region of path on a raster of width x height pixels, as the selection takes it once the
// editor's region task delivers. Runs on a worker thread and touches no shared object. It
// returns path unchanged: no pixel alignment is applied.
ZEKRACORE_EXPORT QPainterPath pathToPixelRegion(const QPainterPath &path, int width, int height);
