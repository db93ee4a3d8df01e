#include "editing/Commands/CommonEditCommands/ZSymbolGroupCommand.h"

#include "document/ZDesignSelection.h"
#include "editing/Commands/CommonEditCommands/ZStoredOrder.h"

#include "document/ZDefaultNames.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "runtime/ZekraCore.h"

#include <QObject>

ZSymbolGroupCommand::ZSymbolGroupCommand(ZPage *page, const QList<ZSymbol *> &symbols,
                                         const QString &blenderGuid)
    : m_blenderGuid(blenderGuid), m_page(page)
{
    setText(QStringLiteral("组合"));
    QList<ZSymbol *> unique;
    for (ZSymbol *symbol : symbols) {
        if (symbol && !unique.contains(symbol))
            unique.append(symbol);
    }
    const QList<ZSymbol *> sorted = ZPage::getSortedSymbolsByZ(unique, true);
    for (ZSymbol *symbol : sorted) {
        m_children.append(symbol);
        m_zValues.append(symbol->z());
    }

    auto *groupPage = new ZPage();
    // Named as a new group while the symbols are still on the page, so grouping "组合1" and
    // "组合2" gives "组合3", not a second "组合1".
    ZSymbol *group = ZSymbol::createSymbol();
    if (page) {
        const QStringList taken = page->symbolChildrenName();
        group->setName(ZDefaultNames::nextName(ZDefaultNames::word(ZDefaultNames::Kind::Group),
                                               QSet<QString>(taken.cbegin(), taken.cend())));
    }
    group->setVisual(groupPage, false);
    if (!m_zValues.isEmpty())
        group->setZ(m_zValues.last());
    groupPage->setGuidBlender(blenderGuid);
    m_group = group;
}

ZSymbolGroupCommand::~ZSymbolGroupCommand()
{
    // Undone, the group is out of the document and empty: it is the command's.
    if (!m_done && m_group && !m_group->page())
        delete m_group.data();
}

QList<ZSymbol *> ZSymbolGroupCommand::children() const
{
    QList<ZSymbol *> symbols;
    for (const QPointer<ZSymbol> &symbol : m_children) {
        if (symbol)
            symbols.append(symbol.data());
    }
    return symbols;
}

ZPage *ZSymbolGroupCommand::groupPage() const
{
    return m_group ? qobject_cast<ZPage *>(m_group->visual()) : nullptr;
}

void ZSymbolGroupCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_group))
        return;
    m_done = false;
    ZPage *groupPage = this->groupPage();
    if (!groupPage)
        return;

    ZDesignSelection &d = ZDesignSelection::current();
    // Leave the group before it goes, so the stage it lies on is still known and its
    // symbols get their full opacity back.
    if (d.designPage() == groupPage)
        d.setDesignPage(m_page);
    d.unselectAll();
    m_page->removeSymbol(m_group, false);
    const QList<QPointer<ZSymbol>> held = m_children;
    const QList<ZSymbol *> symbols = children();
    groupPage->removeSymbols(symbols, false);
    for (int k = 0; k < held.size(); ++k) {
        if (held.at(k))
            held.at(k)->setZ(m_zValues.at(k));
    }
    m_page->appendSymbols(symbols);
    // The symbols go back to their places in the page's list, not to its end.
    restoreStoredOrder(m_page, m_pageOrder);
    d.select(symbols, true);
}

void ZSymbolGroupCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_group))
        return;
    m_done = true;
    ZDesignSelection &d = ZDesignSelection::current();
    d.unselectAll();
    ZPage *groupPage = this->groupPage();
    if (!groupPage)
        return;
    m_pageOrder = storedOrderOf(m_page);
    groupPage->appendSymbols(children());
    m_page->appendSymbol(m_group);
    d.select(static_cast<QObject *>(m_group.data()), true);
}
