/*
 * Parks a symbol's effect group and frame with a temporary holder and later returns them to the
 * same symbol. Each instance enters itself in one process-wide list when it is built and leaves it
 * when it is destroyed; holdersOf() searches that list. The order of calls is setSymbol(), a take
 * method, then giveBack(): the take methods use the symbol without checking it for null. What is
 * held is kept in QPointers, so a part deleted meanwhile reads as null.
 */
#include "document/ZHeldSymbolElements.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"

namespace {

// Every holder alive, in the order they were made; GUI thread only.
QList<const ZHeldSymbolElements *> &allHolders()
{
    static QList<const ZHeldSymbolElements *> holders;
    return holders;
}

} // namespace

ZHeldSymbolElements::ZHeldSymbolElements()
{
    allHolders().append(this);
}

ZHeldSymbolElements::~ZHeldSymbolElements()
{
    allHolders().removeOne(this);
}

QList<const ZHeldSymbolElements *> ZHeldSymbolElements::holdersOf(const ZSymbol *symbol)
{
    QList<const ZHeldSymbolElements *> found;
    if (!symbol)
        return found;
    for (const ZHeldSymbolElements *holder : qAsConst(allHolders())) {
        if (holder->m_symbol.data() == symbol && holder->holdsAny())
            found.append(holder);
    }
    return found;
}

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
    // The symbol lets go first, so the owner remembered next is the parent the group has after
    // setEffect().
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
    // The members are emptied before anything is put back, so code reached from restoreEffect() or
    // restoreFrame() that asks holdersOf() no longer finds this holder.
    m_symbol.clear();
    m_group.clear();
    m_frame.clear();
    m_groupOwner.clear();
    m_frameOwner.clear();

    if (!symbol) {
        // The symbol is gone: nobody else will take its elements.
        delete group;
        delete frame;
        return;
    }
    // The group goes back before the frame; putting back what was taken is never refused.
    if (group) {
        // The symbol also becomes the parent when the group had none at the time it was taken.
        group->setParent(groupOwner ? groupOwner.data() : symbol);
        symbol->restoreEffect(group);
    }
    if (frame) {
        frame->setParent(frameOwner ? frameOwner.data() : symbol);
        symbol->restoreFrame(frame);
    }
}
