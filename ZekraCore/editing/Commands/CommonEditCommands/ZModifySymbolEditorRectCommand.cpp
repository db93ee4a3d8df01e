#include "editing/Commands/CommonEditCommands/ZModifySymbolEditorRectCommand.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZHistorySteps.h"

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
            m_members.saveSheet(visual);
            m_members.saveMembers(qobject_cast<ZPage *>(visual));
        }
    }
    m_new = isFinite(rect) ? rect : m_old;
    setText(ZStepText::forRect(m_old, m_new));
}

ZModifySymbolEditorRectCommand::~ZModifySymbolEditorRectCommand() = default;

void ZModifySymbolEditorRectCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    if (m_symbol->isPageVisual()) {
        // The map sheets get their size and extent back first, then the members their saved
        // places, inner ones first.
        m_members.restore();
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

bool ZModifySymbolEditorRectCommand::prepare()
{
    redo();
    m_prepared = true;
    if (!ZCommandMerge::alive(m_symbol))
        return false;
    ZSymbolVisual *visual = m_symbol->visual();
    if (!visual || visual->isPage() || m_visualState.isEmpty())
        return true;
    QJsonObject now;
    visual->onSerialize(now, false);
    return now != m_visualState;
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
