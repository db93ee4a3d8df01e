#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointer>

class QObject;
class ZSymbol;
class ZSymbolEffectGroup;
class ZSymbolFrame;

// The effect group and frame an editor or a visual takes off a symbol for a while, with the
// symbol they came from and the owners (parent objects) they had. While held they belong to
// the holder, so a holder that never gives them back does not leave them ownerless.
class ZEKRACORE_EXPORT ZHeldSymbolElements
{
public:
    ZHeldSymbolElements();
    // Gives nothing back: the holder does (giveBack) before it goes.
    ~ZHeldSymbolElements();
    ZHeldSymbolElements(const ZHeldSymbolElements &) = delete;
    ZHeldSymbolElements &operator=(const ZHeldSymbolElements &) = delete;

    // Every holder that holds an effect group or a frame of symbol now, the oldest holder
    // first, whoever holds it (an editor, a visual), so that the symbol's save and clone still
    // write what is held.
    static QList<const ZHeldSymbolElements *> holdersOf(const ZSymbol *symbol);

    // The symbol taken elements come from and go back to, and no other.
    ZSymbol *symbol() const;
    void setSymbol(ZSymbol *symbol);
    ZSymbolEffectGroup *effectGroup() const;
    ZSymbolFrame *frame() const;
    // Whether an effect group or a frame is held.
    bool holdsAny() const;

    // Take the symbol's group (frame) off it (setEffect(nullptr, false), setFrame(nullptr,
    // false, keepPlacement)) and hand it to holder.
    void takeEffectGroup(ZSymbolEffectGroup *group, QObject *holder);
    void takeFrame(ZSymbolFrame *frame, QObject *holder, bool keepPlacement);

    // Forgets everything and puts the held elements back on the symbol, the group before the
    // frame, with their former owners (the symbol when those are gone). Without the symbol
    // nobody else will take them: they are deleted.
    void giveBack();

private:
    QPointer<ZSymbol> m_symbol;
    QPointer<ZSymbolEffectGroup> m_group;
    QPointer<ZSymbolFrame> m_frame;
    QPointer<QObject> m_groupOwner;
    QPointer<QObject> m_frameOwner;
};
