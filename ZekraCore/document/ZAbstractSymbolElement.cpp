/*
 * Links a symbol's visual, frame and effects into one chain of nested items, in which each
 * element's source is its child item. buildDisplayChain claims the elements, which takes them out
 * of their old places, joins them from the bottom up and hangs the one that finalDisplayElement
 * picks under the symbol. Ownership is kept apart from nesting: m_symbolParent names the owning
 * symbol, and the element passes changes of its own box on to it.
 */
#include "document/ZAbstractSymbolElement.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolFrame.h"
#include "document/ZSymbolVisual.h"

namespace {

// Takes element into symbol's chain: owner set, shown, out of the item tree until linked.
void claim(ZSymbol *symbol, ZAbstractSymbolElement *element)
{
    // Uses assignSymbolParent because setSymbolParent would call addElement on the symbol in the
    // middle of the rebuild.
    element->assignSymbolParent(symbol);
    element->setVisibleVs(true);
    element->setParentItem(nullptr);
}

} // namespace

ZAbstractSymbolElement::ZAbstractSymbolElement(ZSymbol *symbol)
    : ZEditable(symbol), m_symbolParent(symbol)
{
    connect(this, &ZGrabObject::bbxChanged, this, &ZAbstractSymbolElement::onBbxChanged);
}

ZAbstractSymbolElement::~ZAbstractSymbolElement()
{
    // Cleared before the signal, so that a listener reading source() gets null.
    m_source = nullptr;
    emit sourceChanged();
}

ZPage *ZAbstractSymbolElement::page() const
{
    return m_symbolParent ? m_symbolParent->page() : nullptr;
}

ZSymbol *ZAbstractSymbolElement::symbolParent() const
{
    return m_symbolParent.data();
}

void ZAbstractSymbolElement::setSymbolParent(ZSymbol *symbol)
{
    if (symbol == m_symbolParent.data())
        return;
    if (symbol) {
        symbol->addElement(this);
    } else {
        // Not null here: symbol is null, and an equally null owner has already returned above.
        ZSymbol *previous = m_symbolParent.data();
        previous->removeElement(this, false);
    }
}

void ZAbstractSymbolElement::assignSymbolParent(ZSymbol *symbol)
{
    if (symbol == m_symbolParent.data())
        return;
    // Stored before the signal, so that listeners already read the new owner.
    m_symbolParent = symbol;
    emit symbolParentChanged();
}

void ZAbstractSymbolElement::setSource(ZAbstractSymbolElement *source)
{
    m_source = source;
    if (source) {
        source->setZ(0);
        source->setParentItem(this);
    }
    emit sourceChanged();
}

ZNamable *ZAbstractSymbolElement::parentNamable() const
{
    return m_symbolParent.data();
}

void ZAbstractSymbolElement::onBbxChanged()
{
    if (m_symbolParent)
        m_symbolParent->bbxOnSelfUpdated();
}

void ZAbstractSymbolElement::buildDisplayChain(ZSymbol *symbol, ZSymbolVisual *visual,
                                               ZSymbolFrame *frame, ZSymbolEffectGroup *group)
{
    const QList<ZSymbolEffect *> used = group ? group->usedEffects() : QList<ZSymbolEffect *>();
    // Every effect of the group is taken in, the unused ones stay outside the item tree.
    const auto claimEffects = [symbol, group]() {
        if (!group)
            return;
        const QList<ZSymbolEffect *> effects = group->effects();
        for (ZSymbolEffect *effect : effects) {
            // claim() takes the effect out of the item tree, so this has to run before
            // stackEffects; run afterwards, it would undo the new links.
            claim(symbol, effect);
            effect->setSource(nullptr);
        }
    };
    // below, then the used effects in order, each onto the next.
    const auto stackEffects = [&used](ZAbstractSymbolElement *below) {
        for (ZSymbolEffect *effect : used) {
            effect->setSource(below);
            below = effect;
        }
    };

    if (visual)
        claim(symbol, visual);
    // With used effects e1 and e2, e1 gets the visual as its source, e2 gets e1 and the frame gets
    // e2.
    if (frame && !frame->applyEffect()) {
        claimEffects();
        stackEffects(visual);
        claim(symbol, frame);
        frame->setSource(used.isEmpty() ? static_cast<ZAbstractSymbolElement *>(visual)
                                        : used.last());
    } else {
        // Here the frame gets the visual, e1 the frame and e2 e1; without a frame, e1 lies
        // directly on the visual.
        if (frame) {
            claim(symbol, frame);
            frame->setSource(visual);
        }
        claimEffects();
        if (!used.isEmpty()) {
            stackEffects(frame ? static_cast<ZAbstractSymbolElement *>(frame)
                               : static_cast<ZAbstractSymbolElement *>(visual));
        }
    }

    // The choice has to match the stacking above: the top element is nobody's source, so it still
    // has no parent item.
    if (ZAbstractSymbolElement *top = finalDisplayElement(visual, frame, group))
        top->setParentItem(symbol);
    if (symbol)
        symbol->bbxOnSelfUpdated();
}

ZAbstractSymbolElement *ZAbstractSymbolElement::finalDisplayElement(ZSymbolVisual *visual,
                                                                    ZSymbolFrame *frame,
                                                                    ZSymbolEffectGroup *group)
{
    if (frame && !frame->applyEffect())
        return frame;
    // A group without used effects gives null here, and the choice falls through to the frame,
    // then the visual.
    if (ZSymbolEffect *last = group ? group->lastUsedEffect() : nullptr)
        return last;
    if (frame)
        return frame;
    return visual;
}

#include "moc_ZAbstractSymbolElement.cpp"
