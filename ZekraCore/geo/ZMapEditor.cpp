#include "geo/ZMapEditor.h"

ZMapEditor::ZMapEditor(QObject *parent) : QObject(parent) { }
ZMapEditor::~ZMapEditor() = default;
