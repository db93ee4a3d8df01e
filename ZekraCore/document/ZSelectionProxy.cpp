#include "document/ZSelectionProxy.h"

#include "editing/ZDesigner.h"
#include "runtime/Globals.h"

bool isSelectedInDesigner(const QObject *object)
{
    return g_designer && g_designer->isSelected(const_cast<QObject *>(object));
}

void setSelectedInDesigner(QObject *object, bool selected, bool clearFirst)
{
    if (selected == isSelectedInDesigner(object) || !g_designer)
        return;
    if (selected)
        g_designer->select(object, clearFirst);
    else
        g_designer->unselect(object);
}
