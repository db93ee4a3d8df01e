#pragma once

class QObject;

// The "selected" state of a stage or a symbol, which the designer keeps: these read and change
// the designer's selection for one object. Without a designer nothing is selected and nothing
// changes.

// True when the designer's selection holds object.
bool isSelectedInDesigner(const QObject *object);

// Adds object to the designer's selection (clearFirst: it replaces what was selected) or takes
// it out; nothing when the object's state is already the one asked for.
void setSelectedInDesigner(QObject *object, bool selected, bool clearFirst);
