/*
 * Answers the grabber by looking up the core's singletons on each call, so no pointer kept here
 * can outlive a shutdown; a missing document or designer ends the program.
 */
#include "startup/ZCoreGrabHost.h"

#include "document/ZDocument.h"
#include "document/ZTool.h" // ZExplorer.h holds a QPointer<ZTool>
#include "editing/ZDesigner.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

ZCoreGrabHost &ZCoreGrabHost::instance()
{
    static ZCoreGrabHost host;
    return host;
}

QQuickItem *ZCoreGrabHost::stageAt(int index) const
{
    return document().getStageAt(index);
}

QQuickItem *ZCoreGrabHost::pageView() const
{
    return explorer();
}

void ZCoreGrabHost::releaseDelaying()
{
    designer().setDelaying(false);
}
