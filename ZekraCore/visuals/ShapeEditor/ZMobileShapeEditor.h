#pragma once

#include "document/ZEditor.h"
#include "runtime/ZekraCoreExport.h"

// The on-page editor of shapes on touch devices, made in place of ZShapeEditor when the
// program runs as the mobile variant. Same tool name, "ShapeEditor", so the shape templates
// find it the same way. The touch handling of the points is not part of it yet.
class ZEKRACORE_EXPORT ZMobileShapeEditor : public ZEditor
{
    Q_OBJECT

public:
    explicit ZMobileShapeEditor(QQuickItem *parent = nullptr);
    ~ZMobileShapeEditor() override;
};
