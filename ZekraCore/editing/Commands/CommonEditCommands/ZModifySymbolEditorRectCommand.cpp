#include "editing/Commands/CommonEditCommands/ZModifySymbolEditorRectCommand.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZHistorySteps.h"
#include "runtime/ZFinite.h"

#include <cmath>

namespace {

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

} // namespace

ZModifySymbolEditorRectCommand::ZModifySymbolEditorRectCommand(ZSymbol *symbol, const QRectF &rect,
                                                               double mergeId)
    : m_symbol(symbol), m_before(symbol), m_mergeId(toMergeId(mergeId))
{
    if (symbol)
        m_old = symbol->editorRectOnSelf();
    m_new = zIsFinite(rect) ? rect : m_old;
    setText(ZStepText::forRect(m_old, m_new));
}

ZModifySymbolEditorRectCommand::~ZModifySymbolEditorRectCommand() = default;

void ZModifySymbolEditorRectCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_before.restore(m_symbol);
    m_done = false;
}

bool ZModifySymbolEditorRectCommand::prepare()
{
    redo();
    m_prepared = true;
    if (!ZCommandMerge::alive(m_symbol))
        return false;
    ZSymbolVisual *visual = m_symbol->visual();
    if (!visual || visual->isPage() || m_before.visualJson().isEmpty())
        return true;
    return m_after.visualJson() != m_before.visualJson();
}

void ZModifySymbolEditorRectCommand::redo()
{
    if (m_prepared) {
        m_prepared = false;
        return;
    }
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = true;
    if (!m_after.isEmpty()) {
        m_after.restore(m_symbol);
        return;
    }
    // The first redo makes the change; what it made is what every later redo gives back.
    m_symbol->adjustEditorRectOnSelf(m_new, false);
    m_after = ZSymbolVisualState(m_symbol);
}

bool ZModifySymbolEditorRectCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = ZCommandMerge::as<ZModifySymbolEditorRectCommand>(other);
    if (!newer || !ZCommandMerge::sameTarget(m_symbol, newer->m_symbol) ||
        !ZCommandMerge::samePositiveEdit(m_mergeId, newer->m_mergeId))
        return false;
    m_new = newer->m_new;
    m_after = newer->m_after;
    return true;
}
