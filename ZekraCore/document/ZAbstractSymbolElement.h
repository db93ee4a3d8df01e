#pragma once

#include "document/ZEditable.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

class ZPage;
class ZSymbol;
class ZSymbolEffectGroup;
class ZSymbolFrame;
class ZSymbolVisual;

// An element of a symbol: its visual, its frame or one of its effects. Each element shows
// the element beneath it in the symbol's display chain, its source, as a child item.
class ZEKRACORE_EXPORT ZAbstractSymbolElement : public ZEditable
{
    Q_OBJECT
    Q_PROPERTY(
        ZSymbol *symbolParent READ symbolParent WRITE setSymbolParent NOTIFY symbolParentChanged)
    Q_PROPERTY(ZAbstractSymbolElement *source READ source NOTIFY sourceChanged)

public:
    // symbol becomes both the parent item and the owning symbol.
    Q_INVOKABLE explicit ZAbstractSymbolElement(ZSymbol *symbol = nullptr);
    // Clears the source (emitting sourceChanged).
    ~ZAbstractSymbolElement() override;

    // The owning symbol's page, null without a symbol.
    Q_INVOKABLE virtual ZPage *page() const;

    ZSymbol *symbolParent() const;
    // Nothing when unchanged. A symbol takes the element through ZSymbol::addElement (which
    // also takes it from its previous symbol); null removes it from its symbol without
    // deleting it.
    void setSymbolParent(ZSymbol *symbol);
    // Records the owning symbol only, emitting symbolParentChanged on change; the symbol and
    // the effect group call it while they rearrange their elements.
    void assignSymbolParent(ZSymbol *symbol);

    ZAbstractSymbolElement *source() const { return m_source; }
    // Stores source and, when it is not null, sets its z to 0 and makes it a child item of
    // this element; emits sourceChanged every time.
    void setSource(ZAbstractSymbolElement *source);

    // The owning symbol.
    ZNamable *parentNamable() const override;

    // The display chain of a symbol. Stacks visual, frame and the used effects of group so
    // that each element is the source of the one above it: visual, frame, effects when the
    // frame applies effects (or there is no frame), else visual, effects, frame. Every element
    // is claimed for symbol (owner set, visibleVs true); unused effects stay outside the item
    // tree. The top element becomes a child item of symbol, and the symbol's box is updated.
    // ZSymbol::updateVisualFrameEffect runs this with its own elements.
    static void buildDisplayChain(ZSymbol *symbol, ZSymbolVisual *visual, ZSymbolFrame *frame,
                                  ZSymbolEffectGroup *group);
    // The top element of that chain: a frame that does not apply effects, else the last used
    // effect, else the frame, else the visual (null when there is none).
    // ZSymbol::finalDisplayElement answers with this.
    static ZAbstractSymbolElement *finalDisplayElement(ZSymbolVisual *visual, ZSymbolFrame *frame,
                                                       ZSymbolEffectGroup *group);

signals:
    void sourceChanged();
    void symbolParentChanged();
    void active();
    void inactive();
    void parentPageEnter();
    void parentPageLeave();

private slots:
    // Updates the owning symbol's box when this element's box changes.
    void onBbxChanged();

private:
    QPointer<ZSymbol> m_symbolParent;
    QPointer<ZAbstractSymbolElement> m_source;
};
