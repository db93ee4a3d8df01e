#include "editing/Commands/CommonEditCommands/ZModifySymbolEditorRectCommand.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"

#include <cmath>

namespace {

bool isFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
        std::isfinite(rect.height());
}

// The merge id as a 64-bit integer; a value that has none (not finite, out of range) gives the
// id that never merges.
ZMergeId toMergeId(double mergeId)
{
    // 2^63: the first value beyond the range (exactly representable as a double).
    constexpr double kLimit = 9223372036854775808.0;
    if (!std::isfinite(mergeId) || mergeId >= kLimit || mergeId < -kLimit)
        return kNoMergeId;
    return static_cast<ZMergeId>(mergeId);
}

// The property through which a map sheet's geographic extent is read and set.
constexpr char kExtentProperty[] = "spatialPosition";

// Appends the rectangle and extent of visual when it is a map sheet: a sheet is a page
// visual with a size and extent of its own, which its members' states do not give back. A
// sheet is known by its extent property, so the command needs no map type.
template <typename Sheet> void saveSheet(ZSymbolVisual *visual, QList<Sheet> &sheets)
{
    if (visual && visual->metaObject()->indexOfProperty(kExtentProperty) >= 0)
        sheets.append(
            Sheet { visual, visual->editorRect(), visual->property(kExtentProperty).toRectF() });
}

// Appends the state of every symbol on page, and of the symbols of groups in it, outer first;
// the map sheets among them to sheets.
template <typename State, typename Sheet>
void saveMembers(ZPage *page, QList<State> &states, QList<Sheet> &sheets, int depth = 0)
{
    // Deeper than any group a document holds; a cycle cannot loop here.
    if (!page || depth > 64)
        return;
    const QList<ZSymbol *> symbols = page->storedSymbols();
    for (ZSymbol *symbol : symbols) {
        State state;
        state.symbol = symbol;
        state.position = symbol->position();
        state.rotation = symbol->rotationZ();
        ZSymbolVisual *visual = symbol->visual();
        if (visual && !visual->isPage())
            visual->onSerialize(state.visualState, false);
        states.append(state);
        if (visual && visual->isPage()) {
            saveSheet(visual, sheets);
            saveMembers(qobject_cast<ZPage *>(visual), states, sheets, depth + 1);
        }
    }
}

} // namespace

ZModifySymbolEditorRectCommand::ZModifySymbolEditorRectCommand(ZSymbol *symbol, const QRectF &rect,
                                                               double mergeId)
    : m_symbol(symbol), m_mergeId(toMergeId(mergeId))
{
    if (symbol) {
        m_old = symbol->editorRectOnSelf();
        ZSymbolVisual *visual = symbol->visual();
        if (visual && !visual->isPage())
            visual->onSerialize(m_visualState, false);
        else if (visual) {
            saveSheet(visual, m_sheets);
            saveMembers(qobject_cast<ZPage *>(visual), m_members, m_sheets);
        }
    }
    m_new = isFinite(rect) ? rect : m_old;
}

ZModifySymbolEditorRectCommand::~ZModifySymbolEditorRectCommand() = default;

void ZModifySymbolEditorRectCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    if (m_symbol->isPageVisual()) {
        // The map sheets get their size and extent back first, outer ones first: each
        // re-places its members, which then get their saved places back below.
        for (const SheetState &sheet : qAsConst(m_sheets)) {
            if (!sheet.map)
                continue;
            sheet.map->adjustEditorRect(sheet.rect, false);
            sheet.map->setProperty(kExtentProperty, sheet.extent);
        }
        // Inner symbols first, so a group in the group gets its members back before its own
        // placement.
        for (int k = m_members.size() - 1; k >= 0; --k) {
            const MemberState &member = m_members.at(k);
            ZSymbol *symbol = member.symbol.data();
            if (!symbol)
                continue;
            if (ZSymbolVisual *visual = symbol->visual(); visual && !member.visualState.isEmpty()) {
                QJsonObject state = member.visualState;
                visual->onSerialize(state, true);
            }
            symbol->setRotationZ(member.rotation);
            symbol->setPosition(member.position);
        }
        if (ZSymbolVisual *visual = m_symbol->visual())
            emit visual->editorRectChanged();
        emit m_symbol->bbxChanged();
    } else if (ZSymbolVisual *visual = m_symbol->visual()) {
        if (!m_visualState.isEmpty()) {
            QJsonObject state = m_visualState;
            visual->onSerialize(state, true);
        }
    }
    m_done = false;
}

void ZModifySymbolEditorRectCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = true;
    m_symbol->adjustEditorRectOnSelf(m_new, false);
}

bool ZModifySymbolEditorRectCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = ZCommandMerge::as<ZModifySymbolEditorRectCommand>(other);
    if (!newer || !ZCommandMerge::sameTarget(m_symbol, newer->m_symbol) ||
        !ZCommandMerge::samePositiveEdit(m_mergeId, newer->m_mergeId))
        return false;
    m_new = newer->m_new;
    return true;
}
