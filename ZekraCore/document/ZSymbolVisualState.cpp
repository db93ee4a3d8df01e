#include "document/ZSymbolVisualState.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"

ZSymbolVisualState::ZSymbolVisualState(ZSymbol *symbol)
{
    ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
    if (!visual)
        return;
    if (!visual->isPage()) {
        visual->onSerialize(m_visualState, false);
        return;
    }
    m_members.saveSheet(visual);
    m_members.saveMembers(qobject_cast<ZPage *>(visual));
}

void ZSymbolVisualState::restore(ZSymbol *symbol) const
{
    ZSymbolVisual *visual = symbol ? symbol->visual() : nullptr;
    if (!visual || isEmpty())
        return;
    if (visual->isPage()) {
        // The map sheets get their size and extent back first, then the members their saved
        // places, inner ones first.
        m_members.restore();
        emit visual->editorRectChanged();
    } else if (!m_visualState.isEmpty()) {
        QJsonObject state = m_visualState;
        visual->onSerialize(state, true);
    }
    emit symbol->bbxChanged();
}
