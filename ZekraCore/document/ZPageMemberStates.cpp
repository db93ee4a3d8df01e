/*
 * Records where the symbols of a page stand by walking it depth first, and replays that record
 * later. saveSheet and saveMembers append to two lists without clearing them, so several calls on
 * one object add up. restore reads both lists and changes neither, so the same states can be put
 * back more than once.
 */
#include "document/ZPageMemberStates.h"

#include "document/ZItemPlacement.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"

namespace {

// The property through which a map sheet's geographic extent is read and set.
constexpr char kExtentProperty[] = "spatialPosition";

// Deeper than any group a document holds; a cycle cannot loop here.
constexpr int kMaxDepth = 64;

} // namespace

void ZPageMemberStates::saveSheet(ZSymbolVisual *visual, bool withRect)
{
    if (visual && visual->metaObject()->indexOfProperty(kExtentProperty) >= 0)
        m_sheets.append(SheetState { visual, visual->editorRect(),
                                     visual->property(kExtentProperty).toRectF(), withRect });
}

void ZPageMemberStates::saveMembers(ZPage *page)
{
    saveMembers(page, 0);
}

void ZPageMemberStates::saveMembers(ZPage *page, int depth)
{
    if (!page || depth > kMaxDepth)
        return;
    const QList<ZSymbol *> symbols = page->storedSymbols();
    for (ZSymbol *symbol : symbols) {
        MemberState state;
        state.symbol = symbol;
        state.position = symbol->position();
        state.rotation = symbol->rotationZ();
        ZSymbolVisual *visual = symbol->visual();
        // A nested page gets no visual state of its own: the recursion below records its members
        // one by one, and restore skips the empty state.
        if (visual && !visual->isPage())
            visual->onSerialize(state.visualState, false);
        // Appended before the recursion, so the backward walk in restore reaches the members
        // before their group.
        m_members.append(state);
        if (visual && visual->isPage()) {
            saveSheet(visual);
            saveMembers(qobject_cast<ZPage *>(visual), depth + 1);
        }
    }
}

void ZPageMemberStates::restore() const
{
    for (const SheetState &sheet : m_sheets) {
        if (!sheet.map)
            continue;
        if (sheet.withRect)
            sheet.map->adjustEditorRect(sheet.rect, false);
        sheet.map->setProperty(kExtentProperty, sheet.extent);
    }
    for (int k = m_members.size() - 1; k >= 0; --k) {
        const MemberState &member = m_members.at(k);
        ZSymbol *symbol = member.symbol.data();
        if (!symbol)
            continue;
        if (ZSymbolVisual *visual = symbol->visual(); visual && !member.visualState.isEmpty()) {
            // onSerialize writes into the object when saving, so it gets a copy here and the
            // record stays intact.
            QJsonObject state = member.visualState;
            visual->onSerialize(state, true);
        }
        // The position goes last, since a turn can move it.
        symbol->setRotationZ(member.rotation);
        ZItemPlacement::setPositionExactly(symbol, member.position);
    }
}
