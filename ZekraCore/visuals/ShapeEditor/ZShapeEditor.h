#pragma once

#include "document/ZEditor.h"
#include "runtime/ZekraCoreExport.h"

// The on-page editor of shapes (desktop): the tool named "ShapeEditor" that every shape
// template names as its editor. The resource library makes one at start-up and keeps it until
// shut-down; it re-targets it to the shape being edited. The handles and their input come
// with the editor's content item, which is not part of it yet.
class ZEKRACORE_EXPORT ZShapeEditor : public ZEditor
{
    Q_OBJECT

public:
    explicit ZShapeEditor(QQuickItem *parent = nullptr);
    ~ZShapeEditor() override;
};
