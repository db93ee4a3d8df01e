#pragma once

#include "canvas/ZAbstractBrush.h"
#include "runtime/ZekraCoreExport.h"

// The brush of the canvas editor's three matting modes (magic eraser, cut out shape, paint
// bucket). It takes no input of its own: a press, move or release changes no pixel.
class ZEKRACORE_EXPORT ZTracingRegion : public ZAbstractBrush
{
    Q_OBJECT

public:
    explicit ZTracingRegion(ZCanvasEditor *editor);
    ~ZTracingRegion() override;
};
