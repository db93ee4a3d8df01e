/*
 * Keeps one unowned designer pointer behind two accessors, one that may return null and one that
 * aborts.
 */
#include "document/ZDesignSelection.h"

#include <QtGlobal>

namespace {

ZDesignSelection *g_designSelection = nullptr;

} // namespace

ZDesignSelection *ZDesignSelection::installed()
{
    return g_designSelection;
}

ZDesignSelection &ZDesignSelection::current()
{
    // qFatal() does not return, so the dereference below never meets null.
    if (!g_designSelection)
        qFatal("%s", "ZDesignSelection::installed()!=NULL");
    return *g_designSelection;
}

void ZDesignSelection::install(ZDesignSelection *selection)
{
    g_designSelection = selection;
}
