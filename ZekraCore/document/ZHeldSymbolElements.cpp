#include "document/ZHeldSymbolElements.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"

ZSymbol *ZHeldSymbolElements::symbol() const
{
    return m_symbol.data();
}

void ZHeldSymbolElements::setSymbol(ZSymbol *symbol)
{
    m_symbol = symbol;
}

ZSymbolEffectGroup *ZHeldSymbolElements::effectGroup() const
{
    return m_group.data();
}

ZSymbolFrame *ZHeldSymbolElements::frame() const
{
    return m_frame.data();
}

bool ZHeldSymbolElements::holdsAny() const
{
    return m_group || m_frame;
}

void ZHeldSymbolElements::takeEffectGroup(ZSymbolEffectGroup *group, QObject *holder)
{
    m_symbol->setEffect(nullptr, false);
    m_groupOwner = group->parent();
    group->setParent(holder);
    m_group = group;
}

void ZHeldSymbolElements::takeFrame(ZSymbolFrame *frame, QObject *holder, bool keepPlacement)
{
    m_symbol->setFrame(nullptr, false, keepPlacement);
    m_frameOwner = frame->parent();
    frame->setParent(holder);
    m_frame = frame;
}

void ZHeldSymbolElements::giveBack()
{
    ZSymbol *symbol = m_symbol.data();
    ZSymbolEffectGroup *group = m_group.data();
    ZSymbolFrame *frame = m_frame.data();
    const QPointer<QObject> groupOwner = m_groupOwner;
    const QPointer<QObject> frameOwner = m_frameOwner;
    *this = ZHeldSymbolElements();

    if (!symbol) {
        // The symbol is gone: nobody else will take its elements.
        delete group;
        delete frame;
        return;
    }
    // The group goes back before the frame; putting back what was taken is never refused.
    if (group) {
        group->setParent(groupOwner ? groupOwner.data() : symbol);
        symbol->restoreEffect(group);
    }
    if (frame) {
        frame->setParent(frameOwner ? frameOwner.data() : symbol);
        symbol->restoreFrame(frame);
    }
}
