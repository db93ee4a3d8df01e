/*
 * Passes repaint, reset and serialize requests on to the live rulers item. The result tells only
 * whether there was such an item, not whether the work succeeded; without one, json stays
 * untouched.
 */
#include "startup/ZCorePageRulers.h"

#include "view/ZExplorerReferece.h"

ZCorePageRulers &ZCorePageRulers::instance()
{
    static ZCorePageRulers rulers;
    return rulers;
}

bool ZCorePageRulers::repaint()
{
    ZExplorerReferece *reference = explorerReferece();
    if (reference)
        reference->update();
    return reference;
}

bool ZCorePageRulers::reset()
{
    ZExplorerReferece *reference = explorerReferece();
    if (reference)
        reference->reset();
    return reference;
}

bool ZCorePageRulers::serialize(QJsonObject &json, bool load)
{
    ZExplorerReferece *reference = explorerReferece();
    if (reference)
        reference->serialize(json, load);
    return reference;
}
