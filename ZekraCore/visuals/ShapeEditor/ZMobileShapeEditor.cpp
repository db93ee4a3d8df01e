#include "visuals/ShapeEditor/ZMobileShapeEditor.h"

ZMobileShapeEditor::ZMobileShapeEditor(QQuickItem *parent)
    : ZEditor(QStringLiteral("ShapeEditor"), parent)
{ }

ZMobileShapeEditor::~ZMobileShapeEditor() = default;

#include "moc_ZMobileShapeEditor.cpp"
