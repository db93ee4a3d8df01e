#pragma once

#include "document/ZPageMemberStates.h"
#include "runtime/ZekraCoreExport.h"

#include <QJsonObject>

class ZSymbol;

// The saved state of one symbol's visual, to put it back exactly where computing it back from a
// rectangle would not (a group scaled unevenly with a turned symbol in it, a flip, a text that
// reflowed): for a visual that is no page, what its onSerialize writes; for a group (a page
// visual), every symbol in it at any depth with its place and visual state, and the map sheets
// among the symbol's visual and its members (ZPageMemberStates). The symbol's own position and
// rotation are not part of it.
class ZEKRACORE_EXPORT ZSymbolVisualState
{
public:
    ZSymbolVisualState() = default;
    // The state of symbol's visual now; empty without a symbol or visual.
    explicit ZSymbolVisualState(ZSymbol *symbol);

    // Gives symbol's visual this state back and tells the symbol's views that its box changed.
    // Nothing for an empty state or a symbol without a visual.
    void restore(ZSymbol *symbol) const;

    bool isEmpty() const { return m_visualState.isEmpty() && m_members.isEmpty(); }
    // The serialised state of a visual that is no page; empty for a group.
    const QJsonObject &visualJson() const { return m_visualState; }

private:
    QJsonObject m_visualState;
    ZPageMemberStates m_members;
};
