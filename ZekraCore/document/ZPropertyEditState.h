#pragma once

#include "runtime/ZekraCoreExport.h"

// What an object keeps for one undoable edit of one of its properties, beyond the old and new
// value: the edit (ZModifyItemAttrbuteCommand) asks the object that owns the property for it
// before it sets the value (ZNamable::propertyEditState) and calls it after each redo and undo.
// An object whose setter changes more than the property (a turn that moves the position, a
// margin that re-places a map sheet's members) or stores another value than the one given (a
// name made unique) says so here, so the edit itself knows no property by name.
class ZEKRACORE_EXPORT ZPropertyEditState
{
public:
    virtual ~ZPropertyEditState() = default;

    // After the edit's redo set the new value; first for the first redo.
    virtual void redone(bool first) { (void)first; }
    // After the edit's undo set the old value back.
    virtual void undone() { }
    // A newer edit of the same property merged into this one (its redo has run): takes over
    // what newer recorded of the state after the change.
    virtual void merged(const ZPropertyEditState &newer) { (void)newer; }
    // Whether the setter may store another value than the one given: the edit then takes the
    // value the property holds after its first redo as its new value, so later redos set that.
    virtual bool keepsValueSet() const { return false; }
};
