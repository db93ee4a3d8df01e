#include "editing/Commands/CommonEditCommands/ZSymbolUngroupCommand.h"

#include "document/ZDesignSelection.h"
#include "editing/Commands/CommonEditCommands/ZStoredOrder.h"

#include "document/ZItemPlacement.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "runtime/ZekraCore.h"

#include <QHash>

ZSymbolUngroupCommand::ZSymbolUngroupCommand(ZPage *page, ZSymbol *group)
    : m_page(page), m_group(group)
{
    setText(QStringLiteral("取消组合"));
}

ZSymbolUngroupCommand::~ZSymbolUngroupCommand()
{
    if (m_done && m_dissolved && m_group && !m_group->page())
        delete m_group.data();
}

ZPage *ZSymbolUngroupCommand::groupPage() const
{
    return m_group ? qobject_cast<ZPage *>(m_group->visual()) : nullptr;
}

void ZSymbolUngroupCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_group))
        return;
    m_done = true;
    ZPage *groupPage = this->groupPage();
    // Only a group that lies on the page is dissolved.
    if (!groupPage || m_group->page() != m_page || m_dissolved)
        return;

    ZDesignSelection &d = ZDesignSelection::current();
    if (d.designPage() == groupPage)
        d.setDesignPage(m_page);
    d.unselectAll();
    m_pageOrder = storedOrderOf(m_page);

    const QList<Child> previous = m_children;
    m_children.clear();
    // The symbols as they are on the group page, in its stored order, which undo restores.
    QHash<ZSymbol *, int> indexOf;
    const QList<ZSymbol *> stored = groupPage->storedSymbols();
    for (ZSymbol *symbol : stored) {
        Child child;
        child.symbol = symbol;
        child.z = symbol->z();
        child.position = symbol->position();
        child.rotation = symbol->rotationZ();
        child.name = symbol->storedName();
        for (const Child &before : previous) {
            if (before.symbol != symbol)
                continue;
            child.pageName = before.pageName;
            // The same symbol in the same place in the same group: it goes where the last
            // redo put it.
            child.placed = before.placed && before.position == child.position &&
                before.rotation == child.rotation && m_groupPosition == m_group->position() &&
                m_groupRotation == m_group->rotationZ();
            child.pagePosition = before.pagePosition;
            child.pageRotation = before.pageRotation;
        }
        indexOf.insert(symbol, m_children.size());
        m_children.append(child);
    }

    double floor = 0;
    double ceil = 0;
    ZPage::zCeilFloor(m_page->symbolChildren(), m_group, floor, ceil);
    // Lowest first, so they keep their stacking within the group's free interval.
    const QList<ZSymbol *> symbols = groupPage->symbolChildren();
    const int n = symbols.size();
    const double step = (ceil - floor) / (n + 2);
    const double groupRotation = m_group->rotationZ();
    for (int k = 0; k < n; ++k) {
        ZSymbol *symbol = symbols.at(k);
        Child &child = m_children[indexOf.value(symbol)];
        // Where the symbol is seen on the page, through the group's placement and rotation:
        // the centre of its editor rectangle, the point its rotation turns about. With that
        // point kept, adding the group's rotation puts every part of it back where it was
        // seen (the centre of its box would drift when a frame or effect makes the box lie
        // off centre).
        const QPointF centre = symbol->editorRectOnSelf().center();
        const QPointF oldCentre = symbol->mapToItem(m_page, centre);
        m_page->appendSymbol(symbol);
        if (!child.pageName.isEmpty() && symbol->storedName() != child.pageName)
            symbol->setName(child.pageName);
        child.pageName = symbol->storedName();
        symbol->setZ(floor + (k + 1) * step);
        if (child.placed) {
            symbol->setRotationZ(child.pageRotation);
            ZItemPlacement::setPositionExactly(symbol, child.pagePosition);
            continue;
        }
        const QPointF offset = symbol->mapToItem(m_page, centre) - oldCentre;
        symbol->setPosition(symbol->position() - offset);
        symbol->setRotationZ(symbol->rotationZ() + groupRotation);
        child.pagePosition = symbol->position();
        child.pageRotation = symbol->rotationZ();
        child.placed = true;
    }
    m_groupPosition = m_group->position();
    m_groupRotation = groupRotation;
    m_page->removeSymbol(m_group, false);
    m_dissolved = true;
    d.select(symbols, true);
}

void ZSymbolUngroupCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_group))
        return;
    m_done = false;
    ZPage *groupPage = this->groupPage();
    if (!groupPage || !m_dissolved)
        return;

    ZDesignSelection &d = ZDesignSelection::current();
    d.unselectAll();
    for (const Child &child : qAsConst(m_children)) {
        ZSymbol *symbol = child.symbol.data();
        if (!symbol)
            continue;
        // The values it had in the group, put back as they were rather than computed back
        // from the page, so the undo is exact.
        symbol->setRotationZ(child.rotation);
        ZItemPlacement::setPositionExactly(symbol, child.position);
        groupPage->appendSymbol(symbol);
        symbol->setZ(child.z);
        if (symbol->storedName() != child.name)
            symbol->setName(child.name);
    }
    m_page->appendSymbol(m_group);
    // The group goes back to its place in the page's list, not to its end.
    restoreStoredOrder(m_page, m_pageOrder);
    m_dissolved = false;
    d.select(static_cast<QObject *>(m_group.data()), true);
}
