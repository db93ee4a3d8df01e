#include "visuals/ShapeEditor/ZShapeEditor.h"

ZShapeEditor::ZShapeEditor(QQuickItem *parent) : ZEditor(QStringLiteral("ShapeEditor"), parent) { }

ZShapeEditor::~ZShapeEditor() = default;

#include "moc_ZShapeEditor.cpp"
