/*
 * Forwards one object's selected state to the installed designer selection, and returns early when
 * there is no designer or the state already matches.
 */
#include "document/ZSelectionProxy.h"

#include "document/ZDesignSelection.h"
#include "runtime/Globals.h"

bool isSelectedInDesigner(const QObject *object)
{
    ZDesignSelection *designer = ZDesignSelection::installed();
    return designer && designer->isSelected(const_cast<QObject *>(object));
}

void setSelectedInDesigner(QObject *object, bool selected, bool clearFirst)
{
    ZDesignSelection *designer = ZDesignSelection::installed();
    // For an object that is already selected, clearFirst has no effect: the other selected objects
    // stay selected.
    if (selected == isSelectedInDesigner(object) || !designer)
        return;
    if (selected)
        designer->select(object, clearFirst);
    else
        designer->unselect(object);
}
